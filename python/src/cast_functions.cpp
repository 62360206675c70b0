#include "cast_functions.hpp"

#include "cast.hpp"
#include "cast_columns.hpp"
#include "cast_computation.hpp"
#include "cast_options.hpp"
#include "input_fields.hpp"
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
#include <vector>

namespace py = pybind11;

namespace nerlo::python {

namespace {

// Doubles as the upper bound of the scale check in castKernel, so the accepted scales are 0 and 1.
constexpr long its90Scale = 1;

// The conductivity units by their operand number: the column schema's ConductivityUnit (mS/cm, S/m, uS/cm).
constexpr long conductivityUnitCount = 3;

enum class CastQuantity {
    salinityFromConductivity,
    conductivityFromSalinity,
    salinityFromRatio,
    conductivityRatio,
    depth,
    pressureFromDepth,
    ipts68FromIts90,
    its90FromIpts68,
    soundAbsorption
};

// What castKernel gets back through its void pointer. takesUnit also fixes where the scale sits
// among the integer operands: second after a unit, otherwise first.
struct CastUfunc {
    CastQuantity quantity;
    bool takesUnit;
};

bool takesTemperatureScale(CastQuantity quantity) {
    return quantity != CastQuantity::depth && quantity != CastQuantity::pressureFromDepth &&
           quantity != CastQuantity::soundAbsorption && quantity != CastQuantity::ipts68FromIts90 &&
           quantity != CastQuantity::its90FromIpts68;
}

// The limits of an input of a cast as nerlo-calc's tables take it: pressures and depths from the deck and
// surface scans above the sea surface down, the others the calculator's.
bool within(float value, InputId input) {
    const InputEntry& limits = inputEntry(input);
    const bool fromAboveSurface = input == input::pressure || input == input::depth;
    const float lower = fromAboveSurface ? -readers::aboveSurfaceLimit : limits.lower;
    return value >= lower && value <= limits.upper;
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// NaN where an input lies outside the calculator's limits for it (NaN is outside too).
void limitTo(std::span<const float> values, InputId input, std::span<float> results) {
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i] = within(values[i], input) ? results[i] : notANumber;
    }
}

// S, T, P, frequency, latitude and pH; the method and the temperature scale. NaN where an input lies
// outside its limits (T as given), as nerlo-calc's empty cell.
void absorptionKernel(const float* const* inputs, const long* options, std::span<float> results) {
    const long method = options[0];
    const long scale = options[1];
    if (method < 1 || method > static_cast<long>(std::size(readers::absorptionMethods)) || scale < 0 ||
        scale > its90Scale) {
        std::fill(results.begin(), results.end(), notANumber);
        return;
    }
    constexpr InputId limits[] = {input::salinity,  input::temperature, input::pressure,
                                  input::frequency, input::latitude,    input::pH};
    for (std::size_t i = 0; i < results.size(); ++i) {
        bool admitted = true;
        for (std::size_t k = 0; k < std::size(limits); ++k) {
            admitted = admitted && within(inputs[k][i], limits[k]);
        }
        const float T =
            scale == its90Scale ? static_cast<float>(ipts68FromIts90(inputs[1][i])) : inputs[1][i];
        results[i] = admitted ? static_cast<float>(soundAbsorption(inputs[0][i], T, inputs[2][i],
                                                                   inputs[4][i], inputs[3][i], inputs[5][i],
                                                                   static_cast<std::int32_t>(method)))
                              : notANumber;
    }
}

void castKernel(const void* context, const float* const* inputs, const long* options, std::size_t count,
                float* out) {
    const CastUfunc& ufunc = *static_cast<const CastUfunc*>(context);
    const std::span<float> results(out, count);
    const std::span<const float> first(inputs[0], count);
    switch (ufunc.quantity) {
    case CastQuantity::depth:
        arrays::depthFromPressure(first, {inputs[1], count}, results);
        limitTo(first, input::pressure, results);
        return;
    case CastQuantity::pressureFromDepth:
        // As nerlo-calc: a depth within its limits, and the pressure there within the pressure's.
        arrays::pressureFromDepth(first, {inputs[1], count}, results);
        limitTo(first, input::depth, results);
        limitTo(results, input::pressure, results);
        return;
    case CastQuantity::ipts68FromIts90: // a change of scale, not bound to the fields' limits
        arrays::ipts68FromIts90(first, results);
        return;
    case CastQuantity::its90FromIpts68:
        arrays::its90FromIpts68(first, results);
        return;
    case CastQuantity::soundAbsorption:
        absorptionKernel(inputs, options, results);
        return;
    default:
        break;
    }
    const long unit = ufunc.takesUnit ? options[0] : 0;
    const long scale = options[ufunc.takesUnit ? 1 : 0];
    if (unit < 0 || unit >= conductivityUnitCount || scale < 0 || scale > its90Scale) {
        std::fill(results.begin(), results.end(), std::numeric_limits<float>::quiet_NaN());
        return;
    }
    const std::span<const float> P(inputs[2], count);
    std::span<const float> T(inputs[1], count);
    std::array<float, ufuncBlockSize> converted;
    if (scale == its90Scale) {
        arrays::ipts68FromIts90(T, std::span(converted).first(count));
        T = std::span(converted).first(count);
    }
    const double factor = readers::milliSiemensPerCentimetrePer(static_cast<readers::ConductivityUnit>(unit));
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
    default:
        arrays::conductivityRatio(first, T, P, results);
        break;
    }
    limitTo(P, input::pressure, results);
}

