/*
 * Pins the dialog templates, the rules worked out from them and the decoded form that builds on
 * both. Real templates are looked up by name, and small helpers find their controls by id, so most
 * expectations do not depend on a control's position. The rules for labels, for the Enter key and
 * for the help key are checked first against written-out answers. The decoded dialogs are then
 * compared with what the same rule functions return, so those later tests mean something only
 * while the earlier ones hold. The last test needs no template and turns dialog units into pixels.
 */
#include "dialog_templates.hpp"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace nerlo::templates {
namespace {

// Looks a template up for a test that needs it to exist. The name must be a real one, because the
// result is a reference; a lookup that is expected to fail calls findDialogTemplate itself and
// compares with nullptr.
const DialogTemplate& dialogNamed(std::string_view name) {
    const DialogTemplate* dialog = findDialogTemplate(name);
    EXPECT_NE(dialog, nullptr) << name;
    return *dialog;
}

// Turns a control id into its position in the template, which is what enterButtonAfter takes. A
// missing id is recorded as a failure, and the 0 returned then merely lets the calling test run
// on.
std::size_t indexOf(const DialogTemplate& dialog, int controlId) {
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        if (dialog.controls[index].id == controlId) {
            return index;
        }
    }
    ADD_FAILURE() << "no control " << controlId << " in " << dialog.name;
    return 0;
}

// The characters of a UTF-8 text: its bytes but the continuation bytes. Windows-1251 has one byte each.
std::size_t characters(std::string_view utf8) {
    // The letter Ф is stored as 0xD0 0xA4: 0xD0 & 0xC0 is 0xC0 and counts, 0xA4 & 0xC0 is 0x80 and
    // does not, so the letter counts once. The mask also drops the sign extension of a signed
    // char.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

TEST(DialogTemplates, EveryTemplateIsFoundByItsNameWithItsTextsInBothEncodings) {
    for (const std::string_view name : {"AboutNerlo", "PhWater", "PhConfig", "PhHelp"}) {
        const DialogTemplate& dialog = dialogNamed(name);
        EXPECT_EQ(dialog.name, name);
        EXPECT_FALSE(dialog.controls.empty());
    }
    EXPECT_EQ(findDialogTemplate("PhMissing"), nullptr);
    const DialogTemplate& properties = dialogNamed("PhWater");
    EXPECT_STREQ(properties.captionUtf8, "Физические свойства морской воды");
    // strlen counts bytes, so equal numbers mean one byte for each character. This caption has 32
    // characters, but takes 61 bytes in UTF-8 because its 29 Cyrillic letters need two each.
    EXPECT_EQ(std::strlen(properties.caption), characters(properties.captionUtf8));
    // The cast matters where char is signed: there the byte reads as -44 and would not equal the
    // int 0xD4, which is 212.
    EXPECT_EQ(static_cast<unsigned char>(properties.caption[0]), 0xD4); // Ф
    EXPECT_STREQ(properties.controls[indexOf(properties, IDC_EXECUTE)].textUtf8, "Выполнить");
    EXPECT_STREQ(textsUtf8::initialisationErrorCaption, "Ошибка");
    EXPECT_EQ(std::strlen(texts::statusBarText), characters(textsUtf8::statusBarText));
}

// The menu is one flat list in which begin and end entries bracket the contents of a popup.
// Walking it with a counter is enough to check the nesting, without building a tree.
TEST(DialogTemplates, TheMenuNestsItsPopupsAndGivesEachItemItsCommand) {
    int depth = 0;
    int items = 0;
    for (const MenuEntry& entry : nerloMenu()) {
        switch (entry.kind) {
        case MenuEntry::Kind::PopupBegin:
            ++depth;
            EXPECT_NE(entry.textUtf8, nullptr);
            break;
        case MenuEntry::Kind::PopupEnd:
            --depth;
            // Checked at each end entry and not just after the loop: an end ahead of its begin
            // takes depth to -1 and back to 0, which the final check alone would accept.
            EXPECT_GE(depth, 0);
            break;
        case MenuEntry::Kind::Item:
            ++items;
            EXPECT_NE(entry.command, 0) << entry.textUtf8;
            EXPECT_EQ(std::strlen(entry.text), characters(entry.textUtf8)) << entry.textUtf8;
            break;
        }
    }
    EXPECT_EQ(depth, 0);
    // A fixed count, so adding or removing a menu item means changing this number too. Popups are
    // not counted.
    EXPECT_EQ(items, 14);
}

// One control and the label expected for it, where nullopt means that labelFor must find none. A
// Label tells where the text comes from and the id of the control that holds it, or 0 for the
// caption, which belongs to the dialog itself.
struct LabelCase {
    std::string_view dialog;
    int control;
    std::optional<Label> label;
};

class LabelRule : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelRule, NamesEachInputAfterItsStaticTextGroupBoxOrCaption) {
    const LabelCase& testCase = GetParam();
    // The whole optional is compared, so the right id with the wrong source fails just as a
    // missing label does.
    EXPECT_EQ(labelFor(dialogNamed(testCase.dialog), testCase.control), testCase.label);
}

