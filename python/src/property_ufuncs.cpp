#include "property_ufuncs.hpp"

#include "array_evaluation.hpp"
#include "method_choices.hpp"
#include "property_dispatch.hpp"
#include "seawater_arrays.hpp"

#include <algorithm>
#include <deque>
#include <limits>

namespace py = pybind11;

namespace nerlo::python {

namespace {

constexpr long ipts68Scale = 0;
constexpr long its90Scale = 1;

// What a property's ufunc computes, and where its operands are.
struct PropertyUfunc {
    PropertyId property = 0;
    const MethodChoice* method = nullptr; // the choice the property reads, if any
    bool takesTemperature = false;
    bool givesTemperature = false;  // a result in °C, given back on the scale the caller chose
    bool referencePressure = false; // an input after S, T, P: the pressure the parcel is brought to
    bool potentialDensity = false;  // the density there rather than the temperature
    // Operand k of the ufunc for S, T and P, or -1 where the property does not take it.
    std::array<int, 3> inputSlot{-1, -1, -1};
    PropertyLimits limits;

    explicit PropertyUfunc(PropertyId id) : property(id), limits(id) {}
};

// Shared by every call, which may run without the interpreter lock, so it must only be read. It
// has to hold a whole block.
std::array<float, ufuncBlockSize> zeros{}; // the column of an input a property does not take

void computeOnScale(const PropertyUfunc& ufunc, MethodSettings& methods,
                    const std::array<const float*, 3>& state, const float* const* inputs, long scale,
                    std::size_t count, float* out);

void propertyKernel(const void* context, const float* const* inputs, const long* options, std::size_t count,
                    float* out) {
    const PropertyUfunc& ufunc = *static_cast<const PropertyUfunc*>(context);
    MethodSettings methods;
    std::size_t option = 0;
    if (ufunc.method != nullptr) {
        methods.*ufunc.method->field = static_cast<std::int32_t>(
            std::clamp<long>(options[option++], std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max()));
    }
    std::array<const float*, 3> state{};
    for (std::size_t k = 0; k < 3; ++k) {
        state[k] = ufunc.inputSlot[k] < 0 ? zeros.data() : inputs[ufunc.inputSlot[k]];
    }
    const long scale = ufunc.takesTemperature || ufunc.givesTemperature ? options[option++] : ipts68Scale;
    if (scale != ipts68Scale && scale != its90Scale) {
        std::fill_n(out, count, std::numeric_limits<float>::quiet_NaN());
        return;
    }
    computeOnScale(ufunc, methods, state, inputs, scale, count, out);
    if (ufunc.givesTemperature && scale == its90Scale) {
        const std::span<float> results(out, count);
        arrays::its90FromIpts68(results, results);
    }
}

// The property of IPTS-68 temperatures (T converted from ITS-90 where the scale says so), within the limits.
void computeOnScale(const PropertyUfunc& ufunc, MethodSettings& methods,
                    const std::array<const float*, 3>& state, const float* const* inputs, long scale,
                    std::size_t count, float* out) {
    // The limits apply to the temperatures as given, the formulas take them on IPTS-68.
    std::array<float, ufuncBlockSize> converted;
    auto onScale = [&](const arrays::Columns& given) {
        arrays::Columns columns = given;
        if (scale == its90Scale && ufunc.takesTemperature) {
            arrays::ipts68FromIts90(given.T, std::span(converted).first(given.T.size()));
            columns.T = std::span(converted).first(given.T.size());
        }
        return columns;
    };
    const PropertyId property = ufunc.property;
    if (!ufunc.referencePressure) {
        evaluateBlock(ufunc.limits, state[0], state[1], state[2], nullptr, count, out,
                      [&](const arrays::Columns& given, std::span<float> results) {
                          computePropertyArray(property, methods, onScale(given), results);
                      });
        return;
    }
    const float* reference = inputs[3];
    const bool atSurface = std::all_of(reference, reference + count, [](float p) { return p == 0.0f; });
    evaluateBlock(ufunc.limits, state[0], state[1], state[2], reference, count, out,
                  [&](const arrays::Columns& given, std::span<float> results) {
                      const arrays::Columns columns = onScale(given);
                      if (ufunc.potentialDensity) {
                          arrays::potentialDensity(columns, {reference, count}, methods, results);
                      } else if (atSurface) {
                          computePropertyArray(property, methods, columns,
                                               results); // the catalogue's own routine
                      } else {
                          arrays::potentialTemperatureAt(columns, {reference, count}, methods, results);
                      }
                  });
}

std::string functionName(std::string_view catalogueName) {
    std::string name(catalogueName);
    std::ranges::replace(name, '-', '_');
    return name;
}

// The first choice listing the property wins; nullptr means its ufunc gets no method operand.
const MethodChoice* methodChoiceOf(PropertyId property) {
    for (const MethodChoice& choice : methodChoices) {
        if (std::ranges::find(choice.properties, property) != choice.properties.end()) {
            return &choice;
        }
    }
    return nullptr;
}

} // namespace

std::vector<FunctionUfunc> propertyUfuncs() {
    static std::deque<PropertyUfunc> contexts; // the kernels' contexts, for as long as the module lives
    std::vector<FunctionUfunc> functions;
    auto add = [&](PropertyId property, std::string name, bool referencePressure, const MethodChoice* method,
                   bool potentialDensity) {
        PropertyUfunc& context = contexts.emplace_back(property);
        context.method = method;
        context.referencePressure = referencePressure;
        context.potentialDensity = potentialDensity;
        const PropertyInputs uses = propertyInputs(property);
        UfuncDefinition definition;
        definition.name = std::move(name);
        const std::array<std::pair<const char*, bool>, 3> stateInputs = {
            {{"S", uses.salinity}, {"T", uses.temperature}, {"P", uses.pressure}}};
        for (std::size_t k = 0; k < 3; ++k) {
            if (stateInputs[k].second) {
                context.inputSlot[k] = static_cast<int>(definition.inputs.size());
                definition.inputs.emplace_back(stateInputs[k].first);
            }
        }
        if (referencePressure) {
            definition.inputs.emplace_back("reference_pressure");
        }
        if (method != nullptr) {
            definition.options.push_back(functionName(method->name));
        }
        context.takesTemperature = uses.temperature;
        // A temperature (its unit °C) comes back on the scale of the call, so a property that takes no T
        // has the scale too.
        context.givesTemperature = !potentialDensity && propertyEntry(property).siUnit == "degC";
        if (uses.temperature || context.givesTemperature) {
            definition.options.emplace_back("temperature_scale");
        }
        definition.kernel = &propertyKernel;
        definition.context = &context;
        definition.doc = "The ufunc behind nerlo." + definition.name + ": operands " + [&] {
            std::string operands;
            for (const auto& list : {definition.inputs, definition.options}) {
                for (const std::string& operand : list) {
                    operands += (operands.empty() ? "" : ", ") + operand;
                }
            }
            return operands;
        }() + " (method and scale numbers as nerlo's keywords give them).";
        functions.push_back({potentialDensity ? -1 : property, definition.name, definition.inputs,
                             definition.options, makeUfunc(definition), makeUfunc(definition, true)});
    };
    for (PropertyId id = 0; id < propertyCount; ++id) {
        add(id, functionName(propertyEntry(id).shortName), id == property::potentialTemperature,
            methodChoiceOf(id), false);
    }
    add(property::potentialTemperature, "potential_density", true, &methodChoice("lapse-rate"), true);
    return functions;
}

} // namespace nerlo::python
