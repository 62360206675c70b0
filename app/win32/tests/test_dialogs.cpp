// The dialogs from the real resources, with the real dialog logic, driven through their windows.
#include "about_dialog.hpp"
#include "nerlo_version.h"
#include "properties_dialog.hpp"
#include "recording_window_system.hpp"
#include "resource_ids.h"
#include "result_format.hpp"
#include "seawater.hpp"
#include "settings_dialog.hpp"
#include "ui_driver.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nerlo::win32::test {
namespace {

constexpr const wchar_t* propertiesCaption = L"Физические свойства морской воды";
constexpr const wchar_t* inputError = L"Ошибка ввода или превышение пределов";
constexpr PropertyId soundSpeedId = 13;

// The result field's text for a value of the library, as the user should see it.
std::wstring resultText(double value) {
    return wideText(formatResult(static_cast<float>(value)).c_str());
}

std::wstring catalogueText(const char* windows1251) {
    return wideText(windows1251);
}

// Execute with a bad pressure field: one error box captioned "Давление", owned by the dialog.
struct BadPressureCase {
    PropertyId property;
    const wchar_t* pressure; // typed only where the field is enabled
    std::vector<int> fieldsRead;
    bool computes; // the failed check is tolerated for this property
};

class DialogsTest : public ::testing::Test {
protected:
    // Opens the properties dialog and runs script on it from the driver thread.
    void withPropertiesDialog(const std::function<void(HWND)>& script) {
        runDriven([&] { windows.runModalDialog(NERLO_TEMPLATE_PROPERTIES, nullptr, properties); },
                  [&] {
                      const HWND dialog = waitForWindow(propertiesCaption);
                      ASSERT_NE(dialog, nullptr) << "the properties dialog did not open";
                      script(dialog);
                      clickButtonLater(dialog, IDC_PROPERTIES_EXIT);
                      EXPECT_TRUE(waitUntilClosed(dialog)) << "Выход did not close the dialog";
                  });
    }

    static void select(HWND dialog, PropertyId property) {
        const std::wstring name = catalogueText(propertyNames[property].data());
        ASSERT_TRUE(clickListItem(dialog, IDC_PROPERTY_LIST, name));
        ASSERT_TRUE(waitUntil([&] { return itemText(dialog, IDC_RESULT_GROUP) == name; }))
            << "the group box does not show the selected property";
    }

    static void typeState(HWND dialog, const wchar_t* pressure, const wchar_t* temperature,
                          const wchar_t* salinity) {
        typeText(dialog, IDC_PRESSURE, pressure);
        typeText(dialog, IDC_TEMPERATURE, temperature);
        typeText(dialog, IDC_SALINITY, salinity);
    }

    void executeWithBadPressure(const BadPressureCase& test);

    RecordingWindowSystem windows{GetModuleHandleW(nullptr)};
    MethodSettings methods;
    PropertiesDialog properties{windows, methods};
};

TEST_F(DialogsTest, SoundSpeedFromTypedFieldsAppearsInTheResultField) {
    withPropertiesDialog([&](HWND dialog) {
        std::vector<std::wstring> names;
        for (const PropertyName& name : propertyNames) {
            names.push_back(catalogueText(name.data()));
        }
        EXPECT_EQ(listBoxItems(dialog, IDC_PROPERTY_LIST), names);
        for (const int control :
             {IDC_EXECUTE, IDC_HELP_BUTTON, IDC_PRESSURE, IDC_TEMPERATURE, IDC_SALINITY}) {
            EXPECT_FALSE(isItemEnabled(dialog, control)) << "control " << control << " before a selection";
        }
        EXPECT_EQ(itemText(dialog, IDC_PRESSURE_LABEL), L"Давление");
        EXPECT_EQ(itemText(dialog, IDC_TEMPERATURE_LABEL), L"Температура");
        EXPECT_EQ(itemText(dialog, IDC_SALINITY_LABEL), L"Соленость");
        EXPECT_EQ(itemText(dialog, IDC_EXECUTE), L"Выполнить");

        select(dialog, soundSpeedId);
        EXPECT_EQ(itemText(dialog, IDC_RESULT_GROUP), L"Скорость звука");
        for (const int control :
             {IDC_EXECUTE, IDC_HELP_BUTTON, IDC_PRESSURE, IDC_TEMPERATURE, IDC_SALINITY}) {
            EXPECT_TRUE(isItemEnabled(dialog, control)) << "control " << control << " after selecting";
        }
        EXPECT_EQ(itemText(dialog, IDC_RESULT), L" ");

        typeState(dialog, L"1000", L"10", L"35");
        clickButton(dialog, IDC_EXECUTE);
        std::int32_t eos80 = 2;
        EXPECT_EQ(itemText(dialog, IDC_RESULT), resultText(soundSpeed(35, 10, 1000, eos80)));
    });
}

// The pixels the dialog shows in a rectangle of its client area, read back from its window.
std::vector<COLORREF> shownPixels(HWND dialog, const RECT& area) {
    std::vector<COLORREF> pixels;
    const HDC context = GetDC(dialog);
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            pixels.push_back(GetPixel(context, x, y));
        }
    }
    ReleaseDC(dialog, context);
    return pixels;
}

