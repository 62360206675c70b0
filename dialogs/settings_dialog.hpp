// The method settings dialog (template PhConfig): one combo box per formula choice of MethodSettings.
// A choice taken from a list is stored at once; closing the dialog in any way keeps it.
#pragma once

#include "closing_dialog.hpp"
#include "method_choices.hpp"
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

// The options of a choice of method_choices.hpp in method order: option k is method k + 1. The table
// holds them in the combo boxes' sorted order, so a list position is the method number minus one.
template <std::size_t choice> consteval auto encodeMethodOptions() {
    std::array<MethodOptionText, methodChoices[choice].methods.size()> texts{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        texts[k] = fixedWidthText<methodOptionWidth>(methodChoices[choice].methods[k].option);
    }
    return texts;
}
template <std::size_t choice> inline constexpr auto methodOptionTexts = encodeMethodOptions<choice>();

// One formula choice of the dialog: its combo box, the MethodSettings field it sets, and the field's
// options.
struct MethodComboBox {
    int comboBoxId;
    std::int32_t MethodSettings::*method;
    std::span<const MethodOptionText> options;
};

template <std::size_t choice> constexpr MethodComboBox methodComboBox(int comboBoxId) {
    return {comboBoxId, methodChoices[choice].field, methodOptionTexts<choice>};
}

inline constexpr std::array<MethodComboBox, 4> methodComboBoxes = {{
    methodComboBox<methodChoiceIndex("equation-of-state")>(IDC_EOS_METHOD),
    methodComboBox<methodChoiceIndex("lapse-rate")>(IDC_LAPSE_RATE_METHOD),
    methodComboBox<methodChoiceIndex("sound-speed")>(IDC_SOUND_SPEED_METHOD),
    methodComboBox<methodChoiceIndex("max-density")>(IDC_MAX_DENSITY_METHOD),
}};
static_assert(methodComboBoxes.size() == methodChoices.size(), "a combo box for every choice");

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
