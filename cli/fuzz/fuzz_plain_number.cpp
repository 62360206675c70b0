// libFuzzer target: the command line's reading of a cell (readInput, with its shortcut for plain
// decimals) against the dialog's reader alone (readInputWithFieldReader), for each of the three fields.
// Any difference in the verdict, or in the bits of an accepted value, aborts.
#include "input_check.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t field = 0; field < nerlo::cli::inputNames.size(); ++field) {
        float shortcut = 0.0f;
        float fieldReader = 0.0f;
        const auto verdict = nerlo::cli::readInput(field, text, shortcut);
        const auto expected = nerlo::cli::readInputWithFieldReader(field, text, fieldReader);
        if (verdict != expected ||
            std::bit_cast<std::uint32_t>(shortcut) != std::bit_cast<std::uint32_t>(fieldReader)) {
            std::fprintf(stderr, "field %zu: verdict %d value %a, the field reader's %d value %a\n", field,
                         static_cast<int>(verdict), static_cast<double>(shortcut), static_cast<int>(expected),
                         static_cast<double>(fieldReader));
            std::abort();
        }
    }
    return 0;
}