using Source = Label::Source;
// The rows show the order of preference. A static text wins even where a group box surrounds the
// field as well, a group box comes next, and the dialog's caption is the last resort.
INSTANTIATE_TEST_SUITE_P(
    RealTemplates, LabelRule,
    testing::Values(
        // Static texts on the same row, left of the fields (each field lies inside the input group too).
        LabelCase{"PhWater", IDC_PRESSURE, Label{Source::StaticText, IDC_PRESSURE_LABEL}},
        LabelCase{"PhWater", IDC_TEMPERATURE, Label{Source::StaticText, IDC_TEMPERATURE_LABEL}},
        LabelCase{"PhWater", IDC_SALINITY, Label{Source::StaticText, IDC_SALINITY_LABEL}},
        // The result field has no text of its own: the group box that takes the property's name.
        LabelCase{"PhWater", IDC_RESULT, Label{Source::GroupBox, IDC_RESULT_GROUP}},
        // Neither for the list: the dialog's caption.
        LabelCase{"PhWater", IDC_PROPERTY_LIST, Label{Source::Caption, 0}},
        // Static texts just above the fields.
        LabelCase{"PhHelp", IDC_HELP_UNIT, Label{Source::StaticText, IDC_HELP_UNIT_LABEL}},
        LabelCase{"PhHelp", IDC_HELP_DEFINITION, Label{Source::StaticText, IDC_HELP_DEFINITION_LABEL}},
        LabelCase{"PhHelp", IDC_HELP_LITERATURE, Label{Source::StaticText, IDC_HELP_LITERATURE_LABEL}},
        // Combo boxes in their group boxes: their rectangles hold the dropped list, below the frame.
        LabelCase{"PhConfig", IDC_EOS_METHOD, Label{Source::GroupBox, IDC_EOS_GROUP}},
        LabelCase{"PhConfig", IDC_LAPSE_RATE_METHOD, Label{Source::GroupBox, IDC_LAPSE_RATE_GROUP}},
        LabelCase{"PhConfig", IDC_SOUND_SPEED_METHOD, Label{Source::GroupBox, IDC_SOUND_SPEED_GROUP}},
        LabelCase{"PhConfig", IDC_MAX_DENSITY_METHOD, Label{Source::GroupBox, IDC_MAX_DENSITY_GROUP}},
        // Not inputs, or not in the dialog: nothing.
        LabelCase{"PhWater", IDC_EXECUTE, std::nullopt},
        LabelCase{"PhWater", IDC_PRESSURE_LABEL, std::nullopt},
        LabelCase{"PhWater", IDC_INPUT_GROUP, std::nullopt},
        LabelCase{"AboutNerlo", IDC_ABOUT_ICON, std::nullopt},
        LabelCase{"AboutNerlo", IDC_PRESSURE, std::nullopt}));

struct EnterCase {
    std::string_view dialog;
    int focused;
    int pressed; // 0: none
};

