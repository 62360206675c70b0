#include "cast_columns.hpp"

#include "ascii_text.hpp"

#include <algorithm>

namespace nerlo::readers {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A header naming the input by the catalogue's letter or name.
bool namesInput(std::string_view header, CastInput input) {
    const InputEntry& entry = castInputEntry(index(input));
    return equalIgnoringAsciiCase(header, entry.letter) || equalIgnoringAsciiCase(header, entry.name);
}

ColumnMeaning meaningOf(CastInput input) {
    return {input, std::nullopt, std::nullopt, 0, false};
}

} // namespace

std::optional<CastQuantity> findCastQuantity(std::string_view name) {
    for (const CastQuantityName& entry : castQuantityNames) {
        if (equalIgnoringAsciiCase(name, entry.name)) {
            return entry.quantity;
        }
    }
    return std::nullopt;
}

std::string_view castQuantityName(CastQuantity quantity) {
    return castQuantityNames[static_cast<std::size_t>(quantity)].name;
}

std::optional<ConductivityUnit> conductivityUnitNamed(std::string_view word) {
    if (equalIgnoringAsciiCase(word, "mS/cm")) {
        return ConductivityUnit::MilliSiemensPerCentimetre;
    }
    if (equalIgnoringAsciiCase(word, "S/m")) {
        return ConductivityUnit::SiemensPerMetre;
    }
    if (equalIgnoringAsciiCase(word, "uS/cm") || equalIgnoringAsciiCase(word, "\u00B5S/cm")) {
        return ConductivityUnit::MicroSiemensPerCentimetre;
    }
    return std::nullopt;
}

std::string_view conductivityUnitText(ConductivityUnit unit) {
    switch (unit) {
    case ConductivityUnit::MilliSiemensPerCentimetre:
        return "mS/cm";
    case ConductivityUnit::SiemensPerMetre:
        return "S/m";
    case ConductivityUnit::MicroSiemensPerCentimetre:
        return "uS/cm";
    }
    return {};
}

double milliSiemensPerCentimetrePer(ConductivityUnit unit) {
    switch (unit) {
    case ConductivityUnit::MilliSiemensPerCentimetre:
        return 1;
    case ConductivityUnit::SiemensPerMetre:
        return 10;
    case ConductivityUnit::MicroSiemensPerCentimetre:
        return 1e-3;
    }
    return 1;
}

std::optional<ColumnMeaning> tableColumnMeaning(std::string_view header) {
    header = trimmed(header);
    if (namesInput(header, CastInput::Pressure)) {
        return meaningOf(CastInput::Pressure);
    }
    if (namesInput(header, CastInput::Temperature)) {
        return meaningOf(CastInput::Temperature);
    }
    if (namesInput(header, CastInput::Salinity)) {
        return meaningOf(CastInput::Salinity);
    }
    if (namesInput(header, CastInput::Depth)) {
        return meaningOf(CastInput::Depth);
    }
    if (namesInput(header, CastInput::Latitude)) {
        return meaningOf(CastInput::Latitude);
    }
    // The conductivity, with its unit in brackets: "C [mS/cm]", "cond[S/m]".
    std::string_view name = header;
    std::optional<std::string_view> unitWord;
    if (!header.empty() && header.back() == ']') {
        const auto open = header.rfind('[');
        if (open != std::string_view::npos) {
            name = trimmed(header.substr(0, open));
            unitWord = trimmed(header.substr(open + 1, header.size() - open - 2));
        }
    }
    if (!namesInput(name, CastInput::Conductivity) && !equalIgnoringAsciiCase(name, "cond")) {
        return std::nullopt;
    }
    ColumnMeaning meaning = meaningOf(CastInput::Conductivity);
    if (unitWord) {
        meaning.unit = conductivityUnitNamed(*unitWord);
        meaning.unknownUnit = !meaning.unit;
    }
    return meaning;
}

std::optional<ColumnMeaning> cnvColumnMeaning(std::string_view code) {
    if (code == "prDM" || code == "prdM" || code == "prSM" || code == "prM") {
        return meaningOf(CastInput::Pressure);
    }
    if (code == "depSM") {
        return meaningOf(CastInput::Depth);
    }
    if (code == "latitude" || code == "lat") {
        return meaningOf(CastInput::Latitude);
    }
    // t090C, t190C (ITS-90) and t068C, t168C (IPTS-68): sensor, scale, unit.
    if (code.size() == 5 && code[0] == 't' && (code[1] == '0' || code[1] == '1') && code[4] == 'C' &&
        (code.substr(2, 2) == "90" || code.substr(2, 2) == "68")) {
        ColumnMeaning meaning = meaningOf(CastInput::Temperature);
        meaning.scale = code.substr(2, 2) == "90" ? TemperatureScale::Its90 : TemperatureScale::Ipts68;
        meaning.sensor = code[1] - '0';
        return meaning;
    }
    // c0S/m, c1mS/cm, c0uS/cm
    if (code.size() >= 4 && code[0] == 'c' && (code[1] == '0' || code[1] == '1')) {
        if (const auto unit = conductivityUnitNamed(code.substr(2))) {
            ColumnMeaning meaning = meaningOf(CastInput::Conductivity);
            meaning.unit = unit;
            meaning.sensor = code[1] - '0';
            return meaning;
        }
    }
    if (code == "sal00" || code == "sal11") {
        ColumnMeaning meaning = meaningOf(CastInput::Salinity);
        meaning.sensor = code == "sal00" ? 0 : 1;
        return meaning;
    }
    return std::nullopt;
}

} // namespace nerlo::readers
