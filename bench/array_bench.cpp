// Cost per value of the array routines against the scalar routines, on the same states: for each
// property with the default methods, the best of several runs of arrays::<property> over all the states
// and of a loop that calls the scalar routine once per state (as nerlo-calc and the dialog do, through
// computeProperty). scripts/bench-gsw.py hands it the states it also gives to GSW, so that the figures
// stand side by side.
// Usage: nerlo_array_bench [STATES.f32]   (S, T, P as three float32 columns one after another; without a
//        file, 10^6 random states with S 30..40, T -2..38 °C, P 0..11000 dbar)
// Prints one line per property: its short name, ns per value of the array routine, of the scalar loop.
#include "property_catalogue.hpp"
#include "property_dispatch.hpp"
#include "seawater_arrays.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace nerlo;

struct States {
    std::vector<float> S, T, P;
};

States randomStates(std::size_t count) {
    States states{std::vector<float>(count), std::vector<float>(count), std::vector<float>(count)};
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> salinity(30.0f, 40.0f), temperature(-2.0f, 38.0f),
        pressure(0.0f, 11000.0f);
    for (std::size_t i = 0; i < count; ++i) {
        states.S[i] = salinity(random);
        states.T[i] = temperature(random);
        states.P[i] = pressure(random);
    }
    return states;
}

bool readStates(const char* path, States& states) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const auto count = static_cast<std::size_t>(bytes) / (3 * sizeof(float));
    states = {std::vector<float>(count), std::vector<float>(count), std::vector<float>(count)};
    const bool complete = std::fread(states.S.data(), sizeof(float), count, file) == count &&
                          std::fread(states.T.data(), sizeof(float), count, file) == count &&
                          std::fread(states.P.data(), sizeof(float), count, file) == count;
    std::fclose(file);
    return complete;
}

template <typename Run> double bestNanosecondsPerValue(Run run, std::size_t count) {
    constexpr int repeats = 5;
    double best = 1e300;
    run(); // warm the caches
    for (int k = 0; k < repeats; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best / static_cast<double>(count);
}

} // namespace

int main(int argc, char** argv) {
    States states;
    if (argc > 1) {
        if (!readStates(argv[1], states)) {
            std::fprintf(stderr, "nerlo_array_bench: cannot read %s\n", argv[1]);
            return 2;
        }
    } else {
        states = randomStates(1000000);
    }
    const std::size_t count = states.S.size();
    std::vector<float> out(count);
    const arrays::Columns in{states.S, states.T, states.P};
    const MethodSettings defaults;
    std::printf("# %zu states; array routines with %s; ns per value: array, scalar loop\n", count,
                arrays::vectorInstructionSet());
    for (PropertyId property = 0; property < propertyCount; ++property) {
        const double array =
            bestNanosecondsPerValue([&] { computePropertyArray(property, defaults, in, out); }, count);
        const double scalar = bestNanosecondsPerValue(
            [&] {
                MethodSettings methods = defaults;
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = computeProperty(property, {states.S[i], states.T[i], states.P[i]}, methods);
                }
            },
            count);
        std::printf("%s %.3f %.3f\n", propertyEntry(property).shortName.data(), array, scalar);
    }
    return 0;
}
