// The Windows-1251 conversions the front ends use at the window-system seam.
#include "windows1251.hpp"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace nerlo