class EnterRule : public testing::TestWithParam<EnterCase> {};

TEST_P(EnterRule, PressesTheFocusedButtonOrTheNextDefaultButtonInTabOrder) {
    const EnterCase& testCase = GetParam();
    const ControlTemplate* pressed = enterTargetFrom(dialogNamed(testCase.dialog), testCase.focused);
    // A null target becomes 0, so that one int in the case can express both outcomes.
    EXPECT_EQ(pressed != nullptr ? pressed->id : 0, testCase.pressed);
}

// In PhWater the exit button comes before execute and settings, and the result field lies behind
// all three, hence its wrap to exit. The last row asks PhWater about a control that the rows above
// use in PhConfig, and expects no button.
INSTANTIATE_TEST_SUITE_P(
    RealTemplates, EnterRule,
    testing::Values(
        // The fields and the list press "Выполнить", which follows them, not "Выход" before them.
        EnterCase{"PhWater", IDC_PROPERTY_LIST, IDC_EXECUTE}, EnterCase{"PhWater", IDC_PRESSURE, IDC_EXECUTE},
        EnterCase{"PhWater", IDC_SALINITY, IDC_EXECUTE},
        // After the last default button, round to the first: the result field presses "Выход".
        EnterCase{"PhWater", IDC_RESULT, IDC_PROPERTIES_EXIT},
        // A focused push button presses itself.
        EnterCase{"PhWater", IDC_SETTINGS, IDC_SETTINGS},
        EnterCase{"PhWater", IDC_HELP_BUTTON, IDC_HELP_BUTTON}, EnterCase{"PhConfig", IDC_EOS_METHOD, IDC_OK},
        EnterCase{"PhConfig", IDC_MAX_DENSITY_METHOD, IDC_OK}, EnterCase{"PhHelp", IDC_HELP_UNIT, IDC_OK},
        EnterCase{"PhHelp", IDC_HELP_LITERATURE, IDC_OK}, EnterCase{"PhWater", IDC_EOS_METHOD, 0}));

// enterButtonAfter starts behind the given index, whereas enterTargetFrom lets a focused push
// button press itself. From execute it therefore gives settings, not execute. In AboutNerlo the
// search passes the other controls and comes back to the OK button, so the starting control has to
// stay in as the last candidate; without it there would be no button to return.
TEST(EnterRule, FromAnIndexGoesRoundToTheControlItselfLast) {
    const DialogTemplate& about = dialogNamed("AboutNerlo");
    EXPECT_EQ(enterButtonAfter(about, indexOf(about, IDC_OK))->id, IDC_OK); // the only default button
    const DialogTemplate& properties = dialogNamed("PhWater");
    EXPECT_EQ(enterButtonAfter(properties, indexOf(properties, IDC_PROPERTIES_EXIT))->id, IDC_EXECUTE);
    EXPECT_EQ(enterButtonAfter(properties, indexOf(properties, IDC_EXECUTE))->id, IDC_SETTINGS);
}

TEST(HelpKeyRule, PressesTheHelpButtonOnlyWhereTheDialogHasOne) {
    const ControlTemplate* help = helpKeyTarget(dialogNamed("PhWater"));
    // ASSERT ends the test on a null pointer, because the next line reads through it.
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->id, IDC_HELP_BUTTON);
    for (const std::string_view name : {"AboutNerlo", "PhConfig", "PhHelp"}) {
        EXPECT_EQ(helpKeyTarget(dialogNamed(name)), nullptr) << name;
    }
}

// ----- the decoded templates -----

const DecodedControl& decodedControl(std::string_view dialog, int controlId) {
    const DecodedDialog* decoded = findDecodedDialog(dialog);
    EXPECT_NE(decoded, nullptr) << dialog;
    for (const DecodedControl& control : decoded->controls) {
        // A decoded control has its id in source, the template entry it was decoded from. If no
        // entry matches, the failure is recorded and the first control is returned, so that the
        // comparison can go on as with indexOf.
        if (control.source->id == controlId) {
            return control;
        }
    }
    ADD_FAILURE() << "no control " << controlId << " in " << dialog;
    return decoded->controls.front();
}

