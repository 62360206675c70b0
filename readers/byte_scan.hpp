// The CSV reader's byte scans: where the next byte that ends a cell or a record, or may open a quoted
// cell, is, and where the next quote is. Sixteen bytes at a time in 128-bit vectors where the target has them
// (SSE2 on x86, WebAssembly's SIMD in the cast page's module), else eight at a time in a 64-bit word; every
// way finds the same byte, which readers/tests/test_byte_scan.cpp checks on each build that has the vectors
// (the WebAssembly one under Node).
#pragma once

#include "csv_dialect.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define NERLO_BYTE_SCAN_VECTORS 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define NERLO_BYTE_SCAN_VECTORS 1
#else
#define NERLO_BYTE_SCAN_VECTORS 0
#endif

namespace nerlo::readers {

// The bytes that end a cell or a record, or may open a quoted cell: the line end, the delimiter and the
// quote.
class RecordSyntax {
public:
    explicit RecordSyntax(const CsvDialect& dialect)
        : delimiter_(dialect.delimiter), quote_(dialect.quote),
          below_(std::max({'\n', dialect.delimiter, dialect.quote}) + 1) {
#if NERLO_BYTE_SCAN_VECTORS && defined(__SSE2__)
        lineEnds_ = _mm_set1_epi8('\n');
        delimiters_ = _mm_set1_epi8(delimiter_);
        quotes_ = _mm_set1_epi8(quote_);
#elif NERLO_BYTE_SCAN_VECTORS
        lineEnds_ = wasm_i8x16_splat('\n');
        delimiters_ = wasm_i8x16_splat(delimiter_);
        quotes_ = wasm_i8x16_splat(quote_);
#endif
    }

    bool holds(char c) const {
        return c == '\n' || c == delimiter_ || c == quote_;
    }

    // The first of them in [p, end), or end. The scan goes forward (p at or after where the last call
    // looked): the sixteen bytes looked at last, which hold a record's first cells, are not loaded again.
    const char* next(const char* p, const char* const end) {
#if NERLO_BYTE_SCAN_VECTORS
        if (block_ != nullptr && p - block_ < blockSize) {
            const std::uint32_t ahead = flags_ >> (p - block_);
            if (ahead != 0) {
                return p + std::countr_zero(ahead);
            }
            p = block_ + blockSize;
        }
        while (end - p >= blockSize) {
            block_ = p;
            flags_ = flagsAt(p);
            if (flags_ != 0) {
                return p + std::countr_zero(flags_);
            }
            p += blockSize;
        }
        block_ = nullptr; // fewer than sixteen bytes left
#endif
        return nextInWords(p, end);
    }

    // The same eight bytes at a time (the targets without the vectors, and every scan's last bytes).
    const char* nextInWords(const char* p, const char* const end) const {
        if constexpr (std::endian::native == std::endian::little) {
            if (below_ <= '-') {
                // The comma's and the tab's dialects: the three are below '-', as the bytes of a number
                // but '+' are not, so a word is passed over when no byte of it is.
                while (end - p >= 8) {
                    const std::uint64_t word = wordAt(p);
                    const std::uint64_t below = (word - everyByte * below_) & ~word & highBits;
                    if (below == 0) {
                        p += 8;
                        continue;
                    }
                    p += std::countr_zero(below) / 8;
                    if (holds(*p)) {
                        return p;
                    }
                    ++p;
                }
            } else {
                // A delimiter above the digits (';'): each of the three looked for as it is.
                while (end - p >= 8) {
                    const std::uint64_t word = wordAt(p);
                    const std::uint64_t found =
                        zeroBytes(word ^ (everyByte * '\n')) |
                        zeroBytes(word ^ (everyByte * static_cast<unsigned char>(delimiter_))) |
                        zeroBytes(word ^ (everyByte * static_cast<unsigned char>(quote_)));
                    if (found != 0) {
                        return p + std::countr_zero(found) / 8;
                    }
                    p += 8;
                }
            }
        }
        while (p != end && !holds(*p)) {
            ++p;
        }
        return p;
    }

private:
    static constexpr std::uint64_t everyByte = 0x0101010101010101;
    static constexpr std::uint64_t highBits = everyByte * 0x80;
    static constexpr std::ptrdiff_t blockSize = 16;

    static std::uint64_t wordAt(const char* p) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    // The bytes flagged in a word's high bits where the word holds a zero byte; the lowest flag is always
    // a true zero (a borrow only flags bytes above one).
    static constexpr std::uint64_t zeroBytes(std::uint64_t word) {
        return (word - everyByte) & ~word & highBits;
    }

#if NERLO_BYTE_SCAN_VECTORS && defined(__SSE2__)
    // A bit for each of the sixteen bytes at p that is one of the three, the first byte's lowest.
    std::uint32_t flagsAt(const char* p) const {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineEnds_), _mm_cmpeq_epi8(bytes, delimiters_)),
                         _mm_cmpeq_epi8(bytes, quotes_));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
    }
    __m128i lineEnds_, delimiters_, quotes_;
#elif NERLO_BYTE_SCAN_VECTORS
    std::uint32_t flagsAt(const char* p) const {
        const v128_t bytes = wasm_v128_load(p);
        const v128_t found =
            wasm_v128_or(wasm_v128_or(wasm_i8x16_eq(bytes, lineEnds_), wasm_i8x16_eq(bytes, delimiters_)),
                         wasm_i8x16_eq(bytes, quotes_));
        return static_cast<std::uint32_t>(wasm_i8x16_bitmask(found));
    }
    v128_t lineEnds_, delimiters_, quotes_;
#endif
#if NERLO_BYTE_SCAN_VECTORS
    const char* block_ = nullptr; // the sixteen bytes whose flags are in flags_
    std::uint32_t flags_ = 0;
#endif
    char delimiter_;
    char quote_;
    std::uint64_t below_; // one above the highest of the three
};

// The first byte c in [p, p + size), or nullptr, as memchr finds it: memchr itself where the C library's
// is vectorised (glibc's), sixteen bytes at a time in WebAssembly's SIMD, whose C library (musl) looks a
// word at a time. The reader looks for a quote through every block of a table.
inline const char* findByte(const char* p, std::size_t size, char c) {
#if defined(__wasm_simd128__)
    const v128_t wanted = wasm_i8x16_splat(c);
    for (; size >= 16; p += 16, size -= 16) {
        const auto found =
            static_cast<std::uint32_t>(wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(p), wanted)));
        if (found != 0) {
            return p + std::countr_zero(found);
        }
    }
#endif
    return size == 0 ? nullptr : static_cast<const char*>(std::memchr(p, c, size));
}

} // namespace nerlo::readers
