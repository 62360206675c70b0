// Reading and checking the numbers typed into the input fields of the properties dialog (and given to
// nerlo-calc), without any window: the dialogs add the error box.
#pragma once

#include <cstddef>
#include <string_view>

namespace nerlo {

// The buffer a field's text is read back into: at most 124 characters and a NUL (the dialogs read every
// control text so).
inline constexpr std::size_t fieldTextBufferSize = 125;

enum class FieldRead { ValueRead, NoValue, Error };

// Reads one free-format value from a field's text (only the part before a NUL counts) and stores it into
// value on ValueRead; on NoValue and Error value is left as it was. Leading blanks, tabs and line feeds
// are skipped; the value ends at a blank, tab, comma, slash or ")" and the rest is not examined.
//   35  -35.5  .5  5.     numbers; there are no implied decimals
//   1.1e4 1.1D4 1.1q+4 1e 1.1+4 1.5-3   exponents: letter E, D or Q (none after it: 0), or only a sign
//   T… F… .T… .F…         logical words: −1 for true, 0 for false
//   3*7                   repeat count (ignored) and value; "3*" then a blank or the end: NoValue
//   (1.5, 2)              a pair of numbers: the first is the value
//   , /                   NoValue
// A number is rounded to the nearest float, halfway cases to the even one; a magnitude beyond the float
// range is an Error, one below it becomes 0 or a subnormal number. Repeat counts are unsigned decimal
// integers other than 0.
FieldRead readFieldValue(std::string_view text, float& value);

// Which of its forms the reader took, and where: for callers that hold the text to stricter rules than
// the dialog's (nerlo-calc reads a table cell as one plain number and nothing else).
enum class FieldForm {
    None,               // no value was read
    Number,             // [sign] digits with at most one point [letter, optional sign, digits]
    SignOnlyExponent,   // 1.1+4, 1.5-3: an exponent without its letter
    BareExponentLetter, // 1e: a letter without digits, the exponent 0
    LogicalWord,        // T…, F…, .T…, .F…
    RepeatCount,        // 3*7
    Pair,               // (1.5, 2)
    // Forms of an Error, for messages that say more than "not a number":
    NumberThenText,   // 35psu, 1e5+3: [begin, end) is the plain number the rest does not continue
    BeyondFloatRange, // 1e39: a number whose magnitude is beyond the float range
};
struct FieldExtent {
    FieldForm form = FieldForm::None;
    std::size_t begin = 0; // the value's text: [begin, end) of the text given; where reading stopped
    std::size_t end = 0;   // (begin == end) when no value was read, but for the forms of an Error
};

// readFieldValue, telling also the form read and the part of the text it took.
FieldRead readFieldValue(std::string_view text, float& value, FieldExtent& extent);

// The check of one field without the message box: false if the text is empty or blank, unreadable, or
// the value (new, or kept on NoValue) lies outside [lower, upper]. A value read is stored into value
// even when it is out of range.
bool checkFieldValue(std::string_view text, float lower, float upper, float& value);

} // namespace nerlo
