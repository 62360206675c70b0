// The Windows-1251 conversions the front ends use at the window-system seam.
#include "windows1251.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#if defined(__GLIBC__)
#include <iconv.h>
#endif

namespace nerlo {
namespace {

TEST(Windows1251, EveryByteCrossesToUtf16AndBack) {
    std::string allBytes;
    for (int byte = 1; byte < 256; ++byte) {
        allBytes.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(utf16ToWindows1251(windows1251ToUtf16(allBytes)), allBytes);
}

// Text from a control may hold characters the code page lacks, even broken surrogate pairs: each
// character becomes one '?', and nothing around it is lost.
TEST(Windows1251, CharactersTheCodePageLacksBecomeOneQuestionMarkEach) {
    EXPECT_EQ(utf16ToWindows1251(u"35\u00E9"), "35?");
    EXPECT_EQ(utf16ToWindows1251(u"3\U0001F600"
                                 u"5"),
              "3?5");
    const char16_t loneHigh[] = {u'3', 0xD800, u'5', u','};
    EXPECT_EQ(utf16ToWindows1251({loneHigh, 4}), "3?5,");
    const char16_t loneLow[] = {0xDC00, u'5'};
    EXPECT_EQ(utf16ToWindows1251({loneLow, 2}), "?5");
    const char16_t highAtEnd[] = {u'5', 0xD800};
    EXPECT_EQ(utf16ToWindows1251({highAtEnd, 2}), "5?");
}

#if defined(__GLIBC__)
// A table with two letters swapped would still round-trip: the C library's own Windows-1251 table
// (glibc's iconv) checks every high byte. 0x98 is no character there; the table maps it to U+0098 so
// that the byte survives a round trip, as the Windows conversion functions do.
TEST(Windows1251, TheHighHalfIsTheCodePageOfTheCLibrary) {
    const iconv_t converter = iconv_open("UTF-32LE", "WINDOWS-1251");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no WINDOWS-1251";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << byte);
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* inPointer = &in;
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
        if (byte == 0x98) {
            EXPECT_EQ(converted, static_cast<std::size_t>(-1)) << "0x98 has no character in Windows-1251";
            EXPECT_EQ(windows1251ToUnicode(0x98), u'\u0098');
            continue;
        }
        ASSERT_NE(converted, static_cast<std::size_t>(-1));
        ASSERT_EQ(outLeft, 0u);
        const std::uint32_t codePoint =
            out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
        EXPECT_EQ(std::uint32_t{windows1251ToUnicode(static_cast<unsigned char>(byte))}, codePoint);
        EXPECT_EQ(unicodeToWindows1251(codePoint), byte);
    }
    iconv_close(converter);
}
#endif

} // namespace
} // namespace nerlo
