// libFuzzer target: the command line's reading of a cell (readInput, with its shortcuts for plain
// decimals) against the dialog's reader alone (readInputWithFieldReader), for each of the three fields.
// Each input is tried as it is and spelt in the characters of short decimals only (digits, point, signs),
// so that nearly every run reaches the inline short path too: whatever that path takes, the dialog's
// reader reads as one number filling the text, to the same bits. Any difference aborts.
#include "field_reader.hpp"
#include "input_check.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void reportDifference(std::string_view text, const char* what, float got, float expected) {
    std::fprintf(stderr, "\"%.*s\": %s: %a, the field reader's %a\n", static_cast<int>(text.size()),
                 text.data(), what, static_cast<double>(got), static_cast<double>(expected));
    std::abort();
}

void compareReaders(std::string_view text) {
    for (std::size_t field = 0; field < nerlo::readers::inputNames.size(); ++field) {
        float shortcut = 0.0f;
        float fieldReader = 0.0f;
        const auto verdict = nerlo::readers::readInput(field, text, shortcut);
        const auto expected = nerlo::readers::readInputWithFieldReader(field, text, fieldReader);
        if (verdict != expected) {
            std::fprintf(stderr, "field %zu: verdict %d, the field reader's %d\n", field,
                         static_cast<int>(verdict), static_cast<int>(expected));
            reportDifference(text, "readInput", shortcut, fieldReader);
        }
        if (std::bit_cast<std::uint32_t>(shortcut) != std::bit_cast<std::uint32_t>(fieldReader)) {
            reportDifference(text, "readInput", shortcut, fieldReader);
        }
    }
    // The short path alone, beyond the fields' limits.
    float shortValue = 0.0f;
    if (nerlo::readers::readShortDecimal(text, shortValue)) {
        float read = 0.0f;
        nerlo::FieldExtent extent;
        const bool oneNumber = nerlo::readFieldValue(text, read, extent) == nerlo::FieldRead::ValueRead &&
                               extent.form == nerlo::FieldForm::Number && extent.begin == 0 &&
                               extent.end == text.size();
        if (!oneNumber || std::bit_cast<std::uint32_t>(shortValue) != std::bit_cast<std::uint32_t>(read)) {
            reportDifference(text, oneNumber ? "readShortDecimal" : "readShortDecimal took a non-number",
                             shortValue, read);
        }
    }
}

// The input in the characters of short decimals, digits most often.
std::string inShortDecimalCharacters(std::string_view text) {
    constexpr std::string_view characters = "0123456789012345678901234567890123456789.-+";
    std::string spelt(text.size(), '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        spelt[i] = characters[static_cast<unsigned char>(text[i]) % characters.size()];
    }
    return spelt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    compareReaders(text);
    compareReaders(inShortDecimalCharacters(text));
    return 0;
}
