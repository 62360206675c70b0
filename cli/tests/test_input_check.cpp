// readInput's shortcut for plain decimals gives what the dialog's reader gives, value and verdict, on
// the forms around its edges; fuzz_plain_number tries the rest.
#include "input_check.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string_view>

namespace nerlo::cli {
namespace {

TEST(InputCheck, ThePlainDecimalShortcutAgreesWithTheFieldReader) {
    const std::string_view texts[] = {"1000.0",
                                      "-1.5",
                                      "+35",
                                      "35.",
                                      ".5",
                                      "0012.50",
                                      " 42\t",
                                      "-0",
                                      "+0.0",
                                      "1e3",
                                      "1.5E-2",
                                      "2e+1",
                                      "1e0004",
                                      "1e00005",
                                      "1e400",
                                      "1e-50",
                                      "3.4028236e38",
                                      "12345678901234567890123456789",
                                      "11000",
                                      "11000.0000001",
                                      "-3",
                                      "-3.0000001",
                                      "42.000001",
                                      "1.17549435e-38",
                                      "7e-46",
                                      "1D3",
                                      "1q2",
                                      "1e",
                                      "e5",
                                      ".",
                                      "-",
                                      "+",
                                      "1.2.3",
                                      "1e5.",
                                      "--1",
                                      "1 2",
                                      "",
                                      "  ",
                                      "0x10",
                                      "inf",
                                      "nan",
                                      "1,5"};
    for (const std::string_view text : texts) {
        for (std::size_t field = 0; field < inputNames.size(); ++field) {
            SCOPED_TRACE(::testing::Message() << '"' << text << "\" as " << inputNames[field].name);
            float shortcut = 0.0f;
            float fieldReader = 0.0f;
            EXPECT_EQ(readInput(field, text, shortcut), readInputWithFieldReader(field, text, fieldReader));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(shortcut), std::bit_cast<std::uint32_t>(fieldReader));
        }
    }
}

} // namespace
} // namespace nerlo::cli
