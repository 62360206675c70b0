// The catalogue of the 26 sea-water properties: names, units and definitions as the dialogs show them,
// and the inputs each property's routine takes.
//
// Each text is a fixed-width Windows-1251 element: the text, one NUL, then blanks to the width. The
// dialogs hand an element to the window system as a NUL-terminated string. A property without a unit
// or definition holds a single blank, so its help field looks empty.
#pragma once

#include "windows1251.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace nerlo {

// Position of a property in the catalogue and in the properties dialog's list.
using PropertyId = std::int32_t;
inline constexpr PropertyId propertyCount = 26;

inline constexpr std::size_t propertyNameWidth = 25;
inline constexpr std::size_t propertyUnitWidth = 25;
inline constexpr std::size_t propertyDefinitionWidth = 255;

using PropertyName = std::array<char, propertyNameWidth>;
using PropertyUnit = std::array<char, propertyUnitWidth>;
using PropertyDefinition = std::array<char, propertyDefinitionWidth>;

constexpr bool isPropertyId(PropertyId id) {
    return id >= 0 && id < propertyCount;
}

// Names 18 and 19 spell "p=const" and "v=const" in Latin letters.
inline constexpr std::array<PropertyName, propertyCount> propertyNames = {
    fixedWidthText<propertyNameWidth>("Адиабат. градиент тем-ры"),
    fixedWidthText<propertyNameWidth>("Коэфф. адиаб. сжимаем."),
    fixedWidthText<propertyNameWidth>("Аном. удельного объема"),
    fixedWidthText<propertyNameWidth>("Коэфф. барической сжим."),
    fixedWidthText<propertyNameWidth>("Термохалин. производная"),
    fixedWidthText<propertyNameWidth>("Объем. модуль упругости"),
    fixedWidthText<propertyNameWidth>("Коэфф. молекул. вязкости"),
    fixedWidthText<propertyNameWidth>("Осмотическое давление"),
    fixedWidthText<propertyNameWidth>("Плотность морской соли"),
    fixedWidthText<propertyNameWidth>("Плотность чистой воды"),
    fixedWidthText<propertyNameWidth>("Плотность"),
    fixedWidthText<propertyNameWidth>("Поверхностое натяжение"),
    fixedWidthText<propertyNameWidth>("Потенциальная тем-ра"),
    fixedWidthText<propertyNameWidth>("Скорость звука"),
    fixedWidthText<propertyNameWidth>("Коэфф. соленост. сжатия"),
    fixedWidthText<propertyNameWidth>("Температура замерзания"),
    fixedWidthText<propertyNameWidth>("Тем-ра наиб. плотности"),
    fixedWidthText<propertyNameWidth>("Коэфф. термич. расшир."),
    fixedWidthText<propertyNameWidth>("Теплоемкость, p=const"),
    fixedWidthText<propertyNameWidth>("Теплоемкость, v=const"),
    fixedWidthText<propertyNameWidth>("Удельная энтальпия"),
    fixedWidthText<propertyNameWidth>("Удельная энтропия"),
    fixedWidthText<propertyNameWidth>("Уд. объем морской соли"),
    fixedWidthText<propertyNameWidth>("Уд. объем чистой воды"),
    fixedWidthText<propertyNameWidth>("Удельный объем"),
    fixedWidthText<propertyNameWidth>("Условный уд. объем"),
};

// After the degree sign, units 0 and 4 carry the Latin capital C, units 12 and 15 to 19 the Cyrillic
// capital Es; both are kept as they have always been shown.
inline constexpr std::array<PropertyUnit, propertyCount> propertyUnits = {
    fixedWidthText<propertyUnitWidth>("°C/дцб"), // Latin C
    fixedWidthText<propertyUnitWidth>("1/дцб"),      fixedWidthText<propertyUnitWidth>("м^3/кг"),
    fixedWidthText<propertyUnitWidth>("1/дцб"),
    fixedWidthText<propertyUnitWidth>("епс/°C"), // Latin C
    fixedWidthText<propertyUnitWidth>("дцб"),        fixedWidthText<propertyUnitWidth>("н*с/м^-2"),
    fixedWidthText<propertyUnitWidth>("бар"),        fixedWidthText<propertyUnitWidth>("кг/м^3"),
    fixedWidthText<propertyUnitWidth>("кг/м^3"),     fixedWidthText<propertyUnitWidth>("кг/м^3"),
    fixedWidthText<propertyUnitWidth>(" "),
    fixedWidthText<propertyUnitWidth>("°С"), // Cyrillic Es
    fixedWidthText<propertyUnitWidth>("м/с"),        fixedWidthText<propertyUnitWidth>("1/епс"),
    fixedWidthText<propertyUnitWidth>("°С"),         // Cyrillic Es
    fixedWidthText<propertyUnitWidth>("°С"),         // Cyrillic Es
    fixedWidthText<propertyUnitWidth>("1/°С"),       // Cyrillic Es
    fixedWidthText<propertyUnitWidth>("Дж/(кг*°С)"), // Cyrillic Es
    fixedWidthText<propertyUnitWidth>("Дж/(кг*°С)"), // Cyrillic Es
    fixedWidthText<propertyUnitWidth>(" "),          fixedWidthText<propertyUnitWidth>(" "),
    fixedWidthText<propertyUnitWidth>("м^3/кг"),     fixedWidthText<propertyUnitWidth>("м^3/кг"),
    fixedWidthText<propertyUnitWidth>("м^3/кг"),     fixedWidthText<propertyUnitWidth>("безразм."),
};

