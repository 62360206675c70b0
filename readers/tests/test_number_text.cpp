// writeShortest against std::to_chars(float), whose text it must give for every float: known texts of
// each form, then a structured and random sample of the floats and three whole binades compared
// character for character. The
// comparison over all 2^32 floats is a disabled test, run by hand:
//   cli_number_text_tests --gtest_also_run_disabled_tests --gtest_filter='*AllFloats*'
#include "number_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using nerlo::readers::shortestTextMaxLength;
using nerlo::readers::writeShortest;

std::string shortestText(float value) {
    char text[shortestTextMaxLength];
    return {text, writeShortest(value, text)};
}

// The text writeShortest must give: to_chars', with every NaN written "nan".
std::string expectedText(float value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char text[shortestTextMaxLength];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

float floatOfBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}
std::uint32_t bitsOfFloat(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The floats whose texts differ, as "bits: ours, to_chars'" lines (the first few only).
class Mismatches {
public:
    void check(float value) {
        const std::string text = shortestText(value);
        const std::string expected = expectedText(value);
        if (text != expected) {
            record(value, text, expected);
        }
    }
    std::uint64_t count() const { return count_; }
    std::string report() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void record(float value, const std::string& text, const std::string& expected) {
        if (count_++ < 20) {
            std::lock_guard lock(mutex_);
            char bits[9];
            *std::to_chars(bits, bits + 8, bitsOfFloat(value), 16).ptr = '\0';
            lines_ += std::string(bits) + ": " + text + ", to_chars: " + expected + "\n";
        }
    }

    std::atomic<std::uint64_t> count_{0};
    mutable std::mutex mutex_;
    std::string lines_;
};

TEST(NumberText, WritesEachFormAsToCharsDoes) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "nan"},
        {1027.4567f, "1027.4567"}, // the point among the digits
        {-1.5f, "-1.5"},
        {0.074969724f, "0.074969724"},     // zeros before the digits
        {0.00015f, "0.00015"},             // three zeros: still the shorter form
        {1e-4f, "1e-04"},                  // shorter in scientific form
        {9.7264356e-04f, "0.00097264355"}, // as long as the scientific form: fixed
        {9.7264356e-05f, "9.7264354e-05"},
        {10000.0f, "10000"}, // trailing zeros
        {100000.0f, "1e+05"},
        {1200000.0f, "1200000"}, // as long as the scientific form: fixed
        {12000000.0f, "1.2e+07"},
        {16777216.0f, "16777216"},       // 2^24
        {1.2345679e11f, "123456790528"}, // an integer beyond a float's digits, written exactly
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {-floatOfBits(0x007fffff), "-1.1754942e-38"}, // the largest subnormal
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(shortestText(value), text) << "bits " << std::hex << bitsOfFloat(value);
        EXPECT_EQ(expectedText(value), text) << "to_chars, bits " << std::hex << bitsOfFloat(value);
    }
}

// Every exponent with the lowest, highest and some random significands, both signs.
TEST(NumberText, MatchesToCharsAtEveryExponent) {
    Mismatches mismatches;
    std::mt19937 random(12);
    for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint32_t significands[] = {i, (1u << 23) - 1 - i,
                                                  static_cast<std::uint32_t>(random()) & ((1u << 23) - 1)};
            for (const std::uint32_t significand : significands) {
                for (const std::uint32_t sign : {0u, 1u << 31}) {
                    mismatches.check(floatOfBits(sign | exponent << 23 | significand));
                }
            }
        }
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.report();
}

// The floats around each power of ten and around decimal integers with trailing zeros, where the digit
// count and the choice between fixed and scientific form change; those around 2^24, where the fixed
// form's trailing zeros stop being exact; and runs of floats around typical table values.
TEST(NumberText, MatchesToCharsAtDecimalBoundaries) {
    Mismatches mismatches;
    const auto checkAround = [&](float centre, std::uint32_t halfWidth) {
        const std::uint32_t bits = bitsOfFloat(centre);
        const std::uint32_t low = bits > halfWidth ? bits - halfWidth : 0;
        const std::uint32_t high = std::min(bits + halfWidth, bitsOfFloat(std::numeric_limits<float>::max()));
        for (std::uint32_t neighbour = low; neighbour <= high; ++neighbour) {
            mismatches.check(floatOfBits(neighbour));
        }
    };
    for (int power = -45; power <= 38; ++power) {
        checkAround(static_cast<float>(std::pow(10.0, power)), 512);
    }
    for (int power = 0; power <= 14; ++power) {
        for (int leading = 1; leading < 1000; ++leading) {
            checkAround(static_cast<float>(leading * std::pow(10.0, power)), 2);
        }
    }
    checkAround(0x1p24f, 4096);
    for (const float typical : {9.7264356e-04f, 0.074969724f, 1.0f, 35.0f, 1027.4567f, 1506.2917f}) {
        checkAround(typical, 1 << 16);
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.report();
}

// The smallest subnormals one by one, then random bit patterns of any sign, exponent and significand.
TEST(NumberText, MatchesToCharsOnSubnormalsAndRandomFloats) {
    Mismatches mismatches;
    for (std::uint32_t bits = 0; bits < (1u << 16); ++bits) {
        mismatches.check(floatOfBits(bits));
    }
    std::mt19937 random(2026);
    for (int i = 0; i < (1 << 22); ++i) {
        mismatches.check(floatOfBits(static_cast<std::uint32_t>(random())));
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.report();
}

// Every float of the binades of a salinity, a density and a buoyancy frequency squared (2^23 each: the
// digits' choice between the shorter multiple, the lower and the upper one, and every layout of their
// texts), compared without strings.
TEST(NumberText, MatchesToCharsOnWholeBinades) {
    Mismatches mismatches;
    for (const float binade : {32.0f, 1024.0f, 0x1p-13f}) {
        const std::uint32_t first = bitsOfFloat(binade);
        for (std::uint32_t bits = first; bits < first + (1u << 23); ++bits) {
            const float value = floatOfBits(bits);
            char text[shortestTextMaxLength], expected[shortestTextMaxLength];
            const char* end = writeShortest(value, text);
            const char* expectedEnd = std::to_chars(expected, expected + sizeof expected, value).ptr;
            if (end - text != expectedEnd - expected ||
                std::memcmp(text, expected, static_cast<std::size_t>(end - text)) != 0) {
                mismatches.check(value);
            }
        }
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.report();
}

// All 2^32 floats, on all cores: about a minute of one core's time times 5, so not in ctest.
TEST(NumberText, DISABLED_MatchesToCharsOnAllFloats) {
    Mismatches mismatches;
    const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned first = 0; first < threadCount; ++first) {
        threads.emplace_back([&mismatches, first, threadCount] {
            for (std::uint64_t bits = first; bits <= std::numeric_limits<std::uint32_t>::max();
                 bits += threadCount) {
                mismatches.check(floatOfBits(static_cast<std::uint32_t>(bits)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.count(), 0u) << mismatches.report();
}

} // namespace
