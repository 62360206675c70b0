// The shortest decimal text that reads back as the same float: the form of --raw and of table cells.
//
// The text is std::to_chars(float)'s, character for character: the shortest digits (the nearest to the
// value among them, the even one of two as near), in fixed form unless the scientific form is shorter
// ("1e-04", "1.2e+07"). The digits of most floats come from Giulietti's Schubfach ("The Schubfach way to
// render doubles", 2020; here as in the JDK's FloatToDecimal), chosen without a branch: the choices are
// data that a branch predictor cannot learn, and they made fmt's Dragonbox the larger part of a table
// cell's time. Powers of two (whose lower neighbour is nearer) and subnormals take Dragonbox, from fmt
// (Debian's libfmt-dev, header-only, the one every build of the program compiles with); fmt has no
// public call for the digits alone ("{}" lays them out otherwise: 10000000 where to_chars writes 1e+07;
// "{:e}" rounds to six digits), so that is fmt::detail. The digits are turned into characters eight at
// a time in a 64-bit word, and the text is laid out in two such words, written whole. A table cell's
// text was a third of the cast table's time. readers/tests/test_number_text.cpp compares the text with
// to_chars' (and, by hand, for every float).
#pragma once

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nerlo::readers {

// Room for the longest text, "-1.17549435e-38".
inline constexpr int shortestTextMaxLength = 16;

namespace number_text_detail {

static_assert(std::endian::native == std::endian::little, "a word's first byte in memory is its lowest");

inline constexpr std::uint64_t zeroCharacters = 0x3030303030303030ULL;

// The eight decimal digits of value (below 10^8) as characters, the first in the word's lowest byte:
// four digits in each 32-bit half, two in each 16-bit quarter, one in each byte, each step a
// multiplication by a reciprocal (exact in these ranges) instead of a division.
inline std::uint64_t eightDigits(std::uint32_t value) {
    const std::uint64_t fours = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007FULL; // / 100, below 10^4
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000FULL; // / 10, below 100
    const std::uint64_t ones = tens | (twos - tens * 10) << 8;
    return ones + zeroCharacters;
}

// floor(e log10(2)) and floor(e log2(10)), exact over the exponents of floats (Giulietti's forms).
constexpr int floorLog10OfPowerOf2(int e) {
    return static_cast<int>(e * std::int64_t{661971961083} >> 41);
}
constexpr int floorLog2OfPowerOf10(int e) {
    return static_cast<int>(e * std::int64_t{913124641741} >> 38);
}

// 10^e in [2^62, 2^63), rounded up: floor(10^e 2^(62 - floorLog2OfPowerOf10(e))) + 1, for e from -31 to
// 45 (the -k of every float).
inline constexpr int firstPowerOf10 = -31;
inline constexpr std::uint64_t powersOf10[] = {
    0x40E7599625A1FE7B, 0x51212FFBAF0A7E19, 0x65697BFA9ACD1DA0, 0x7EC3DAF941806507, 0x4F3A68DBC8F03F25,
    0x63090312BB2C4EEE, 0x7BCB43D769F762A9, 0x4D5F0A66A23A9DAA, 0x60B6CD004AC94514, 0x78E480405D7B9659,
    0x4B8ED0283A6D3DF8, 0x5E72843249088D76, 0x760F253EDB4AB0D3, 0x49C97747490EAE84, 0x5C3BD5191B525A25,
    0x734ACA5F6226F0AE, 0x480EBE7B9D58566D, 0x5A126E1A84AE6C08, 0x709709A125DA070A, 0x465E6604B7A84466,
    0x57F5FF85E5925580, 0x6DF37F675EF6EAE0, 0x44B82FA09B5A52CC, 0x55E63B88C230E77F, 0x6B5FCA6AF2BD215F,
    0x431BDE82D7B634DB, 0x53E2D6238DA3C212, 0x68DB8BAC710CB296, 0x4189374BC6A7EF9E, 0x51EB851EB851EB86,
    0x6666666666666667, 0x4000000000000001, 0x5000000000000001, 0x6400000000000001, 0x7D00000000000001,
    0x4E20000000000001, 0x61A8000000000001, 0x7A12000000000001, 0x4C4B400000000001, 0x5F5E100000000001,
    0x7735940000000001, 0x4A817C8000000001, 0x5D21DBA000000001, 0x746A528800000001, 0x48C2739500000001,
    0x5AF3107A40000001, 0x71AFD498D0000001, 0x470DE4DF82000001, 0x58D15E1762800001, 0x6F05B59D3B200001,
    0x4563918244F40001, 0x56BC75E2D6310001, 0x6C6B935B8BBD4001, 0x43C33C1937564801, 0x54B40B1F852BDA01,
    0x69E10DE76676D081, 0x422CA8B0A00A4251, 0x52B7D2DCC80CD2E5, 0x6765C793FA10079E, 0x409F9CBC7C4A04C3,
    0x50C783EB9B5C85F3, 0x64F964E68233A770, 0x7E37BE2022C0914C, 0x4EE2D6D415B85ACF, 0x629B8C891B267183,
    0x7B426FAB61F00DE4, 0x4D0985CB1D3608AF, 0x604BE73DE4838ADA, 0x785EE10D5DA46D91, 0x4B3B4CA85A86C47B,
    0x5E0A1FD271287599, 0x758CA7C70D7292FF, 0x4977E8DC68679BE0, 0x5BD5E313828182D7, 0x72CB5BD86321E38D,
    0x47BF19673DF52E38, 0x59AEDFC10D7279C6};

// What a float's binary exponent gives the digits' computation below: k, h and 10^-k, for each biased
// exponent of a normal float (1 to 254).
struct Scale {
    std::uint64_t g;
    int k, h;
};
inline constexpr auto scales = [] {
    std::array<Scale, 255> table{};
    for (int biased = 1; biased < 255; ++biased) {
        const int q = biased - 150;
        const int k = floorLog10OfPowerOf2(q);
        table[static_cast<std::size_t>(biased)] = {powersOf10[-k - firstPowerOf10], k,
                                                   q + floorLog2OfPowerOf10(-k) + 33};
    }
    return table;
}();

// The high 64 bits of x y. WebAssembly has 128-bit integers only as calls of a full 128 by 128-bit
// product (__multi3): four 32-bit products inline are faster there.
inline std::uint64_t productHigh(std::uint64_t x, std::uint64_t y) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::uint64_t>(static_cast<Wide>(x) * y >> 64);
#else
    const std::uint64_t xHigh = x >> 32, xLow = x & 0xFFFFFFFFu, yHigh = y >> 32, yLow = y & 0xFFFFFFFFu;
    const std::uint64_t cross =
        (xLow * yLow >> 32) + (xHigh * yLow & 0xFFFFFFFFu) + (xLow * yHigh & 0xFFFFFFFFu);
    return xHigh * yHigh + (xHigh * yLow >> 32) + (xLow * yHigh >> 32) + (cross >> 32);
#endif
}

// g cp 2^-95, rounded to odd (the lowest bit set if the bits below it are not all zero).
inline std::uint32_t roundedToOdd(std::uint64_t g, std::uint64_t cp) {
    const std::uint64_t x = productHigh(g, cp);
    return static_cast<std::uint32_t>(x >> 31 | ((x & 0xFFFFFFFFu) + 0xFFFFFFFFu) >> 32);
}

struct Decimal {
    std::uint32_t significand; // trailing zeros may remain
    int exponent;
};

// The shortest decimal in the float's rounding interval (the nearest of two, the even one of a tie)
// for a normal float but a power of two: c 2^q with 2^23 < c < 2^24. The interval, bounds included when
// c is even, is bounded by (4c -+ 2) 2^(q-2); 10^k <= 2^q < 10^(k+1), so it holds one or two multiples
// of 10^k and at most one of 10^(k+1). q is biased - 150.
[[gnu::always_inline]] inline Decimal shortestDecimal(std::uint32_t c, std::uint32_t biased) {
    const std::uint32_t odd = c & 1;
    const std::uint64_t cb = std::uint64_t{c} << 2;
    const auto [g, k, h] = scales[biased];
    // v, its lower and upper bounds over 10^k, times 4.
    const std::uint32_t vb = roundedToOdd(g, cb << h);
    const std::uint32_t vbl = roundedToOdd(g, (cb - 2) << h);
    const std::uint32_t vbr = roundedToOdd(g, (cb + 2) << h);
    const std::uint32_t s = vb >> 2;
    // A multiple of 10^(k+1) in the interval: below v, or above.
    const std::uint32_t sp10 = s / 10 * 10;
    const std::uint32_t tp10 = sp10 + 10;
    const bool upIn = vbl + odd <= sp10 << 2;
    const bool wpIn = (tp10 << 2) + odd <= vbr;
    // Else the multiple of 10^k below v or that above, the nearer where both are in.
    const std::uint32_t t = s + 1;
    const bool uIn = vbl + odd <= s << 2;
    const bool wIn = (t << 2) + odd <= vbr;
    const int fromMid = static_cast<int>(vb) - static_cast<int>((s + t) << 1);
    // Without a branch: & and | of bools (a compiler takes && and || for branches).
    const bool lower =
        (static_cast<int>(uIn) & (static_cast<int>(!wIn) | static_cast<int>(fromMid < 0) |
                                  (static_cast<int>(fromMid == 0) & static_cast<int>((s & 1) == 0)))) != 0;
    const std::uint32_t shorter = upIn ? sp10 : tp10;
    const std::uint32_t nearest = lower ? s : t;
    return {upIn != wpIn ? shorter : nearest, k};
}

// The text of the digits of a significand of nine digits, or of an integer of 2^24 or more: fmt's
// digit writers, one or two digits at a time.
inline char* writeLongText(float value, std::uint32_t significand, int digits, int exponent, char* out) {
    namespace fmt_detail = fmt::detail;
    const int scientificExponent = exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4;
    if (exponent >= 0) {
        // Digits and trailing zeros, as long as that is no longer than the scientific form.
        if (digits + exponent <= scientificLength) {
            if (std::fabs(value) >= 0x1p24f) {
                // The zeros stand for digits of an integer too large for a float's 24 bits, and to_chars
                // writes that integer exactly (123456790528, not 123456790000). This form is at most 14
                // characters long, so the integer fits 64 bits exactly.
                const auto exactInteger = static_cast<std::uint64_t>(std::fabs(value));
                return fmt_detail::format_decimal(out, exactInteger, fmt_detail::count_digits(exactInteger))
                    .end;
            }
            out = fmt_detail::format_decimal(out, significand, digits).end;
            std::memset(out, '0', static_cast<std::size_t>(exponent));
            return out + exponent;
        }
    } else if (scientificExponent >= 0) {
        // The point among the digits.
        return fmt_detail::write_significand(out, significand, digits, scientificExponent + 1, '.');
    } else if (1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit (three at most in this form), the digits.
        const int leadingZeros = -scientificExponent - 1;
        std::memcpy(out, "0.000", 5);
        return fmt_detail::format_decimal(out + 2 + leadingZeros, significand, digits).end;
    }
    // Scientific: the first digit, the point and the others (no point after a lone digit), the exponent.
    out = fmt_detail::write_significand(out, significand, digits, 1, digits > 1 ? '.' : '\0');
    *out++ = 'e';
    return fmt_detail::write_exponent<char>(scientificExponent, out);
}

} // namespace number_text_detail