// A stack of profiles, (profiles, levels), float32 in C order.
using Profiles = py::array_t<float, py::array::c_style | py::array::forcecast>;
// True where the caller leaves a level out (a masked element), of the profiles' shape.
using Excluded = std::optional<py::array_t<bool, py::array::c_style | py::array::forcecast>>;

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

template <typename Array> void requireShape(const Array& array, const ProfileStack& stack, const char* name) {
    if (array.ndim() != 2 || static_cast<std::size_t>(array.shape(0)) != stack.profiles ||
        static_cast<std::size_t>(array.shape(1)) != stack.levels) {
        throw py::value_error(std::string(name) + " must have the profiles' shape");
    }
}

// The levels of one profile that enter its quantities, as nerlo-calc takes a cast's rows: a level the
// caller leaves out, one with an input that is NaN or outside the calculator's limits (T as given), and
// one whose pressure does not exceed that of the level kept above it are left out, and the quantities
// are computed over the others. T is kept on IPTS-68.
class ProfileLevels {
public:
    void gather(const Profiles& S, const Profiles& T, const Profiles& P, const Profiles* latitude,
                const Excluded& excluded, std::size_t profile, std::size_t levels, long scale) {
        rows_.clear();
        S_.clear();
        T_.clear();
        P_.clear();
        latitude_.clear();
        const std::size_t at = profile * levels;
        const float* s = S.data() + at;
        const float* t = T.data() + at;
        const float* p = P.data() + at;
        const float* lat = latitude != nullptr ? latitude->data() + at : nullptr;
        const bool* left = excluded ? excluded->data() + at : nullptr;
        for (std::size_t i = 0; i < levels; ++i) {
            const bool admitted = within(s[i], input::salinity) && within(t[i], input::temperature) &&
                                  within(p[i], input::pressure) &&
                                  (lat == nullptr || within(lat[i], input::latitude));
            if (!admitted || (left != nullptr && left[i]) || (!P_.empty() && !(p[i] > P_.back()))) {
                continue;
            }
            rows_.push_back(i);
            S_.push_back(s[i]);
            T_.push_back(scale == its90Scale ? static_cast<float>(ipts68FromIts90(t[i])) : t[i]);
            P_.push_back(p[i]);
            if (lat != nullptr) {
                latitude_.push_back(lat[i]);
            }
        }
    }

    arrays::Columns cast() const { return {S_, T_, P_}; }
    std::span<const float> latitude() const { return latitude_; }
    std::size_t size() const { return rows_.size(); }
    // The position in the profile of kept level k.
    std::size_t row(std::size_t k) const { return rows_[k]; }

private:
    std::vector<std::size_t> rows_;
    std::vector<float> S_, T_, P_, latitude_;
};

// Clamping comes before narrowing to 32 bits, where a large number could wrap round to a valid
// method: with a 64-bit long, 4294967297 would become 1, but is clamped to 100 instead.
MethodSettings methodsOf(long lapseRate, long soundSpeed) {
    MethodSettings methods;
    methods.lapseRateMethod = static_cast<std::int32_t>(std::clamp<long>(lapseRate, -1, 100));
    methods.soundSpeedMethod = static_cast<std::int32_t>(std::clamp<long>(soundSpeed, -1, 100));
    return methods;
}

