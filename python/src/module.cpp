// nerlo._nerlo: the catalogue and the ufuncs of the Python package; __init__.py turns the keywords
// of its functions into the ufuncs' operands.
#include "array_evaluation.hpp"
#include "cast_functions.hpp"
#include "cast_processing_functions.hpp"
#include "cnv_file.hpp"
#include "property_ufuncs.hpp"
#include "ufunc_machinery.hpp"

#include "input_fields.hpp"
#include "method_choices.hpp"
#include "method_domain.hpp"
#include "property_dispatch.hpp"
#include "result_format.hpp"
#include "svp_writer.hpp"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace nerlo::python {

namespace {

// A catalogue text as Python shows it: empty where the dialogs show a single blank.
std::string visibleText(std::string_view text) {
    return text == " " ? std::string{} : std::string(text);
}

// The catalogue as (id, short name, Russian name, unit, definition, inputs in S, T, P order).
py::list catalogue() {
    py::list entries;
    for (PropertyId id = 0; id < propertyCount; ++id) {
        const PropertyEntry& entry = propertyEntry(id);
        std::string inputs;
        for (const auto& [letter, use] :
             {std::pair{"S", &PropertyInputs::salinity}, std::pair{"T", &PropertyInputs::temperature},
              std::pair{"P", &PropertyInputs::pressure}}) {
            if (entry.inputs.*use) {
                inputs += letter;
            }
        }
        entries.append(py::make_tuple(id, std::string(entry.shortName), visibleText(entry.name),
                                      visibleText(entry.unit), visibleText(entry.definition), inputs));
    }
    return entries;
}

// [(short name, English name, ASCII unit)] of the catalogue's English column, in list order.
py::list englishCatalogue() {
    py::list entries;
    for (const PropertyEntry& entry : propertyTable) {
        entries.append(py::make_tuple(std::string(entry.shortName), std::string(entry.englishName),
                                      std::string(entry.siUnit)));
    }
    return entries;
}

// {"P": (lower, upper), "T": ..., "S": ...}: the inclusive limits of the inputs, by letter.
py::dict fieldLimits() {
    py::dict limits;
    for (const InputEntry& entry : inputTable) {
        limits[py::str(std::string(entry.letter))] = py::make_tuple(entry.lower, entry.upper);
    }
    return limits;
}

// [(letter, English name, unit, lower, upper)] of the inputs, in the catalogue's order.
py::list inputList() {
    py::list inputs;
    for (const InputEntry& entry : inputTable) {
        inputs.append(py::make_tuple(std::string(entry.letter), std::string(entry.name),
                                     std::string(entry.unit), entry.lower, entry.upper));
    }
    return inputs;
}

// [(keyword, [(word, number, English name, reference)...], [property ids], default word)] of the method
// choices offered; the keyword is the choice's name with "_" for "-".
py::list methodTable() {
    py::list table;
    for (const MethodChoice& choice : methodChoices) {
        if (!choice.offered()) {
            continue;
        }
        std::string keyword(choice.name);
        std::ranges::replace(keyword, '-', '_');
        py::list words;
        for (std::size_t k = 0; k < choice.methods.size(); ++k) {
            const Method& method = choice.methods[k];
            words.append(py::make_tuple(std::string(method.word), static_cast<int>(k + 1),
                                        std::string(method.englishName), std::string(method.reference)));
        }
        const std::vector<PropertyId> properties(choice.properties.begin(), choice.properties.end());
        table.append(py::make_tuple(keyword, words, properties,
                                    std::string(choice.method(choice.defaultMethod()).word)));
    }
    return table;
}

// {(keyword, method number): (T min, T max, S min, S max, P min, P max, what it says)} of the methods
// with a known domain, with T in IPTS-68 and P in dbar.
py::dict methodDomains() {
    py::dict domains;
    for (const MethodChoice& choice : methodChoices) {
        std::string keyword(choice.name);
        std::ranges::replace(keyword, '-', '_');
        for (std::size_t k = 0; k < choice.methods.size(); ++k) {
            const Method& method = choice.methods[k];
            if (!method.domain.known()) {
                continue;
            }
            const MethodDomain& d = method.domain;
            domains[py::make_tuple(keyword, static_cast<int>(k + 1))] =
                py::make_tuple(d.temperatureMin, d.temperatureMax, d.salinityMin, d.salinityMax,
                               d.pressureMin, d.pressureMax, domainText(choice, method));
        }
    }
    return domains;
}

// The bytes of a sound-velocity profile file (readers/svp_writer): the levels as float64 arrays (the
// optional ones empty), the time as (year, month, day, hour, minute, second) or None.
py::bytes svpBytes(const std::string& format, const std::vector<double>& depth,
                   const std::vector<double>& speed, const std::vector<double>& temperature,
                   const std::vector<double>& salinity, const std::vector<double>& pressure,
                   const std::optional<std::array<int, 6>>& time, std::optional<double> latitude,
                   std::optional<double> longitude, const std::string& source, const std::string& fileName,
                   bool carisFileHeader, double frequency, float pH) {
    const std::optional<readers::SvpFormat> named = readers::svpFormatNamed(format);
    if (!named) {
        throw py::value_error("no such profile format: " + format);
    }
    readers::SoundVelocityProfile profile{depth,        speed,    temperature, salinity, pressure,
                                          std::nullopt, latitude, longitude,   source};
    if (time) {
        const auto& t = *time;
        profile.time = readers::SvpTime{t[0], t[1], t[2], t[3], t[4], t[5]};
    }
    readers::SvpOptions options;
    options.fileName = fileName;
    options.carisFileHeader = carisFileHeader;
    options.frequency = frequency;
    options.pH = pH;
    try {
        return py::bytes(readers::writeSvp(profile, *named, options));
    } catch (const std::invalid_argument& problem) {
        throw py::value_error(problem.what());
    }
}

// [(name, extension, description)] of the profile formats.
py::list svpFormats() {
    py::list formats;
    for (const readers::SvpFormatName& entry : readers::svpFormatNames) {
        formats.append(py::make_tuple(std::string(entry.name), std::string(entry.extension),
                                      std::string(entry.description)));
    }
    return formats;
}

MethodSettings methodSettingsFrom(std::int32_t lapseRate, std::int32_t soundSpeed, std::int32_t maxDensity) {
    MethodSettings methods;
    methods.lapseRateMethod = lapseRate;
    methods.soundSpeedMethod = soundSpeed;
    methods.maxDensityMethod = maxDensity;
    return methods;
}

PropertyId checkedProperty(int property) {
    if (!isPropertyId(property)) {
        throw py::value_error("property id " + std::to_string(property) + " is not 0 to " +
                              std::to_string(propertyCount - 1));
    }
    return property;
}

// The arrays as the evaluation takes them, after checking what __init__.py promises: float32, aligned,
// all of the output's shape.
BroadcastInputs broadcastInputs(const std::array<py::array, 3>& arrays, const py::array& out) {
    BroadcastInputs inputs;
    inputs.shape.assign(out.shape(), out.shape() + out.ndim());
    for (std::size_t k = 0; k < 3; ++k) {
        const py::array& array = arrays[k];
        if (!py::isinstance<py::array_t<float>>(array)) {
            throw py::type_error("inputs must be float32 arrays");
        }
        if (!(array.flags() & py::detail::npy_api::NPY_ARRAY_ALIGNED_)) {
            throw py::value_error("inputs must be aligned");
        }
        if (array.ndim() != out.ndim() || !std::equal(out.shape(), out.shape() + out.ndim(), array.shape())) {
            throw py::value_error("inputs must have the shape of the output");
        }
        inputs.operands[k].data = static_cast<const std::byte*>(array.data());
        inputs.operands[k].strides.assign(array.strides(), array.strides() + array.ndim());
    }
    return inputs;
}

template <typename Element> Element* checkedOutput(py::array& out) {
    if (!py::isinstance<py::array_t<Element>>(out) || !(out.flags() & py::array::c_style) ||
        !out.writeable()) {
        throw py::type_error("the output must be a writeable C-contiguous array of the result type");
    }
    return static_cast<Element*>(out.mutable_data());
}

void inLimits(int property, py::array S, py::array T, py::array P, py::array out) {
    const PropertyId id = checkedProperty(property);
    const BroadcastInputs inputs = broadcastInputs({S, T, P}, out);
    bool* results = checkedOutput<bool>(out);
    py::gil_scoped_release computing;
    evaluateFieldLimits(id, inputs, results);
}

// One value straight from the dialog's dispatch, with no limits applied: the reference of the tests.
float computeOne(int property, float S, float T, float P, std::int32_t lapseRate, std::int32_t soundSpeed,
                 std::int32_t maxDensity) {
    MethodSettings methods = methodSettingsFrom(lapseRate, soundSpeed, maxDensity);
    return computeProperty(checkedProperty(property), SeaState{S, T, P}, methods);
}

// The library's own loop over contiguous arrays, one computeProperty call per element: the yardstick
// of the benchmark.
void computeByScalarLoop(int property, py::array_t<float, py::array::c_style> S,
                         py::array_t<float, py::array::c_style> T, py::array_t<float, py::array::c_style> P,
                         py::array_t<float, py::array::c_style> out, std::int32_t lapseRate,
                         std::int32_t soundSpeed, std::int32_t maxDensity) {
    const PropertyId id = checkedProperty(property);
    const py::ssize_t count = out.size();
    if (S.size() != count || T.size() != count || P.size() != count) {
        throw py::value_error("arrays of one size are needed");
    }
    const float* s = S.data();
    const float* t = T.data();
    const float* p = P.data();
    float* results = out.mutable_data();
    MethodSettings methods = methodSettingsFrom(lapseRate, soundSpeed, maxDensity);
    py::gil_scoped_release computing;
    for (py::ssize_t i = 0; i < count; ++i) {
        results[i] = computeProperty(id, SeaState{s[i], t[i], p[i]}, methods);
    }
}

} // namespace

} // namespace nerlo::python