// A group box caption that gets shorter leaves nothing of the longer one on the frame: the strip of the
// caption looks as it does when the whole dialog is drawn afresh.
TEST_F(DialogsTest, ShorterGroupCaptionLeavesNoTraceOfTheLongerOne) {
    withPropertiesDialog([&](HWND dialog) {
        const HWND group = GetDlgItem(dialog, IDC_RESULT_GROUP);
        RECT strip{};
        GetWindowRect(group, &strip);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&strip), 2);
        strip.bottom = strip.top + 14; // the caption's line, over the top of the frame
        const auto settled = [&] {
            waitForIdle(dialog);
            Sleep(100);
            waitForIdle(dialog);
        };
        select(dialog, 0); // "Адиабат. градиент тем-ры"
        settled();
        const std::vector<COLORREF> longCaption = shownPixels(dialog, strip);
        select(dialog, 10); // "Плотность"
        settled();
        const std::vector<COLORREF> afterShortening = shownPixels(dialog, strip);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        settled();
        const std::vector<COLORREF> drawnAfresh = shownPixels(dialog, strip);
        ASSERT_NE(longCaption, drawnAfresh) << "the strip does not show the caption";
        EXPECT_EQ(afterShortening, drawnAfresh);
    });
}

// Sets the result group's caption when Settings is clicked, and notes what of the dialog is then due to
// be erased and drawn again; Выход ends the dialog.
class CaptionSetter final : public DialogHandler {
public:
    explicit CaptionSetter(WindowSystem& windows) : windows_(windows) {}

    EventReply handleEvent(const DialogEvent& event) override {
        if (event.kind == DialogEvent::Kind::Initialisation) {
            return EventReply::Handled;
        }
        if (event.kind != DialogEvent::Kind::Command || event.notificationCode != BN_CLICKED) {
            return EventReply::NotHandled;
        }
        const HWND dialog = toHandle(event.dialog);
        if (event.commandId == IDC_SETTINGS) {
            UpdateWindow(dialog); // nothing due before the caption changes
            windows_.setDialogItemText(event.dialog, IDC_RESULT_GROUP, "Ïëîòíîñòü");
            erasePending = GetUpdateRect(dialog, &dueArea, FALSE) != FALSE;
            return EventReply::Handled;
        }
        if (event.commandId == IDC_PROPERTIES_EXIT) {
            windows_.endDialog(event.dialog, 1);
            return EventReply::Handled;
        }
        return EventReply::NotHandled;
    }

    bool erasePending = false;
    RECT dueArea{};

private:
    WindowSystem& windows_;
};

// After a group box's caption is set, the dialog redraws the group box's whole rectangle, erasing what
// the old caption left there (Windows' group box draws a new caption over the old one).
TEST(GroupCaptionTest, SettingTheCaptionRedrawsTheGroupBoxArea) {
    Win32WindowSystem windows(GetModuleHandleW(nullptr));
    CaptionSetter setter(windows);
    RECT groupArea{};
    runDriven([&] { windows.runModalDialog(NERLO_TEMPLATE_PROPERTIES, nullptr, setter); },
              [&] {
                  const HWND dialog = waitForWindow(propertiesCaption);
                  ASSERT_NE(dialog, nullptr);
                  GetWindowRect(GetDlgItem(dialog, IDC_RESULT_GROUP), &groupArea);
                  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&groupArea), 2);
                  clickButton(dialog, IDC_SETTINGS);
                  clickButtonLater(dialog, IDC_PROPERTIES_EXIT);
                  EXPECT_TRUE(waitUntilClosed(dialog));
              });
    ASSERT_TRUE(setter.erasePending) << "nothing of the dialog is due to be redrawn";
    RECT covered{};
    UnionRect(&covered, &setter.dueArea, &groupArea);
    EXPECT_TRUE(EqualRect(&covered, &setter.dueArea))
        << "the area due to be redrawn leaves out part of the group box";
}