// N² between neighbouring kept levels; the pair of levels a and b (b the next kept below a) is written at
// b - 1, where the pair of b and the level above it is, so that a level left out leaves its own pair
// NaN and the one below it spans the gap.
py::tuple castN2(const Profiles& S, const Profiles& T, const Profiles& P, const Profiles& latitude,
                 const Excluded& excluded, long lapseRate, long scale) {
    const ProfileStack stack = stackOf(S, T, P);
    requireShape(latitude, stack, "latitude");
    if (excluded) {
        requireShape(*excluded, stack, "the mask");
    }
    const std::size_t pairs = stack.levels == 0 ? 0 : stack.levels - 1;
    py::array_t<float> n2({stack.profiles, pairs});
    py::array_t<float> mid({stack.profiles, pairs});
    const MethodSettings methods = methodsOf(lapseRate, 0);
    float* n2Out = n2.mutable_data();
    float* midOut = mid.mutable_data();
    {
        py::gil_scoped_release computing;
        std::fill_n(n2Out, stack.profiles * pairs, notANumber);
        std::fill_n(midOut, stack.profiles * pairs, notANumber);
        ProfileLevels kept;
        std::vector<float> keptN2, keptMid;
        for (std::size_t k = 0; k < stack.profiles; ++k) {
            kept.gather(S, T, P, &latitude, excluded, k, stack.levels, scale);
            if (kept.size() < 2) {
                continue;
            }
            keptN2.resize(kept.size() - 1);
            keptMid.resize(kept.size() - 1);
            cast::bruntVaisalaFrequencySquared(kept.cast(), kept.latitude(), methods, keptN2, keptMid);
            for (std::size_t j = 1; j < kept.size(); ++j) {
                n2Out[k * pairs + kept.row(j) - 1] = keptN2[j - 1];
                midOut[k * pairs + kept.row(j) - 1] = keptMid[j - 1];
            }
        }
    }
    return py::make_tuple(n2, mid);
}

// A quantity at every kept level of each profile, NaN at the others: compute(kept, out) over the kept
// levels.
template <typename Compute>
py::array_t<float> atEveryLevel(const Profiles& S, const Profiles& T, const Profiles& P,
                                const Profiles* latitude, const Excluded& excluded, long scale,
                                Compute&& compute) {
    const ProfileStack stack = stackOf(S, T, P);
    if (latitude != nullptr) {
        requireShape(*latitude, stack, "latitude");
    }
    if (excluded) {
        requireShape(*excluded, stack, "the mask");
    }
    py::array_t<float> result({stack.profiles, stack.levels});
    float* out = result.mutable_data();
    {
        py::gil_scoped_release computing;
        std::fill_n(out, stack.profiles * stack.levels, notANumber);
        ProfileLevels kept;
        std::vector<float> values;
        for (std::size_t k = 0; k < stack.profiles; ++k) {
            kept.gather(S, T, P, latitude, excluded, k, stack.levels, scale);
            values.resize(kept.size());
            compute(kept, std::span<float>(values));
            for (std::size_t j = 0; j < kept.size(); ++j) {
                out[k * stack.levels + kept.row(j)] = values[j];
            }
        }
    }
    return result;
}

py::array_t<float> castGeopotentialAnomaly(const Profiles& S, const Profiles& T, const Profiles& P,
                                           const Excluded& excluded, std::optional<float> referencePressure,
                                           long scale) {
    return atEveryLevel(S, T, P, nullptr, excluded, scale,
                        [&](const ProfileLevels& kept, std::span<float> out) {
                            cast::geopotentialAnomaly(kept.cast(), referencePressure, out);
                        });
}

py::array_t<float> castMeanSoundSpeed(const Profiles& S, const Profiles& T, const Profiles& P,
                                      const Profiles& latitude, const Excluded& excluded, long soundSpeed,
                                      long scale) {
    const MethodSettings methods = methodsOf(0, soundSpeed);
    return atEveryLevel(S, T, P, &latitude, excluded, scale,
                        [&](const ProfileLevels& kept, std::span<float> out) {
                            cast::meanSoundSpeed(kept.cast(), kept.latitude(), methods, out);
                        });
}

} // namespace