// The flags a case expects, by name; all others clear.
ControlFlags flagsNamed(std::initializer_list<bool ControlFlags::*> names) {
    ControlFlags flags;
    // The names are pointers to data members, so a case lists just the flags it wants set:
    // {&F::tabStop, &F::defaultButton} sets those two and touches no other.
    for (bool ControlFlags::*flag : names) {
        flags.*flag = true;
    }
    return flags;
}

// Compares flag by flag. A flag added to ControlFlags must be added here as well, or a wrong value
// in it would pass unnoticed.
bool sameFlags(const ControlFlags& a, const ControlFlags& b) {
    return a.tabStop == b.tabStop && a.disabled == b.disabled && a.border == b.border &&
           a.verticalScroll == b.verticalScroll && a.staticEdge == b.staticEdge &&
           a.defaultButton == b.defaultButton && a.multiline == b.multiline && a.readOnly == b.readOnly &&
           a.autoHorizontalScroll == b.autoHorizontalScroll && a.centred == b.centred;
}

// The kind and the complete set of flags expected of one control: a flag that the case does not
// name must be clear, so an extra one fails too.
struct DecodeCase {
    std::string_view dialog;
    int control;
    ControlKind kind;
    ControlFlags flags;
};

class DecodedControls : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodedControls, GiveEachControlItsKindAndFlags) {
    const DecodeCase& testCase = GetParam();
    const DecodedControl& control = decodedControl(testCase.dialog, testCase.control);
    EXPECT_EQ(control.kind, testCase.kind);
    EXPECT_TRUE(sameFlags(control.flags, testCase.flags));
}

using F = ControlFlags;
// In Windows a push button and a group box are both buttons, and a label and an icon are both
// static controls, so the rows include both members of each pair. Empty braces expect no flag at
// all.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, DecodedControls,
    testing::Values(DecodeCase{"PhWater", IDC_EXECUTE, ControlKind::PushButton,
                               flagsNamed({&F::tabStop, &F::defaultButton})},
                    DecodeCase{"PhWater", IDC_INPUT_GROUP, ControlKind::GroupBox, {}},
                    DecodeCase{"PhWater", IDC_PROPERTY_LIST, ControlKind::ListBox,
                               flagsNamed({&F::tabStop, &F::border, &F::verticalScroll})},
                    DecodeCase{"PhWater", IDC_PRESSURE, ControlKind::Edit,
                               flagsNamed({&F::tabStop, &F::border, &F::disabled, &F::autoHorizontalScroll})},
                    DecodeCase{"PhWater", IDC_RESULT, ControlKind::Edit,
                               flagsNamed({&F::readOnly, &F::autoHorizontalScroll, &F::staticEdge})},
                    DecodeCase{"PhHelp", IDC_HELP_DEFINITION, ControlKind::Edit,
                               flagsNamed({&F::tabStop, &F::border, &F::verticalScroll, &F::multiline,
                                           &F::readOnly})},
                    DecodeCase{"PhConfig", IDC_EOS_METHOD, ControlKind::ComboBox,
                               flagsNamed({&F::tabStop, &F::verticalScroll})},
                    DecodeCase{"PhWater", IDC_PRESSURE_LABEL, ControlKind::Label, {}},
                    DecodeCase{"AboutNerlo", IDC_ABOUT_TITLE, ControlKind::Label, flagsNamed({&F::centred})},
                    DecodeCase{"AboutNerlo", IDC_ABOUT_ICON, ControlKind::Icon, {}}));