// Definition 1 has two blanks between "объема" and "морской"; definition 4 writes S and T in Latin.
inline constexpr std::array<PropertyDefinition, propertyCount> propertyDefinitions = {
    fixedWidthText<propertyDefinitionWidth>(
        "Изменение температуры воды при адиабатическом изменении давления на единицу"),
    fixedWidthText<propertyDefinitionWidth>(
        "Величина характеризующая относительное изменение объема  морской воды при адиабатическом "
        "изменении ее давления на единицу"),
    fixedWidthText<propertyDefinitionWidth>(
        "Разность между реальной величиной удельного объема и удельным объемом стандартного океана"),
    fixedWidthText<propertyDefinitionWidth>(
        "Величина характеризующая относительное изменение объема морской воды при изотермоизохалинном "
        "изменении ее давления на единицу"),
    fixedWidthText<propertyDefinitionWidth>(
        "Величина характеризующая отношение термического расширения к соленостному сжатию. Она равна "
        "котангенсу угла наклона изопикны (изостеры) в точке с координатами S,T к оси абцисс на S,T - "
        "диаграмме"),
    fixedWidthText<propertyDefinitionWidth>(
        "Величина обратная коэффициенту барической сжимаемости. Она характеризует давление "
        "(напряжение), которое возникает при относительном изменении объема (деформации) морской воды на "
        "единицу"),
    fixedWidthText<propertyDefinitionWidth>(
        "Коэффициент динамической вязкости численно равен напряжению трения "
        "при градиенте скорости, равном единице"),
    fixedWidthText<propertyDefinitionWidth>(
        "Осмотическое давление - это разность давлений, при котором наступает равновесие химических "
        "потенциалов чистой воды по обе стороны полупроницаемой мембраны"),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(
        "Плотностью морской воды называется отношение массы воды к ее объему "
        "при условии ее однородности по объему"),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(
        "Скорость звука - эта скорость распространения звуковых продольных "
        "упругих колебаний в морской воде"),
    fixedWidthText<propertyDefinitionWidth>(
        "Коэффициентом соленостного сжатия называется величина, характеризующая относительное изменение "
        "объема морской воды при изобаро-изотермическом увеличении ее солености на единицу"),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(
        "Коэффициентом термического расширения называется величина, характеризующая относительное "
        "изменение объема морской воды при изобаро-изохалинном увеличении ее температуры на градус"),
    fixedWidthText<propertyDefinitionWidth>(
        "Удельная теплоемкость при постоянном давлении - это количество теплоты, необходимое для "
        "нагревания единицы массы морской воды на один градус при постоянном давлении"),
    fixedWidthText<propertyDefinitionWidth>(
        "Удельная теплоемкость при постоянном объеме - это количество теплоты, необходимое для нагревания "
        "единицы массы морской воды на один градус при постоянном объеме"),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>(" "),
    fixedWidthText<propertyDefinitionWidth>("Удельный объем - эта величина обратная плотности"),
    fixedWidthText<propertyDefinitionWidth>(" "),
};

// The SeaState values a property's routine takes; the properties dialog enables exactly these fields.
struct PropertyInputs {
    bool pressure;
    bool temperature;
    bool salinity;
};

inline constexpr std::array<PropertyInputs, propertyCount> propertyInputTable = [] {
    std::array<PropertyInputs, propertyCount> table{};
    table.fill({true, true, true});
    for (const PropertyId temperatureAndSalinityOnly : {11, 20, 21}) { // surface tension, enthalpy, entropy
        table[temperatureAndSalinityOnly] = {false, true, true};
    }
    for (const PropertyId pressureAndSalinityOnly : {15, 16}) { // freezing point, maximum density
        table[pressureAndSalinityOnly] = {true, false, true};
    }
    return table;
}();

// The inputs of a catalogue entry; id must satisfy isPropertyId.
constexpr PropertyInputs propertyInputs(PropertyId id) {
    return propertyInputTable[static_cast<std::size_t>(id)];
}

} // namespace nerlo
