/*
 * Checks two inline helpers of the window interface on plain values, without a fake window system.
 */
#include "window_system.hpp"

#include <gtest/gtest.h>

namespace nerlo {
namespace {

// Reply, kind and id must all match; each refused case changes just one of them. The last carries
// the cancel id but is no command.
TEST(DefaultCancel, EndsTheDialogOnlyForACancelCommandTheHandlerLeft) {
    const auto command = [](int id) { return DialogEvent{DialogEvent::Kind::Command, nullptr, id, 0}; };
    EXPECT_TRUE(endsByDefault(command(IDC_CANCEL), EventReply::NotHandled));
    EXPECT_FALSE(endsByDefault(command(IDC_CANCEL), EventReply::Handled));
    EXPECT_FALSE(endsByDefault(command(IDC_OK), EventReply::NotHandled));
    EXPECT_FALSE(endsByDefault({DialogEvent::Kind::Other, nullptr, IDC_CANCEL, 0}, EventReply::NotHandled));
}

// Only the bits in 0xF0 select the icon: 0x1030 reduces to 0x30, an exclamation mark, and 0x1000
// to 0, no icon.
TEST(MessageBoxFlags, GiveTheIconWhateverTheOtherBits) {
    EXPECT_EQ(messageBoxIcon(errorBoxFlags), MessageBoxIcon::Stop);
    EXPECT_EQ(messageBoxIcon(0x0020), MessageBoxIcon::Question);
    EXPECT_EQ(messageBoxIcon(0x1030), MessageBoxIcon::Exclamation);
    EXPECT_EQ(messageBoxIcon(0x0041), MessageBoxIcon::Information);
    EXPECT_EQ(messageBoxIcon(0x1000), MessageBoxIcon::None);
}

} // namespace
} // namespace nerlo
