// Throughput of the pieces of one table row: reading an input cell, computing a property, writing the
// shortest text of the result (and, for comparison, the dialog's result text).
#include "field_reader.hpp"
#include "input_check.hpp"
#include "number_text.hpp"
#include "property_catalogue.hpp"
#include "property_dispatch.hpp"
#include "result_format.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <string_view>

namespace {

using namespace nerlo;

// A spread of states across the admitted ranges, so that no branch is favoured.
std::array<SeaState, 64> sampleStates() {
    std::array<SeaState, 64> states{};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto step = static_cast<float>(i);
        states[i] = {.S = 30.0f + step * 0.17f, .T = -2.0f + step * 0.6f, .P = step * 170.0f};
    }
    return states;
}

void computeEachProperty(benchmark::State& run) {
    const auto property = static_cast<PropertyId>(run.range(0));
    const auto states = sampleStates();
    MethodSettings methods;
    std::size_t i = 0;
    for (auto _ : run) {
        benchmark::DoNotOptimize(computeProperty(property, states[i++ % states.size()], methods));
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(computeEachProperty)->DenseRange(0, propertyCount - 1)->ArgName("id");

void readInputCell(benchmark::State& run) {
    constexpr std::array<std::string_view, 4> cells = {"9242.1", "13.775", "37.831", "1.1e4"};
    std::size_t i = 0;
    float value = 0;
    for (auto _ : run) {
        benchmark::DoNotOptimize(readFieldValue(cells[i++ % cells.size()], value));
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(readInputCell);

// nerlo-calc table's reading of a cell, limits included, on the cells of a CTD profile written with
// %.1f, %.3f and %.3f: pressure, temperature, salinity in turn.
void readTableCell(benchmark::State& run) {
    constexpr std::array<std::string_view, 12> cells = {"10934.5", "12.345", "35.123", "8.0",
                                                        "-1.872",  "34.702", "2507.3", "3.051",
                                                        "34.911",  "1203.9", "27.480", "36.018"};
    std::size_t i = 0;
    float value = 0;
    for (auto _ : run) {
        const std::size_t cell = i++ % cells.size();
        benchmark::DoNotOptimize(readers::readInput(cell % readers::inputNames.size(), cells[cell], value));
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(readTableCell);

// The text of a table cell, and for comparison std::to_chars, which writes the same text.
constexpr std::array<float, 4> cellValues = {1027.4567f, 1506.2917f, 9.7264356e-04f, 0.074969724f};

void writeShortestText(benchmark::State& run) {
    std::size_t i = 0;
    char text[readers::shortestTextMaxLength];
    for (auto _ : run) {
        benchmark::DoNotOptimize(readers::writeShortest(cellValues[i++ % cellValues.size()], text));
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(writeShortestText);

void writeShortestTextByToChars(benchmark::State& run) {
    std::size_t i = 0;
    char text[readers::shortestTextMaxLength];
    for (auto _ : run) {
        benchmark::DoNotOptimize(
            std::to_chars(text, text + sizeof text, cellValues[i++ % cellValues.size()]).ptr);
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(writeShortestTextByToChars);

void writeResultText(benchmark::State& run) {
    std::size_t i = 0;
    for (auto _ : run) {
        benchmark::DoNotOptimize(formatResult(cellValues[i++ % cellValues.size()]));
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
BENCHMARK(writeResultText);

} // namespace