// Writes the text at out (which has room for shortestTextMaxLength characters, all of which it may
// write over) and returns its end. Non-finite values are written "nan", "inf" and "-inf"; a NaN's sign
// and payload are not kept.
[[gnu::always_inline]] inline char* writeShortest(float value, char* out) {
    using number_text_detail::eightDigits;
    const std::uint32_t valueBits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t bits = valueBits & 0x7FFFFFFF; // of the magnitude
    constexpr std::uint32_t infinityBits = 0x7F800000;
    if (bits > infinityBits) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    *out = '-'; // kept for a negative value
    out += valueBits >> 31;
    if (bits == infinityBits) {
        std::memcpy(out, "inf", 3);
        return out + 3;
    }
    if (bits == 0) {
        *out = '0';
        return out + 1;
    }
    const float magnitude = std::bit_cast<float>(bits);
    constexpr std::uint32_t fractionBits = 0x7FFFFF, hiddenBit = 0x800000;
    // The significand's digits, the exponent of the last; and the first eight digits as characters, from
    // the word's lowest byte (at most digits of them used).
    std::uint32_t significand = 0;
    int exponent = 0, digits = 0;
    std::uint64_t text = 0;
    if ((bits & fractionBits) != 0 && bits >= hiddenBit) {
        const number_text_detail::Decimal decimal =
            number_text_detail::shortestDecimal((bits & fractionBits) | hiddenBit, bits >> 23);
        // Seven to nine digits (below 1.7e8): the trailing zeros counted among the characters of the last
        // eight.
        significand = decimal.significand;
        const bool nine = significand >= 100000000;
        const std::uint64_t lastEight = eightDigits(significand - (nine ? 100000000 : 0));
        const int trailingZeros = std::countl_zero(lastEight ^ number_text_detail::zeroCharacters) / 8;
        const int allDigits = 7 + static_cast<int>(significand >= 10000000) + static_cast<int>(nine);
        text = nine ? '1' | lastEight << 8 : lastEight >> (8 * (8 - allDigits));
        digits = allDigits - trailingZeros;
        exponent = decimal.exponent + trailingZeros;
    } else {
        const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
        significand = decimal.significand;
        exponent = decimal.exponent;
        digits = fmt::detail::count_digits(significand);
        text = digits > 8 ? 0 : eightDigits(significand) >> (8 * (8 - digits));
    }
    const int scientificExponent = exponent + digits - 1;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 4; // "d.ddde+XX"; floats need two digits
    const bool integer = exponent >= 0 && digits + exponent <= scientificLength;
    if (digits > 8 || (integer && magnitude >= 0x1p24f)) { // nine digits have no trailing zeros
        return number_text_detail::writeLongText(magnitude, significand, digits, exponent, out);
    }
    // The text's first eight characters and the next seven, put together in two words and written whole:
    // the digits (digits bytes from the first), then what the form adds; what follows the text in them
    // is left as it comes.
    std::uint64_t first = 0, second = 0;
    int length = 0;
    const auto withPointAfter = [&](int integerDigits) { // 1 to 7
        const std::uint64_t kept = (std::uint64_t{1} << 8 * integerDigits) - 1;
        first = (text & kept) | std::uint64_t{'.'} << 8 * integerDigits | (text & ~kept) << 8;
        second = text >> 56;
    };
    if (integer) {
        // Digits and trailing zeros (five at most), as long as that is no longer than the scientific form.
        first = digits == 8 ? text : text | number_text_detail::zeroCharacters << 8 * digits;
        second = number_text_detail::zeroCharacters;
        length = digits + exponent;
    } else if (exponent < 0 && scientificExponent >= 0) {
        // The point among the digits.
        withPointAfter(scientificExponent + 1);
        length = digits + 1;
    } else if (scientificExponent < 0 && 1 - scientificExponent + digits <= scientificLength) {
        // "0.", the zeros before the first digit (three at most in this form), the digits.
        const int prefix = 8 * (1 - scientificExponent);
        first = text << prefix | (0x3030302E30ULL & ((std::uint64_t{1} << prefix) - 1)); // "0.000"
        second = text >> (64 - prefix);
        length = 1 - scientificExponent + digits;
    } else {
        // Scientific: the first digit, the point and the others (no point after a lone digit), then at
        // `at` the exponent, "e-" or "e+" and two digits (a float's has at most two).
        if (digits > 1) {
            withPointAfter(1);
        } else {
            first = text;
        }
        const int at = digits > 1 ? digits + 1 : 1;
        const unsigned size =
            static_cast<unsigned>(scientificExponent < 0 ? -scientificExponent : scientificExponent);
        const std::uint64_t exponentText =
            std::uint64_t{'e'} | std::uint64_t{scientificExponent < 0 ? 0x2Du : 0x2Bu} << 8 |
            std::uint64_t{'0' + size / 10} << 16 | std::uint64_t{'0' + size % 10} << 24;
        if (at < 8) {
            first = (first & ((std::uint64_t{1} << 8 * at) - 1)) | exponentText << 8 * at;
            second = exponentText >> (64 - 8 * at);
        } else {
            second = (second & ((std::uint64_t{1} << 8 * (at - 8)) - 1)) | exponentText << 8 * (at - 8);
        }
        length = at + 4;
    }
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 7);
    return out + length;
}

} // namespace nerlo::readers
