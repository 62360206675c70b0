// Fuzzes the field reader with arbitrary bytes: it must never crash, hang or read past the text, and
// what it reports must hold: a value read is a finite float, otherwise the variable is untouched.
#include "field_reader.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A NaN with a payload no reading can produce, to see whether the variable was written.
const float untouchedMarker = std::bit_cast<float>(std::uint32_t{0x7FC0'1234});

void expect(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void readAndCheck(std::string_view text) {
    float value = untouchedMarker;
    const nerlo::FieldRead outcome = nerlo::readFieldValue(text, value);
    if (outcome == nerlo::FieldRead::ValueRead) {
        expect(std::isfinite(value));
    } else {
        expect(std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(untouchedMarker));
    }

    // The check agrees with the reader: an unreadable field fails, a null value keeps the variable,
    // a value read is stored and admitted exactly when it lies within the limits.
    float checked = 0.0f;
    const bool admitted = nerlo::checkFieldValue(text, -3.0f, 40.0f, checked);
    switch (outcome) {
    case nerlo::FieldRead::Error:
        expect(!admitted);
        break;
    case nerlo::FieldRead::NoValue:
        expect(admitted && std::bit_cast<std::uint32_t>(checked) == 0);
        break;
    case nerlo::FieldRead::ValueRead:
        expect(std::bit_cast<std::uint32_t>(checked) == std::bit_cast<std::uint32_t>(value));
        expect(admitted == (value >= -3.0f && value <= 40.0f));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input, as a command line may give it; the fuzzer's buffer ends exactly there.
    readAndCheck({reinterpret_cast<const char*>(data), size});

    // What an input field can hold: at most 124 characters, in a buffer of exactly that length.
    const std::size_t fieldLength = std::min(size, nerlo::fieldTextBufferSize - 1);
    const auto field = std::make_unique<char[]>(fieldLength);
    std::memcpy(field.get(), data, fieldLength);
    readAndCheck({field.get(), fieldLength});
    return 0;
}