std::vector<FunctionUfunc> castUfuncs() {
    static std::deque<CastUfunc> contexts;
    std::vector<FunctionUfunc> functions;
    const auto add = [&](CastQuantity quantity, std::string name, std::vector<std::string> inputs,
                         bool takesUnit, std::string doc) {
        const CastUfunc& context = contexts.emplace_back(CastUfunc{quantity, takesUnit});
        UfuncDefinition definition;
        definition.name = std::move(name);
        definition.inputs = std::move(inputs);
        if (takesUnit) {
            definition.options.emplace_back("conductivity_unit");
        }
        if (quantity == CastQuantity::soundAbsorption) {
            definition.options.emplace_back("method");
        }
        if (takesTemperatureScale(quantity) || quantity == CastQuantity::soundAbsorption) {
            definition.options.emplace_back("temperature_scale");
        }
        definition.kernel = &castKernel;
        definition.context = &context;
        definition.doc = std::move(doc);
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
    add(CastQuantity::soundAbsorption, "sound_absorption", {"S", "T", "P", "frequency", "latitude", "ph"},
        false,
        "Sound absorption, dB/km: operands S, T, P, frequency (kHz), latitude, pH, method (1 "
        "Francois-Garrison, "
        "2 Fisher-Simmons, 3 Ainslie-McColm), scale (0 IPTS-68, 1 ITS-90).");
    add(CastQuantity::depth, "depth", {"P", "latitude"}, false,
        "Depth, m, of a pressure: operands P, latitude.");
    add(CastQuantity::pressureFromDepth, "pressure_from_depth", {"z", "latitude"}, false,
        "Pressure, dbar, at a depth: operands z, latitude.");
    add(CastQuantity::ipts68FromIts90, "t68_from_t90", {"T90"}, false,
        "IPTS-68 temperature of an ITS-90 one: T68 = 1.00024 T90, rounded.");
    add(CastQuantity::its90FromIpts68, "t90_from_t68", {"T68"}, false,
        "ITS-90 temperature of an IPTS-68 one: T90 = T68 / 1.00024, rounded.");
    return functions;
}

void defineCastFunctions(py::module_& module) {
    // The conductivity units' names and spellings (any letter case) by operand number, from the schema.
    py::dict conductivityUnits;
    for (const readers::UnitEntry& unit : readers::unitTable) {
        if (!unit.conductivityUnit) {
            continue;
        }
        const auto number = static_cast<long>(*unit.conductivityUnit);
        conductivityUnits[py::str(std::string(unit.name))] = number;
        for (const std::string_view alias : unit.aliases) {
            if (!alias.empty()) {
                conductivityUnits[py::str(std::string(alias))] = number;
            }
        }
    }
    module.attr("conductivity_units") = conductivityUnits;
    py::list functions;
    for (const FunctionUfunc& function : castUfuncs()) {
        functions.append(py::make_tuple(function.name, py::tuple(py::cast(function.inputs)),
                                        py::tuple(py::cast(function.options)), function.ufunc));
    }
    // (name, float operands, integer operands, ufunc) of every element-wise function of a cast
    module.attr("cast_functions") = py::tuple(functions);
    // How far above the sea surface (dbar, m) the pressures and depths of a cast go, as in nerlo-calc's
    // tables.
    module.attr("above_surface_limit") = readers::aboveSurfaceLimit;
    // The quantities along (profiles, levels) stacks; excluded is None or True where a level is left out.
    module.def("cast_n2", &castN2, py::arg("S"), py::arg("T"), py::arg("P"), py::arg("latitude"),
               py::arg("excluded"), py::arg("lapse_rate"), py::arg("temperature_scale"));
    module.def("cast_geopotential_anomaly", &castGeopotentialAnomaly, py::arg("S"), py::arg("T"),
               py::arg("P"), py::arg("excluded"), py::arg("reference_pressure"),
               py::arg("temperature_scale"));
    module.def("cast_mean_sound_speed", &castMeanSoundSpeed, py::arg("S"), py::arg("T"), py::arg("P"),
               py::arg("latitude"), py::arg("excluded"), py::arg("sound_speed"),
               py::arg("temperature_scale"));
}

} // namespace nerlo::python