void DialogsTest::executeWithBadPressure(const BadPressureCase& test) {
    withPropertiesDialog([&](HWND dialog) {
        select(dialog, test.property);
        if (isItemEnabled(dialog, IDC_PRESSURE)) {
            typeText(dialog, IDC_PRESSURE, test.pressure);
        }
        typeText(dialog, IDC_TEMPERATURE, L"10");
        typeText(dialog, IDC_SALINITY, L"35");
        windows.takeFieldsRead();

        clickButtonLater(dialog, IDC_EXECUTE);
        const HWND box = waitForWindow(L"Давление");
        ASSERT_NE(box, nullptr) << "no error box captioned with the pressure label";
        EXPECT_EQ(messageBoxText(box), inputError);
        EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
        clickButtonLater(box, IDOK);
        ASSERT_TRUE(waitUntilClosed(box));

        if (test.computes) {
            ASSERT_TRUE(waitUntil([&] { return itemText(dialog, IDC_RESULT) != L" "; }));
            EXPECT_EQ(itemText(dialog, IDC_RESULT), resultText(surfaceTension(35, 10)));
        } else {
            waitForIdle(dialog);
            EXPECT_EQ(itemText(dialog, IDC_RESULT), L" ");
        }
        EXPECT_EQ(windows.takeFieldsRead(), test.fieldsRead);
        const std::vector<ShownMessageBox> boxes = windows.takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].flags, 0x1010u) << "a stop icon, system-modal";
    });
}

TEST_F(DialogsTest, OutOfRangePressureStopsExecuteBeforeTheOtherFields) {
    executeWithBadPressure({soundSpeedId, L"12000", {IDC_PRESSURE}, false});
}

TEST_F(DialogsTest, EmptyPressureIsReportedThenSurfaceTensionIsShown) {
    // Surface tension needs no pressure: its disabled, empty field is reported, then the result shown.
    executeWithBadPressure({11, L"", {IDC_PRESSURE, IDC_TEMPERATURE, IDC_SALINITY}, true});
}

TEST_F(DialogsTest, SettingsChoiceIsUsedByTheNextExecute) {
    withPropertiesDialog([&](HWND dialog) {
        clickButtonLater(dialog, IDC_SETTINGS);
        const HWND settings = waitForWindow(L"Настройка");
        ASSERT_NE(settings, nullptr) << "the settings dialog did not open";
        EXPECT_FALSE(IsWindowEnabled(dialog)) << "the properties dialog takes input under its modal child";
        for (const int combo :
             {IDC_EOS_METHOD, IDC_LAPSE_RATE_METHOD, IDC_SOUND_SPEED_METHOD, IDC_MAX_DENSITY_METHOD}) {
            EXPECT_EQ(itemText(settings, combo), L"УС-80") << "combo box " << combo;
        }
        EXPECT_EQ(itemText(settings, IDC_SOUND_SPEED_GROUP), L"Скорость звука");
        EXPECT_EQ(comboBoxItems(settings, IDC_SOUND_SPEED_METHOD),
                  (std::vector<std::wstring>{L"Вильсон", L"УС-80", L"Чен-Миллеро", L"Чен-Миллеро-Ли"}));
        EXPECT_TRUE(chooseComboBoxItem(settings, IDC_SOUND_SPEED_METHOD, L"Чен-Миллеро"));
        pressEscape(settings);
        ASSERT_TRUE(waitUntilClosed(settings)) << "Escape did not close the settings dialog";
        EXPECT_EQ(methods.soundSpeedMethod, 3);

        select(dialog, soundSpeedId);
        typeState(dialog, L"1000", L"10", L"35");
        clickButton(dialog, IDC_EXECUTE);
        std::int32_t chenMillero = 3;
        std::int32_t eos80 = 2;
        const std::wstring expected = resultText(soundSpeed(35, 10, 1000, chenMillero));
        ASSERT_NE(expected, resultText(soundSpeed(35, 10, 1000, eos80)));
        EXPECT_EQ(itemText(dialog, IDC_RESULT), expected);
    });
}

