// The yardstick of `nerlo-calc table density`: the least a program can do for the same output on a
// plain table whose header is P,T,S (no quotes, no other columns, no bad cells), with std::from_chars,
// the library's density and std::to_chars, through large buffers. scripts/bench.sh checks that its
// output equals nerlo-calc's byte for byte and sets the two speeds side by side.
// Usage: nerlo_table_yardstick TABLE.csv > OUT.csv
#include "seawater.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t bufferSize = 1 << 20;

bool readField(const char*& cursor, const char* end, float& value) {
    const auto [next, error] = std::from_chars(cursor, end, value);
    if (error != std::errc{}) {
        return false;
    }
    cursor = next + 1; // the comma or the newline
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nerlo_table_yardstick TABLE.csv\n");
        return 2;
    }
    std::FILE* input = std::fopen(argv[1], "rb");
    if (!input) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<char> in(bufferSize);
    std::vector<char> out(bufferSize * 2);
    std::size_t kept = 0; // bytes of an unfinished line carried to the next read
    bool header = true;
    for (;;) {
        const std::size_t got = std::fread(in.data() + kept, 1, in.size() - kept, input);
        const std::size_t available = kept + got;
        if (available == 0) {
            break;
        }
        const char* cursor = in.data();
        const char* end = in.data() + available;
        char* written = out.data();
        for (;;) {
            const char* newline =
                static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
            if (!newline) {
                break;
            }
            const std::size_t lineLength = static_cast<std::size_t>(newline - cursor);
            std::memcpy(written, cursor, lineLength);
            written += lineLength;
            if (header) {
                std::memcpy(written, ",density", 8);
                written += 8;
                header = false;
                cursor = newline + 1;
            } else {
                float P = 0, T = 0, S = 0;
                if (!readField(cursor, newline, P) || !readField(cursor, newline, T) ||
                    !readField(cursor, newline, S)) {
                    std::fprintf(stderr, "nerlo_table_yardstick: not a plain P,T,S row\n");
                    return 1;
                }
                float zeroPressureDensity = 0;
                *written++ = ',';
                written = std::to_chars(written, written + 16,
                                        static_cast<float>(nerlo::density(S, T, P, zeroPressureDensity)))
                              .ptr;
                cursor = newline + 1;
            }
            *written++ = '\n';
        }
        std::fwrite(out.data(), 1, static_cast<std::size_t>(written - out.data()), stdout);
        kept = static_cast<std::size_t>(end - cursor);
        std::memmove(in.data(), cursor, kept);
        if (got == 0) {
            break; // a last line without a newline is not part of a plain table
        }
    }
    std::fclose(input);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
