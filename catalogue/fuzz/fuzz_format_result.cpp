// Fuzzes the result text with arbitrary float bit patterns: every text is non-empty, printable ASCII
// without blanks, at most 14 characters, and a finite value's text reads back as nearly that value.
#include "field_reader.hpp"
#include "result_format.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void formatAndCheck(float value) {
    const std::string text = nerlo::formatResult(value);
    expect(!text.empty() && text.size() <= 14);
    for (const char c : text) {
        expect(c > ' ' && c < 0x7F);
    }
    if (std::isnan(value)) {
        expect(text == "NaN");
        return;
    }
    if (std::isinf(value)) {
        expect(text == (value < 0 ? "-Infinity" : "Infinity"));
        return;
    }
    expect((text[0] == '-') == (value < 0));

    // Seven or eight significant digits: within a millionth of the value, or half the smallest
    // subnormal step for the tiniest ones.
    float readBack = 0.0f;
    expect(nerlo::readFieldValue(text, readBack) == nerlo::FieldRead::ValueRead);
    const double difference = std::fabs(static_cast<double>(readBack) - static_cast<double>(value));
    expect(difference <= 1e-6 * std::fabs(static_cast<double>(value)) + 1.5e-45);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t offset = 0; offset + sizeof(float) <= size; offset += sizeof(float)) {
        float value = 0.0f;
        std::memcpy(&value, data + offset, sizeof value);
        formatAndCheck(value);
    }
    return 0;
}