TEST(DecodedDialogs, KeepTheTemplatesOrderRectanglesAndRules) {
    for (const std::string_view name : {"AboutNerlo", "PhWater", "PhConfig", "PhHelp"}) {
        const DialogTemplate& source = dialogNamed(name);
        const DecodedDialog* decoded = findDecodedDialog(name);
        ASSERT_NE(decoded, nullptr);
        // Addresses are compared, not contents: a decoded dialog points back at its template, and
        // the decoded controls below point at the template's own entries. Decoding from a copy
        // would fail here.
        EXPECT_EQ(decoded->source, &source);
        EXPECT_EQ(decoded->rect, (DialogRect{source.x, source.y, source.cx, source.cy}));
        // This holds without a help button too, where both sides are null.
        EXPECT_EQ(decoded->helpButton, helpKeyTarget(source));
        // The loop reads both lists with one index, so it must not start when their lengths
        // differ.
        ASSERT_EQ(decoded->controls.size(), source.controls.size());
        for (std::size_t index = 0; index < source.controls.size(); ++index) {
            const ControlTemplate& control = source.controls[index];
            const DecodedControl& decodedOne = decoded->controls[index];
            EXPECT_EQ(decodedOne.source, &control);
            EXPECT_EQ(decodedOne.rect, (DialogRect{control.x, control.y, control.cx, control.cy}));
            // The label is looked up by id, the Enter button by position. The stored button is the
            // one that follows the control, so for a push button it need not be what
            // enterTargetFrom gives.
            EXPECT_EQ(decodedOne.label, labelFor(source, control.id)) << name << " " << control.id;
            EXPECT_EQ(decodedOne.enterButton, enterButtonAfter(source, index));
        }
    }
    EXPECT_EQ(findDecodedDialog("PhMissing"), nullptr);
}

TEST(DecodedDialogs, TellTitleBarCloseBoxAndCentring) {
    const DialogFlags about = findDecodedDialog("AboutNerlo")->flags;
    EXPECT_TRUE(about.caption && about.centred);
    // Joined with ||, so either flag being set fails the check; the checks for set flags use && to
    // the same end.
    EXPECT_FALSE(about.systemMenu || about.minimizeBox);
    const DialogFlags properties = findDecodedDialog("PhWater")->flags;
    EXPECT_TRUE(properties.caption && properties.systemMenu && properties.minimizeBox && properties.centred);
    const DialogFlags settings = findDecodedDialog("PhConfig")->flags;
    EXPECT_TRUE(settings.caption && settings.systemMenu);
    EXPECT_FALSE(settings.centred || settings.minimizeBox); // placed from its owner's client area
}

TEST(DialogUnitRule, AQuarterOfTheAverageLetterWidthAndAnEighthOfTheHeight) {
    // An 8-point font of Windows: 52 letters 312 pixels wide (a base width of 6), 13 pixels high.
    const DialogUnits units = DialogUnits::ofFont(312, 13);
    // The length is the divisor: 312 / 52 = 6 pixels for an average letter, then 6 / 4 = 1.5 for a
    // horizontal unit and 13 / 8 = 1.625 for a vertical one.
    EXPECT_EQ(DialogUnits::sampleText.size(), 52u);
    EXPECT_DOUBLE_EQ(units.baseX(), 6);
    EXPECT_DOUBLE_EQ(units.unitX(), 1.5);
    EXPECT_DOUBLE_EQ(units.unitY(), 1.625);
    EXPECT_EQ(units.toPixelsX(50), 75);
    EXPECT_EQ(units.toPixelsY(14), 23); // 22.75
    // Both edges rounded: rectangles that meet in units meet in pixels.
    const DialogRect left = units.toPixels({3, 3, 5, 5});
    const DialogRect right = units.toPixels({8, 8, 5, 5});
    // Left spans 3 to 8 units across, which is 4.5 to 12 pixels, so it starts at 5 and is 7 wide,
    // and right starts at 12. Rounding the width by itself would turn 7.5 into 8 and make the two
    // overlap by a pixel.
    EXPECT_EQ(left.x + left.cx, right.x);
    EXPECT_EQ(left.y + left.cy, right.y);
    EXPECT_EQ(left, (DialogRect{5, 5, 7, 8}));
    // Widened until a text of 80 pixels fills a control 40 units wide: a base width of 8.
    EXPECT_DOUBLE_EQ(DialogUnits::baseXSpanning(80, 40), 8);
}

} // namespace
} // namespace nerlo::templates