// A sound-speed choice whose fifth method sorts first: the real sorted combo box puts it at the top,
// where the dialog expects it, and every option stores its own method's number.
constexpr std::array<Method, 5> methodsSortingFirst = {{
    {"wilson", "Вильсон", "Wilson", "Wilson 1960", ""},
    {"eos80", "УС-80", "EOS-80", "UNESCO 1983", ""},
    {"chen-millero", "Чен-Миллеро", "Chen and Millero", "Chen and Millero 1977", ""},
    {"chen-millero-li", "Чен-Миллеро-Ли", "Chen, Millero and Li", "Millero and Li 1994", ""},
    {"first", "Аааа", "A method sorting first", "-", ""},
}};
constexpr auto sortingFirstTexts = encodeMethodOptions<methodsSortingFirst.size()>(methodsSortingFirst);
constexpr auto sortingFirstListed = listMethods<dialogMethodCount(methodsSortingFirst)>(methodsSortingFirst);
constexpr std::array<MethodComboBox, 1> comboBoxSortingFirst = {
    {{IDC_SOUND_SPEED_METHOD, &MethodSettings::soundSpeedMethod, sortingFirstTexts, sortingFirstListed}}};

TEST_F(DialogsTest, AMethodSortingFirstIsStoredAsItsOwnNumber) {
    const std::pair<const wchar_t*, std::int32_t> choices[] = {
        {L"Аааа", 5}, {L"Вильсон", 1}, {L"УС-80", 2}, {L"Чен-Миллеро", 3}, {L"Чен-Миллеро-Ли", 4}};
    for (const auto& [option, number] : choices) {
        methods = MethodSettings{};
        SettingsDialog settings(windows, methods, comboBoxSortingFirst);
        runDriven([&] { windows.runModalDialog(NERLO_TEMPLATE_SETTINGS, nullptr, settings); },
                  [&] {
                      const HWND dialog = waitForWindow(L"Настройка");
                      ASSERT_NE(dialog, nullptr) << "the settings dialog did not open";
                      EXPECT_EQ(comboBoxItems(dialog, IDC_SOUND_SPEED_METHOD),
                                (std::vector<std::wstring>{L"Аааа", L"Вильсон", L"УС-80", L"Чен-Миллеро",
                                                           L"Чен-Миллеро-Ли"}));
                      EXPECT_TRUE(chooseComboBoxItem(dialog, IDC_SOUND_SPEED_METHOD, option));
                      pressEscape(dialog);
                      EXPECT_TRUE(waitUntilClosed(dialog)) << "Escape did not close the settings dialog";
                  });
        EXPECT_EQ(methods.soundSpeedMethod, number) << "chose option " << number;
    }
}

TEST_F(DialogsTest, HelpShowsTheCatalogueTextsOfTheSelectedProperty) {
    withPropertiesDialog([&](HWND dialog) {
        select(dialog, soundSpeedId);
        clickButtonLater(dialog, IDC_HELP_BUTTON);
        const HWND help = waitForWindow(L"Скорость звука");
        ASSERT_NE(help, nullptr) << "no help dialog captioned with the property name";
        EXPECT_EQ(itemText(help, IDC_HELP_UNIT_LABEL), L"Размерность:");
        EXPECT_EQ(itemText(help, IDC_HELP_UNIT), catalogueText(propertyUnits[soundSpeedId].data()));
        EXPECT_EQ(itemText(help, IDC_HELP_DEFINITION_LABEL), L"Определение:");
        EXPECT_EQ(itemText(help, IDC_HELP_DEFINITION),
                  catalogueText(propertyDefinitions[soundSpeedId].data()));
        EXPECT_EQ(itemText(help, IDC_HELP_LITERATURE_LABEL), L"Литература:");
        EXPECT_EQ(itemText(help, IDC_HELP_LITERATURE), L"");
        clickButtonLater(help, IDC_OK);
        EXPECT_TRUE(waitUntilClosed(help)) << "OK did not close the help dialog";
    });
}

