// The method settings dialog (template PhConfig): one combo box per formula choice of MethodSettings.
// A choice taken from a list is stored at once; closing the dialog in any way keeps it.
#pragma once

#include "closing_dialog.hpp"
#include "resource_ids.h"
#include "seawater.hpp"
#include "windows1251.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nerlo {

inline constexpr std::size_t methodOptionWidth = 25;
using MethodOptionText = std::array<char, methodOptionWidth>;

// Option texts in method order: option k is method k + 1. Each list is already in the combo boxes'
// sorted order, so a list position is the method number minus one.
inline constexpr std::array<MethodOptionText, 1> eosMethodOptions = {
    fixedWidthText<methodOptionWidth>("УС-80"),
};
inline constexpr std::array<MethodOptionText, 2> lapseRateMethodOptions = {
    fixedWidthText<methodOptionWidth>("Брайден"),
    fixedWidthText<methodOptionWidth>("УС-80"),
};
inline constexpr std::array<MethodOptionText, 4> soundSpeedMethodOptions = {
    fixedWidthText<methodOptionWidth>("Вильсон"),
    fixedWidthText<methodOptionWidth>("УС-80"),
    fixedWidthText<methodOptionWidth>("Чен-Миллеро"),
    fixedWidthText<methodOptionWidth>("Чен-Миллеро-Ли"),
};
inline constexpr std::array<MethodOptionText, 2> maxDensityMethodOptions = {
    fixedWidthText<methodOptionWidth>("Колдуэл"),
    fixedWidthText<methodOptionWidth>("УС-80"),
};

// One formula choice of the dialog: its combo box, the MethodSettings field it sets, and the field's
// options. (The words nerlo-calc and the Python package accept are in method_choices.hpp.)
struct MethodComboBox {
    int comboBoxId;
    std::int32_t MethodSettings::*method;
    std::span<const MethodOptionText> options;
};

inline constexpr std::array<MethodComboBox, 4> methodComboBoxes = {{
    {IDC_EOS_METHOD, &MethodSettings::eosMethod, eosMethodOptions},
    {IDC_LAPSE_RATE_METHOD, &MethodSettings::lapseRateMethod, lapseRateMethodOptions},
    {IDC_SOUND_SPEED_METHOD, &MethodSettings::soundSpeedMethod, soundSpeedMethodOptions},
    {IDC_MAX_DENSITY_METHOD, &MethodSettings::maxDensityMethod, maxDensityMethodOptions},
}};

class SettingsDialog final : public ClosingDialog {
public:
    SettingsDialog(WindowSystem& ws, MethodSettings& methods) : ClosingDialog(ws), methods_(methods) {}

private:
    void onInit(Window dialog) override;
    EventReply onCommand(const DialogEvent& event) override;
    void storeChoice(Window dialog, const MethodComboBox& choice);

    MethodSettings& methods_;
};

} // namespace nerlo
