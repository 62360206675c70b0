// Reading numbers from the input fields and checking them against the field's limits.
#include "field_reader.hpp"
#include "text_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo {
namespace {

using testing::toWindows1251;

// What a variable holds before a read that leaves it alone.
constexpr float untouched = 7.25f;

// One row of the tables below. It is an aggregate with a default for its last member, so a row
// that expects no write can leave value out.
struct ReadCase {
    std::string text; // UTF-8; converted to Windows-1251 before reading
    FieldRead outcome;
    // Defaulting to untouched makes NoValue and Error rows also demand that the reader wrote
    // nothing. No row that reads a number expects 7.25, so a missed write shows as well.
    float value = untouched; // what the variable holds afterwards
};

ReadCase reads(std::string text, float value) {
    return {std::move(text), FieldRead::ValueRead, value};
}
// For text that is well formed but supplies no value, such as "," or "3*". The caller's variable
// must keep what it held.
ReadCase noValue(std::string text) {
    return {std::move(text), FieldRead::NoValue};
}
// The variable must stay unwritten here too, even when the text begins with a good number, as
// "1.2.3" does.
ReadCase error(std::string text) {
    return {std::move(text), FieldRead::Error};
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReadCase. A failing row is then reported by its UTF-8 text instead of a dump of the object's
// bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ReadFieldValueTable : public ::testing::TestWithParam<ReadCase> {};

// Runs once for every row of the INSTANTIATE_TEST_SUITE_P tables that follow. A new row needs
// nothing more than an entry in one of them.
TEST_P(ReadFieldValueTable, GivesTheOutcomeAndValue) {
    const ReadCase& c = GetParam();
    float value = untouched;
    // The conversion matters for the Cyrillic rows: in "35б" the reader meets a single byte above
    // 0x7F after the digits, not a UTF-8 pair.
    EXPECT_EQ(readFieldValue(toWindows1251(c.text), value), c.outcome);
    EXPECT_EQ(value, c.value);
    // -0.0f compares equal to 0.0f, so the check above cannot tell them apart. The rows "-0" and
    // "-1e-50" rely on this one to show that the minus sign survives a zero result.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << "sign of " << value;
}

// Blank text is an Error and not a NoValue, which takes a separator such as ",". A newline is
// skipped here as leading blank space, although it does not end a number: "35\n" is an Error in
// the next but one table.
INSTANTIATE_TEST_SUITE_P(NothingToRead, ReadFieldValueTable,
                         ::testing::Values(error(""), error("   "), error("\t"), error("\n"),
                                           error(" \t\n ")));

// Digits may be missing on one side of the point, but not on both. 42.01 lies just above the
// salinity limit of 42 and is still read, because readFieldValue takes no limits; checkFieldValue
// applies them.
INSTANTIATE_TEST_SUITE_P(PlainNumbers, ReadFieldValueTable,
                         ::testing::Values(reads("11000", 11000.0f), reads("0", 0.0f), reads("-0", -0.0f),
                                           reads("+0.0", 0.0f), reads("-3", -3.0f),
                                           reads("11000.01", 11000.01f), reads("-3.01", -3.01f),
                                           reads("42.01", 42.01f), reads(".5", 0.5f), reads("5.", 5.0f),
                                           reads("-.5", -0.5f), reads("+35", 35.0f), reads("35", 35.0f),
                                           reads("007", 7.0f), reads("   35", 35.0f),
                                           reads("\t\n 35", 35.0f)));

// The value ends at a blank, tab, comma, slash or ")"; what follows is not examined.
INSTANTIATE_TEST_SUITE_P(ValueEnds, ReadFieldValueTable,
                         ::testing::Values(reads("35,5", 35.0f), reads("35.5 abc", 35.5f),
                                           reads("35.5\t\"x", 35.5f), reads("35.5/7", 35.5f),
                                           reads("35.5)", 35.5f), reads("1e5 +3", 1.0e5f), error("35.5abc"),
                                           error("35\n"), error("35\r"), error("35;"), error("35(")));

// The exponent letter may be e, d or q in either case, or be left out when a sign is there:
// "1.5-3" is 1.5 × 10^-3. A letter with nothing after it counts as exponent zero, so "1e" is 1,
// while "1e+" is malformed. The rows with very long exponents guard against overflow while the
// exponent's digits are gathered: a zero mantissa stays 0, a huge negative exponent gives 0 and a
// huge positive one is an Error.
INSTANTIATE_TEST_SUITE_P(
    Exponents, ReadFieldValueTable,
    ::testing::Values(reads("1.1e4", 11000.0f), reads("1.1E+4", 11000.0f), reads("1.1d4", 11000.0f),
                      reads("1.1Q4", 11000.0f), reads("1.1+4", 11000.0f), reads("1.1q+4", 11000.0f),
                      reads("110000D-1", 11000.0f), reads("1e", 1.0f), reads("1E", 1.0f), reads("2.5d", 2.5f),
                      reads("1.5-3", 1.5e-3f), reads("-1.5-3", -1.5e-3f), reads("2+4", 2.0e4f),
                      reads("1.5e-3", 1.5e-3f), reads("5.e1", 50.0f), reads(".5e1", 5.0f),
                      reads("1e000000000000000000000000002", 100.0f), reads("0e99999999999999999999", 0.0f),
                      reads("1e-99999999999999999999", 0.0f), error("1e99999999999999999999")));

// Rule breaks in a numeric token.
INSTANTIATE_TEST_SUITE_P(MalformedNumbers, ReadFieldValueTable,
                         ::testing::Values(error("1..2"), error("1.2.3"), error("+-1"), error("--1"),
                                           error("1e+-3"), error("+"), error("-"), error("."), error("1+"),
                                           error("1e+"), error("1e-"), error("e5"), error("+e5"),
                                           error("-.e5"), error("1ee5"), error("1e5e"), error("1e5d2"),
                                           error("1e5+3"), error("1-2-3"), error("1e5."), error("1e.5"),
                                           error("1x"), error("0x10"), error("1_000"), error("Infinity"),
                                           error("NaN"), error("'35'"), error("\"35\""), error("'"),
                                           error(")"), error("абв"), error("35б"), error("ё")));

// Correct rounding to the nearest float, halfway cases to the even one, also where rounding through
// double would go wrong (1 + 2^-24 + 10^-29 becomes 1 + 2^-24 in double, then 1 by ties-to-even).
INSTANTIATE_TEST_SUITE_P(Rounding, ReadFieldValueTable,
                         ::testing::Values(reads("0.1", 0.1f),
                                           reads("1.00000005960464477539062500001",
                                                 1.00000011920928955078125f),
                                           reads("1.000000059604644775390625", 1.0f),
                                           reads("1.000000178813934326171875", 1.0000002384185791015625f),
                                           reads("1.00000005960464477539062499999", 1.0f),
                                           reads("0." + std::string(100, '0') + "1e100", 0.1f),
                                           reads(std::string(110, '1') + "e-109", 1.1111111640930176f)));

// The float range: overflow is an error, underflow gives a subnormal number or zero.
INSTANTIATE_TEST_SUITE_P(
    FloatRange, ReadFieldValueTable,
    ::testing::Values(error("1e39"), error("-1e39"), reads("1e38", 1.0e38f),
                      reads("3.4028235e38", std::numeric_limits<float>::max()),
                      reads("340282356779733661637539395458142568447", std::numeric_limits<float>::max()),
                      error("340282356779733661637539395458142568448"), // halfway to 2^128
                      error("3.4028236e38"), reads("1e-50", 0.0f), reads("-1e-50", -0.0f),
                      reads("1e-45", std::numeric_limits<float>::denorm_min()),
                      reads("7.1e-46", std::numeric_limits<float>::denorm_min()), reads("7e-46", 0.0f),
                      reads("1e-40", 1.0e-40f), reads("1.17549435e-38", std::numeric_limits<float>::min())));

// Logical words: only the first letter (after an optional point) counts.
INSTANTIATE_TEST_SUITE_P(LogicalWords, ReadFieldValueTable,
                         ::testing::Values(reads("T", -1.0f), reads("t", -1.0f), reads("TRUE", -1.0f),
                                           reads(".TRUE.", -1.0f), reads(".t", -1.0f), reads("Tx9#", -1.0f),
                                           reads("F", 0.0f), reads("false", 0.0f), reads(".F.", 0.0f),
                                           reads("f)", 0.0f), reads("tабв", -1.0f), error(".x")));

// A separator met before any value means that the field gives none. In "  ,5" the blanks are
// skipped, the comma ends the reading and the 5 is never taken.
INSTANTIATE_TEST_SUITE_P(NullValues, ReadFieldValueTable,
                         ::testing::Values(noValue(","), noValue("/"), noValue("  ,5"), noValue("/35")));

// count*value: the count is an unsigned, non-zero integer and is ignored.
INSTANTIATE_TEST_SUITE_P(RepeatCounts, ReadFieldValueTable,
                         ::testing::Values(reads("2*10", 10.0f), reads("2*-1.5-3", -1.5e-3f),
                                           reads("3*T", -1.0f), reads("2*3*4", 4.0f), reads("2*(1,2)", 1.0f),
                                           reads("02*5", 5.0f), noValue("3*"), noValue("3* 5"),
                                           noValue("3*\t5"), noValue("3*,"), noValue("3*/"), error("*3"),
                                           error("*"), error("3**"), error("0*5"), error("+2*5"),
                                           error("1.5*3"), error("1e2*3"), error("2*'x'"), error("2*x"),
                                           error("2*\n5"), error("2*)")));

// A parenthesised pair gives its first number; both must be numbers and the ")" must be there.
INSTANTIATE_TEST_SUITE_P(Pairs, ReadFieldValueTable,
                         ::testing::Values(reads("(1.5, 2)", 1.5f), reads("(1.5,2)", 1.5f),
                                           reads("( -3 , 4e1 )", -3.0f), reads("(1,2)xyz", 1.0f),
                                           error("(1)"), error("(1,"), error("(1,2"), error("(,2)"),
                                           error("(a,2)"), error("(1,b)"), error("()"), error("("),
                                           error("(T,1)"), error("(2*3,4)"), error("(1e39,1)"),
                                           error("(1 2)")));

TEST(ReadFieldValue, ReadsOnlyTheTextBeforeTheFirstNul) {
    float value = untouched;
    // The length is passed explicitly because a string_view built from the literal alone would
    // stop at the NUL, and the reader would never see what follows it.
    EXPECT_EQ(readFieldValue(std::string_view("35\0abc", 6), value), FieldRead::ValueRead);
    EXPECT_EQ(value, 35.0f);
    // Nothing stands before the NUL, so this is the same Error as an empty text, although a number
    // follows.
    EXPECT_EQ(readFieldValue(std::string_view("\0 35", 4), value), FieldRead::Error);
    // The literal is in two pieces because "\05" would be a single octal escape. Here the text is
    // the three characters 4, NUL and 5, and the result must be 4, not 45.
    EXPECT_EQ(readFieldValue(std::string_view("4\0"
                                              "5",
                                              3),
                             value),
              FieldRead::ValueRead);
    EXPECT_EQ(value, 4.0f);
}

// A row has no expected number; the tables above cover the values.
struct ExtentCase {
    std::string_view text;
    FieldRead outcome;
    // On an Error, NumberThenText and BeyondFloatRange mark text that starts with a plain number.
    // Other errors give None, even "3*1e39", where the overflow comes after a repeat count.
    FieldForm form;
    // Offsets into the text as given, skipped blanks included, with end one past the last
    // character taken: "  -1.5E+3\t" has two blanks and seven characters of number, so 2 and 9.
    std::size_t begin, end;
};

// The form read and the part of the text it took: what a stricter caller checks.
TEST(ReadFieldValue, TellsTheFormReadAndWhereItsTextEnds) {
    using enum FieldForm;
    // The form matters because some readings surprise: "10-20" is 10 × 10^-20, not a range, and
    // "fill" is the logical F. In the error rows the extent covers just the plain number, so
    // "1.1+4x" ends at 3, before the sign-only exponent, and "35ex" at 2, before the letter.
    // "1e5+3" also ends at 3, but there the exponent belongs to the number.
    const ExtentCase cases[] = {
        {"35", FieldRead::ValueRead, Number, 0, 2},
        {"  -1.5E+3\t", FieldRead::ValueRead, Number, 2, 9},
        {"35 psu", FieldRead::ValueRead, Number, 0, 2},
        {"35,5", FieldRead::ValueRead, Number, 0, 2},
        {"35/2", FieldRead::ValueRead, Number, 0, 2},
        {std::string_view("1000\0more", 9), FieldRead::ValueRead, Number, 0, 4},
        {"10-20", FieldRead::ValueRead, SignOnlyExponent, 0, 5},
        {"1.1+4", FieldRead::ValueRead, SignOnlyExponent, 0, 5},
        {"1e", FieldRead::ValueRead, BareExponentLetter, 0, 2},
        {"fill", FieldRead::ValueRead, LogicalWord, 0, 4},
        {" .TRUE., x", FieldRead::ValueRead, LogicalWord, 1, 7},
        {"3*7 ", FieldRead::ValueRead, RepeatCount, 0, 3},
        {"(1, 2) x", FieldRead::ValueRead, Pair, 0, 6},
        {" ,5", FieldRead::NoValue, None, 1, 1},
        {"3* ", FieldRead::NoValue, None, 0, 0},
        {"   ", FieldRead::Error, None, 3, 3},
        // Errors that start with a plain number: where it ends, or that no float holds it.
        {"35abc", FieldRead::Error, NumberThenText, 0, 2},
        {" 35.5.5", FieldRead::Error, NumberThenText, 1, 5},
        {"35ex", FieldRead::Error, NumberThenText, 0, 2},
        {"1e5+3", FieldRead::Error, NumberThenText, 0, 3},
        {"1.1+4x", FieldRead::Error, NumberThenText, 0, 3},
        {"3.4028235e38", FieldRead::ValueRead, Number, 0, 12},
        {"3.5e38", FieldRead::Error, BeyondFloatRange, 0, 6},
        {"-1D39 x", FieldRead::Error, BeyondFloatRange, 0, 5},
        {"1e400", FieldRead::Error, BeyondFloatRange, 0, 5},
        {"1e-400", FieldRead::ValueRead, Number, 0, 6},
        {"3*1e39", FieldRead::Error, None, 0, 0},
        {"abc", FieldRead::Error, None, 0, 0},
        {"-x", FieldRead::Error, None, 0, 0},
    };
    for (const ExtentCase& test : cases) {
        SCOPED_TRACE(std::string(test.text));
        float value = untouched;
        // A fresh extent for every row, so that a form or offset left from the row before cannot
        // make a check pass.
        FieldExtent extent;
        EXPECT_EQ(readFieldValue(test.text, value, extent), test.outcome);
        EXPECT_EQ(extent.form, test.form);
        EXPECT_EQ(extent.begin, test.begin);
        EXPECT_EQ(extent.end, test.end);
        // The same reading as without the extent.
        float plain = untouched;
        // Both overloads must agree on failures too: value and plain start at the same number, so
        // a write by one of them alone would show below.
        EXPECT_EQ(readFieldValue(test.text, plain), test.outcome);
        EXPECT_EQ(value, plain);
    }
}

// The limits of the properties dialog's salinity field.
struct Field {
    float lower;
    float upper;
};
const Field salinity{0.0f, 42.0f};

// The calls share one variable, and their order matters: the last check relies on the number left
// by the call before it.
TEST(CheckFieldValue, ChecksWithoutAWindowSystem) {
    float value = 0.0f;
    EXPECT_TRUE(checkFieldValue("35", salinity.lower, salinity.upper, value));
    EXPECT_EQ(value, 35.0f);
    EXPECT_FALSE(checkFieldValue("43", salinity.lower, salinity.upper, value));
    // A number outside the limits is still stored, so a false result does not mean that the
    // variable is unchanged.
    EXPECT_EQ(value, 43.0f);
    // Split for the same reason as above: "\035" would be one octal escape. The text before the
    // NUL is empty, so nothing is read.
    EXPECT_FALSE(checkFieldValue(std::string_view("\0"
                                                  "35",
                                                  3),
                                 salinity.lower, salinity.upper, value));
    // Still the 43 of the previous call: a failed read, unlike a failed limit check, leaves the
    // variable alone.
    EXPECT_EQ(value, 43.0f);
}

} // namespace
} // namespace nerlo