TEST(AboutBoxTest, ShowsTheProgramAndClosesWithItsButton) {
    Win32WindowSystem windows(GetModuleHandleW(nullptr));
    AboutDialog about(windows);
    std::intptr_t result = 0;
    runDriven([&] { result = windows.runModalDialog(NERLO_TEMPLATE_ABOUT, nullptr, about); },
              [&] {
                  const HWND box = waitForWindow(L"О программе...");
                  ASSERT_NE(box, nullptr) << "the About box did not open";
                  EXPECT_EQ(itemText(box, IDC_ABOUT_TITLE), L"Nerlo");
                  EXPECT_EQ(itemText(box, IDC_ABOUT_VERSION), L"Версия " NERLO_VERSION);
                  EXPECT_EQ(itemText(box, IDC_OK), L"Выход");
                  EXPECT_NE(SendMessageW(GetDlgItem(box, IDC_ABOUT_ICON), STM_GETICON, 0, 0), 0)
                      << "the icon NerloIcon is not shown";
                  clickButtonLater(box, IDC_OK);
                  EXPECT_TRUE(waitUntilClosed(box));
              });
    EXPECT_EQ(result, 1);
}

// The character set of the font a control draws its text with.
int drawnCharset(HWND control) {
    const HDC context = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const int charset = GetTextCharset(context);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return charset;
}

// Notes the font of every control when the dialog opens, and ends it there.
class FontInspector final : public DialogHandler {
public:
    explicit FontInspector(WindowSystem& windows) : windows_(windows) {}

    EventReply handleEvent(const DialogEvent& event) override {
        if (event.kind != DialogEvent::Kind::Initialisation) {
            return EventReply::NotHandled;
        }
        const HWND dialog = toHandle(event.dialog);
        for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
             control = GetWindow(control, GW_HWNDNEXT)) {
            // An icon draws no text and takes no font.
            if (SendMessageW(control, WM_GETFONT, 0, 0) != 0) {
                charsets[GetDlgCtrlID(control)] = drawnCharset(control);
            }
        }
        windows_.endDialog(event.dialog, 1);
        return EventReply::Handled;
    }

    std::map<int, int> charsets; // by control id

private:
    WindowSystem& windows_;
};

// The tests run with Wine's Western code page 1252, where the dialog manager's font comes in the Western
// character set (for "MS Sans Serif", the raster font without Cyrillic letters): every control still
// draws with a Cyrillic font.
TEST(DialogFontsTest, EveryControlDrawsWithACyrillicFont) {
    Win32WindowSystem windows(GetModuleHandleW(nullptr));
    for (const char* templateName :
         {NERLO_TEMPLATE_ABOUT, NERLO_TEMPLATE_PROPERTIES, NERLO_TEMPLATE_SETTINGS, NERLO_TEMPLATE_HELP}) {
        FontInspector inspector(windows);
        windows.runModalDialog(templateName, nullptr, inspector);
        EXPECT_FALSE(inspector.charsets.empty()) << templateName;
        for (const auto& [id, charset] : inspector.charsets) {
            EXPECT_EQ(charset, RUSSIAN_CHARSET) << templateName << ", control " << id;
        }
    }
}

// The character set a dialog template asks for its font (DLGTEMPLATEEX), or -1 if it names no font.
int templateFontCharset(const wchar_t* templateName) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC resource = FindResourceW(module, templateName, RT_DIALOG);
    const auto* words = static_cast<const WORD*>(LockResource(LoadResource(module, resource)));
    if (words == nullptr || words[0] != 1 || words[1] != 0xFFFF) {
        return -1; // not an extended template
    }
    DWORD style = 0;
    std::memcpy(&style, words + 6, sizeof style);
    const WORD* next = words + 13;            // past the header and the coordinates: the menu
    for (int field = 0; field < 2; ++field) { // menu and window class: none, an ordinal or a name
        next += *next == 0        ? 1
                : *next == 0xFFFF ? 2
                                  : std::wcslen(reinterpret_cast<const wchar_t*>(next)) + 1;
    }
    next += std::wcslen(reinterpret_cast<const wchar_t*>(next)) + 1; // the caption
    if ((style & DS_SETFONT) == 0) {
        return -1;
    }
    return HIBYTE(next[2]); // after the point size and the weight: italic, then the character set
}

// Windows creates the dialog font in the character set of the template. Wine ignores it; there the window
// system gives the controls a Cyrillic font itself (the test above).
TEST(DialogFontsTest, TemplatesAskForTheCyrillicCharacterSet) {
    for (const wchar_t* templateName : {L"AboutNerlo", L"PhWater", L"PhConfig", L"PhHelp"}) {
        EXPECT_EQ(templateFontCharset(templateName), RUSSIAN_CHARSET) << windows1251Text(templateName);
    }
}

} // namespace
} // namespace nerlo::win32::test
