/*
 * Computes salinity, conductivity, depth and pressure element by element as ufuncs, and N²,
 * geopotential anomaly and mean sound speed along whole profiles as plain module functions. The
 * ufuncs share one kernel: castUfuncs stores a small context for each of them, and castKernel
 * reads it back to choose the library routine and to interpret the integer operands. The profile
 * functions check shapes and allocate results first, then release the GIL and hand the library one
 * row at a time. Both paths bring ITS-90 temperatures to IPTS-68 before calling the library.
 */
#include "cast_functions.hpp"

#include "cast.hpp"
#include "seawater.hpp"
#include "seawater_arrays.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace py = pybind11;

namespace nerlo::python {

namespace {

// Doubles as the upper bound of the scale check in castKernel, so the accepted scales are 0 and 1.
constexpr long its90Scale = 1;

// The conductivity units by their operand number: mS/cm, S/m.
constexpr std::array<double, 2> milliSiemensPerCentimetrePer = {1.0,
                                                                milliSiemensPerCentimetrePerSiemensPerMetre};

enum class CastQuantity {
    salinityFromConductivity,
    conductivityFromSalinity,
    salinityFromRatio,
    conductivityRatio,
    depth,
    pressureFromDepth
};

// What castKernel gets back through its void pointer. takesUnit also fixes where the scale sits
// among the integer operands: second after a unit, otherwise first.
struct CastUfunc {
    CastQuantity quantity;
    bool takesUnit;
};

// Asked both when the operands are declared in castUfuncs and when castKernel reads them, so that
// a kernel never looks for a scale that was not declared.
bool takesTemperature(CastQuantity quantity) {
    return quantity != CastQuantity::depth && quantity != CastQuantity::pressureFromDepth;
}

// Handles one block, whose count must not exceed ufuncBlockSize because converted temperatures go
// into a fixed buffer of that size. The unit and scale are read once and hold for the whole block.
void castKernel(const void* context, const float* const* inputs, const long* options, std::size_t count,
                float* out) {
    const CastUfunc& ufunc = *static_cast<const CastUfunc*>(context);
    const std::span<float> results(out, count);
    // These two quantities have just two float inputs and no integer operands, so they must return
    // before options or inputs[2] is read.
    if (!takesTemperature(ufunc.quantity)) {
        const std::span<const float> first(inputs[0], count), latitude(inputs[1], count);
        if (ufunc.quantity == CastQuantity::depth) {
            arrays::depthFromPressure(first, latitude, results);
        } else {
            arrays::pressureFromDepth(first, latitude, results);
        }
        return;
    }
    // Without a unit operand the unit becomes 0, which passes the range check below and leaves a
    // factor that the ratio routines don't take.
    const long unit = ufunc.takesUnit ? options[0] : 0;
    const long scale = options[ufunc.takesUnit ? 1 : 0];
    // Checked before unit indexes the factor table. An unknown number, such as unit 2 or scale -1,
    // makes the whole block NaN instead of raising an exception.
    if (unit < 0 || unit >= static_cast<long>(milliSiemensPerCentimetrePer.size()) || scale < 0 ||
        scale > its90Scale) {
        std::fill(results.begin(), results.end(), std::numeric_limits<float>::quiet_NaN());
        return;
    }
    const std::span<const float> first(inputs[0], count), P(inputs[2], count);
    std::span<const float> T(inputs[1], count);
    std::array<float, ufuncBlockSize> converted;
    // The converted values go to a local buffer and T is pointed at it, so the caller's input
    // stays unchanged and the calls below need not know the scale.
    if (scale == its90Scale) {
        arrays::ipts68FromIts90(T, std::span(converted).first(count));
        T = std::span(converted).first(count);
    }
    const double factor = milliSiemensPerCentimetrePer[static_cast<std::size_t>(unit)];
    switch (ufunc.quantity) {
    case CastQuantity::salinityFromConductivity:
        arrays::salinityFromConductivity(first, T, P, factor, results);
        break;
    case CastQuantity::conductivityFromSalinity:
        arrays::conductivityFromSalinity(first, T, P, factor, results);
        break;
    case CastQuantity::salinityFromRatio:
        arrays::salinityFromRatio(first, T, P, results);
        break;
    // Reached by conductivityRatio, since depth and pressureFromDepth have already returned. A
    // quantity added to the enum without its own case would also end up here.
    default:
        arrays::conductivityRatio(first, T, P, results);
        break;
    }
}

// A stack of profiles, (profiles, levels), float32 in C order.
using Profiles = py::array_t<float, py::array::c_style | py::array::forcecast>;

struct ProfileStack {
    std::size_t profiles;
    std::size_t levels;
};

// The dimension counts are tested first, so that shape(1) is never asked of a 1-D array. Stacks
// with no profiles or no levels pass. Equal shapes and C order let the callers find a profile in
// all three arrays at the same offset, k * levels.
ProfileStack stackOf(const Profiles& S, const Profiles& T, const Profiles& P) {
    if (S.ndim() != 2 || T.ndim() != 2 || P.ndim() != 2 || S.shape(0) != T.shape(0) ||
        S.shape(0) != P.shape(0) || S.shape(1) != T.shape(1) || S.shape(1) != P.shape(1)) {
        throw py::value_error("S, T and P must be stacks of profiles of one shape");
    }
    return {static_cast<std::size_t>(S.shape(0)), static_cast<std::size_t>(S.shape(1))};
}

// There is no broadcasting here: a single latitude per profile is refused, and the caller has to
// repeat it over the levels.
void requireShape(const Profiles& array, const ProfileStack& stack, const char* name) {
    if (array.ndim() != 2 || static_cast<std::size_t>(array.shape(0)) != stack.profiles ||
        static_cast<std::size_t>(array.shape(1)) != stack.levels) {
        throw py::value_error(std::string(name) + " must have the profiles' shape");
    }
}

// Temperatures of one profile on IPTS-68.
std::span<const float> onScale(const float* T, std::size_t levels, long scale,
                               std::vector<float>& converted) {
    // Any scale but 1 returns the input itself without a copy. Otherwise the result views
    // converted, so it holds only until the next call with that buffer.
    if (scale != its90Scale) {
        return {T, levels};
    }
    converted.resize(levels);
    arrays::ipts68FromIts90({T, levels}, converted);
    return converted;
}

// Clamping comes before narrowing to 32 bits, where a large number could wrap round to a valid
// method: with a 64-bit long, 4294967297 would become 1, but is clamped to 100 instead.
MethodSettings methodsOf(long lapseRate, long soundSpeed) {
    MethodSettings methods;
    methods.lapseRateMethod = static_cast<std::int32_t>(std::clamp<long>(lapseRate, -1, 100));
    methods.soundSpeedMethod = static_cast<std::int32_t>(std::clamp<long>(soundSpeed, -1, 100));
    return methods;
}

// Results belong to pairs of neighbouring levels, so their rows are one shorter than the input's.
// With 5 levels, profile 2 is read from offset 10 and written from offset 8.
py::tuple castN2(const Profiles& S, const Profiles& T, const Profiles& P, const Profiles& latitude,
                 long lapseRate, long scale) {
    const ProfileStack stack = stackOf(S, T, P);
    requireShape(latitude, stack, "latitude");
    // The count is unsigned, so an empty profile needs its own case: 0 - 1 would wrap to a huge
    // size.
    const std::size_t pairs = stack.levels == 0 ? 0 : stack.levels - 1;
    py::array_t<float> n2({stack.profiles, pairs});
    py::array_t<float> mid({stack.profiles, pairs});
    const MethodSettings methods = methodsOf(lapseRate, 0);
    float* n2Out = n2.mutable_data();
    float* midOut = mid.mutable_data();
    {
        // Results are allocated and their pointers taken before the GIL is released, as both need
        // Python. The enclosing block ends before make_tuple, which needs the lock again.
        py::gil_scoped_release computing;
        std::vector<float> converted;
        for (std::size_t k = 0; k < stack.profiles; ++k) {
            const std::size_t at = k * stack.levels;
            const arrays::Columns cast{{S.data() + at, stack.levels},
                                       onScale(T.data() + at, stack.levels, scale, converted),
                                       {P.data() + at, stack.levels}};
            cast::bruntVaisalaFrequencySquared(cast, {latitude.data() + at, stack.levels}, methods,
                                               {n2Out + k * pairs, pairs}, {midOut + k * pairs, pairs});
        }
    }
    return py::make_tuple(n2, mid);
}

// The result has one value per level, so input and output share the offset at. A reference
// pressure of None arrives as an empty optional and is passed on as such.
py::array_t<float> castGeopotentialAnomaly(const Profiles& S, const Profiles& T, const Profiles& P,
                                           std::optional<float> referencePressure, long scale) {
    const ProfileStack stack = stackOf(S, T, P);
    py::array_t<float> result({stack.profiles, stack.levels});
    float* out = result.mutable_data();
    {
        py::gil_scoped_release computing;
        // One buffer serves all the profiles; they have equal length, so it is allocated at most
        // once.
        std::vector<float> converted;
        for (std::size_t k = 0; k < stack.profiles; ++k) {
            const std::size_t at = k * stack.levels;
            const arrays::Columns cast{{S.data() + at, stack.levels},
                                       onScale(T.data() + at, stack.levels, scale, converted),
                                       {P.data() + at, stack.levels}};
            cast::geopotentialAnomaly(cast, referencePressure, {out + at, stack.levels});
        }
    }
    return result;
}

py::array_t<float> castMeanSoundSpeed(const Profiles& S, const Profiles& T, const Profiles& P,
                                      const Profiles& latitude, long soundSpeed, long scale) {
    const ProfileStack stack = stackOf(S, T, P);
    requireShape(latitude, stack, "latitude");
    py::array_t<float> result({stack.profiles, stack.levels});
    // The lapse rate method is not a parameter here, so 0 fills its place, just as castN2 passes 0
    // for the sound speed.
    const MethodSettings methods = methodsOf(0, soundSpeed);
    float* out = result.mutable_data();
    {
        py::gil_scoped_release computing;
        std::vector<float> converted;
        for (std::size_t k = 0; k < stack.profiles; ++k) {
            const std::size_t at = k * stack.levels;
            const arrays::Columns cast{{S.data() + at, stack.levels},
                                       onScale(T.data() + at, stack.levels, scale, converted),
                                       {P.data() + at, stack.levels}};
            cast::meanSoundSpeed(cast, {latitude.data() + at, stack.levels}, methods,
                                 {out + at, stack.levels});
        }
    }
    return result;
}

} // namespace

std::vector<FunctionUfunc> castUfuncs() {
    // The ufuncs keep pointers to these contexts, so they must outlive this call and never move. A
    // deque leaves existing elements in place when it grows at the end, whereas a vector could
    // relocate them.
    static std::deque<CastUfunc> contexts;
    std::vector<FunctionUfunc> functions;
    const auto add = [&](CastQuantity quantity, std::string name, std::vector<std::string> inputs,
                         bool takesUnit, std::string doc) {
        const CastUfunc& context = contexts.emplace_back(CastUfunc{quantity, takesUnit});
        UfuncDefinition definition;
        definition.name = std::move(name);
        definition.inputs = std::move(inputs);
        // The order of these two steps is a contract with castKernel: the unit comes first, then
        // the scale. Swapping them would make it read one as the other.
        if (takesUnit) {
            definition.options.emplace_back("conductivity_unit");
        }
        if (takesTemperature(quantity)) {
            definition.options.emplace_back("temperature_scale");
        }
        definition.kernel = &castKernel;
        definition.context = &context;
        definition.doc = std::move(doc);
        // The -1 marks a function without a catalogue property. The definition is used twice, for
        // the plain ufunc and for the masked one.
        functions.push_back({-1, definition.name, definition.inputs, definition.options,
                             makeUfunc(definition), makeUfunc(definition, true)});
    };
    const std::string scale = " (conductivity unit 0 mS/cm, 1 S/m; temperature scale 0 IPTS-68, 1 ITS-90)";
    add(CastQuantity::salinityFromConductivity, "salinity_from_conductivity", {"C", "T", "P"}, true,
        "PSS-78 practical salinity of a conductivity: operands C, T, P, unit, scale" + scale + ".");
    add(CastQuantity::conductivityFromSalinity, "conductivity_from_salinity", {"S", "T", "P"}, true,
        "The conductivity of a practical salinity: operands S, T, P, unit, scale" + scale + ".");
    add(CastQuantity::salinityFromRatio, "salinity_from_ratio", {"R", "T", "P"}, false,
        "PSS-78 practical salinity of a conductivity ratio: operands R, T, P, scale (0 IPTS-68, 1 ITS-90).");
    add(CastQuantity::conductivityRatio, "conductivity_ratio", {"S", "T", "P"}, false,
        "The conductivity ratio of a practical salinity: operands S, T, P, scale (0 IPTS-68, 1 ITS-90).");
    add(CastQuantity::depth, "depth", {"P", "latitude"}, false,
        "Depth, m, of a pressure: operands P, latitude.");
    add(CastQuantity::pressureFromDepth, "pressure_from_depth", {"z", "latitude"}, false,
        "Pressure, dbar, at a depth: operands z, latitude.");
    return functions;
}

void defineCastFunctions(py::module_& module) {
    py::list functions;
    for (const FunctionUfunc& function : castUfuncs()) {
        functions.append(py::make_tuple(function.name, py::tuple(py::cast(function.inputs)),
                                        py::tuple(py::cast(function.options)), function.ufunc));
    }
    // (name, float operands, integer operands, ufunc) of every element-wise function of a cast
    module.attr("cast_functions") = py::tuple(functions);
    // These arguments allow conversion, so lists, float64 or strided arrays arrive as float32
    // copies in C order.
    module.def("cast_n2", &castN2, py::arg("S"), py::arg("T"), py::arg("P"), py::arg("latitude"),
               py::arg("lapse_rate"), py::arg("temperature_scale"));
    module.def("cast_geopotential_anomaly", &castGeopotentialAnomaly, py::arg("S"), py::arg("T"),
               py::arg("P"), py::arg("reference_pressure"), py::arg("temperature_scale"));
    module.def("cast_mean_sound_speed", &castMeanSoundSpeed, py::arg("S"), py::arg("T"), py::arg("P"),
               py::arg("latitude"), py::arg("sound_speed"), py::arg("temperature_scale"));
}

} // namespace nerlo::python
