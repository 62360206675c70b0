#include "property_dispatch.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace nerlo {

namespace {

// The specific volume as the two-step properties use it: stored in single precision first.
float roundedSpecificVolume(float S, float T, float P) {
    float zeroPressureVolume = 0.0f;
    return static_cast<float>(specificVolume(S, T, P, zeroPressureVolume));
}

// Potential temperature is referred to the sea surface.
constexpr float seaSurfacePressure = 0.0f;

using Routine = double (*)(float S, float T, float P, MethodSettings& methods);

// The routine of each property, in catalogue order. companion receives the second value of the
// routines that give one; it is never read.
constexpr std::array<Routine, propertyCount> routines = {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    [](float S, [[maybe_unused]] float T, [[maybe_unused]] float P,                                          \
       [[maybe_unused]] MethodSettings& methods) -> double {                                                 \
        [[maybe_unused]] float companion = 0.0f;                                                             \
        return routine;                                                                                      \
    },
#include "properties.def"
};

// The library's array routine of each property, named as the property.
constexpr std::array<arrays::Routine, propertyCount> arrayRoutines = {
#define NERLO_PROPERTY(id, shortName, englishName, siUnit, name, unit, definition, inputs, routine)          \
    arrays::id,
#include "properties.def"
};

} // namespace

float computeProperty(PropertyId property, const SeaState& state, MethodSettings& methods) {
    if (!isPropertyId(property)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(
        routines[static_cast<std::size_t>(property)](state.S, state.T, state.P, methods));
}

void computePropertyArray(PropertyId property, const MethodSettings& methods, const arrays::Columns& in,
                          std::span<float> out) {
    if (!isPropertyId(property)) {
        std::fill(out.begin(), out.end(), std::numeric_limits<float>::quiet_NaN());
        return;
    }
    arrayRoutines[static_cast<std::size_t>(property)](in, methods, out);
}

} // namespace nerlo
