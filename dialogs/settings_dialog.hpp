// The method settings dialog (template PhConfig): one combo box per formula choice of MethodSettings.
// A choice taken from a list is stored at once; closing the dialog in any way keeps it.
#pragma once

#include "closing_dialog.hpp"
#include "method_choices.hpp"
#include "resource_ids.h"
#include "russian_order.hpp"
#include "seawater.hpp"
#include "windows1251.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nerlo {

inline constexpr std::size_t methodOptionWidth = 25;
using MethodOptionText = std::array<char, methodOptionWidth>;

// The option texts of a table of methods in method order: text k is method k + 1's.
template <std::size_t count> consteval auto encodeMethodOptions(std::span<const Method> methods) {
    std::array<MethodOptionText, count> texts{};
    for (std::size_t k = 0; k < count; ++k) {
        texts[k] = fixedWidthText<methodOptionWidth>(methods[k].option);
    }
    return texts;
}

consteval std::size_t dialogMethodCount(std::span<const Method> methods) {
    std::size_t count = 0;
    for (const Method& method : methods) {
        count += method.inDialog == InDialog::Yes ? 1 : 0;
    }
    return count;
}

// The numbers of the methods the dialog lists, in the order of the list: a sorted combo box places each
// option by its text (russianListOrder), so list position p holds method listed[p], whatever its number.
template <std::size_t count> consteval auto listMethods(std::span<const Method> methods) {
    std::array<std::int32_t, count> listed{};
    std::size_t filled = 0;
    for (std::size_t k = 0; k < methods.size(); ++k) {
        if (methods[k].inDialog == InDialog::No) {
            continue;
        }
        std::size_t place = filled++;
        for (; place > 0 && russianListOrder(methods[k].option,
                                             methods[static_cast<std::size_t>(listed[place - 1] - 1)].option);
             --place) {
            listed[place] = listed[place - 1];
        }
        listed[place] = static_cast<std::int32_t>(k + 1);
    }
    return listed;
}

template <std::size_t choice>
inline constexpr auto methodOptionTexts =
    encodeMethodOptions<methodChoices[choice].methods.size()>(methodChoices[choice].methods);
template <std::size_t choice>
inline constexpr auto listedMethods =
    listMethods<dialogMethodCount(methodChoices[choice].methods)>(methodChoices[choice].methods);

// One formula choice of the dialog: its combo box, the MethodSettings field it sets, every method's
// option text (in method order) and the methods of its list (in list order).
struct MethodComboBox {
    int comboBoxId;
    std::int32_t MethodSettings::*method;
    std::span<const MethodOptionText> options;
    std::span<const std::int32_t> listed;
};

template <std::size_t choice> constexpr MethodComboBox methodComboBox(int comboBoxId) {
    return {comboBoxId, methodChoices[choice].field, methodOptionTexts<choice>, listedMethods<choice>};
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
    // comboBoxes: the dialog's four, or others in their place for a test.
    SettingsDialog(WindowSystem& ws, MethodSettings& methods,
                   std::span<const MethodComboBox> comboBoxes = methodComboBoxes)
        : ClosingDialog(ws), methods_(methods), comboBoxes_(comboBoxes) {}

private:
    void onInit(Window dialog) override;
    EventReply onCommand(const DialogEvent& event) override;
    void storeChoice(Window dialog, const MethodComboBox& choice);

    MethodSettings& methods_;
    std::span<const MethodComboBox> comboBoxes_;
};

} // namespace nerlo