PYBIND11_MODULE(_nerlo, module) {
    using namespace nerlo::python;
    importNumpy();
    py::list functions;
    for (const FunctionUfunc& function : propertyUfuncs()) {
        const py::object property =
            function.property < 0 ? py::object(py::none()) : py::int_(function.property);
        functions.append(py::make_tuple(property, function.name, py::tuple(py::cast(function.inputs)),
                                        py::tuple(py::cast(function.options)), function.ufunc,
                                        function.maskedUfunc));
    }
    // (property id or None, name, float operands, integer operands, ufunc, masked ufunc) of every function
    module.attr("functions") = py::tuple(functions);
    defineCastFunctions(module);
    module.attr("temperature_scales") = py::dict(py::arg("ipts68") = 0, py::arg("its90") = 1);
    module.doc() = "The compiled part of nerlo: use the functions of the nerlo package.";
    module.attr("version") = NERLO_VERSION;
    module.def("catalogue", &catalogue);
    addCnvReader(module);
    addCastProcessing(module);
    module.def("english_catalogue", &englishCatalogue);
    module.def("field_limits", &fieldLimits);
    module.def("input_table", &inputList);
    module.def("method_table", &methodTable);
    module.def("method_domains", &methodDomains);
    module.def("svp_bytes", &svpBytes);
    module.def("svp_formats", &svpFormats);
    module.attr("svp_point_limit") = nerlo::readers::svpPointLimit;
    module.def("result_text", &nerlo::formatResult, py::arg("value"));
    module.def("vector_instruction_set", [] { return std::string(nerlo::arrays::vectorInstructionSet()); });
    module.def("in_limits", &inLimits, py::arg("property"), py::arg("S").noconvert(),
               py::arg("T").noconvert(), py::arg("P").noconvert(), py::arg("out").noconvert());
    module.def("compute_one", &computeOne, py::arg("property"), py::arg("S"), py::arg("T"), py::arg("P"),
               py::arg("lapse_rate"), py::arg("sound_speed"), py::arg("max_density"));
    module.def("compute_by_scalar_loop", &computeByScalarLoop, py::arg("property"), py::arg("S").noconvert(),
               py::arg("T").noconvert(), py::arg("P").noconvert(), py::arg("out").noconvert(),
               py::arg("lapse_rate"), py::arg("sound_speed"), py::arg("max_density"));
}
