/*
 * Implements the window-system seam by forwarding each operation to the page's script, converting
 * handles and text encodings on the way. runModalDialog builds a dialog, then loops: nextEvent
 * suspends until the page reports something, the happening's name becomes a Windows notification
 * code, and the handler gets the event. endDialog only marks the entry in running_, and the loop
 * that owns the dialog notices the mark, takes the result and removes the dialog. Dialogs may
 * nest, since a handler can start another one while its own loop is waiting for it.
 */
#include "web_window_system.hpp"

#include "page_templates.hpp"
#include "property_catalogue.hpp"
#include "resource_ids.h"
#include "windows1251.hpp"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <string_view>

// The page's side of the seam (window_system.js and the scripts it gathers). Handles are the page's; 0 is
// no window.
// clang-format off
EM_JS(int, pageDialogItem, (int dialog, int controlId), {
    return NerloWindowSystem.dialogItem(dialog, controlId);
});
EM_JS(void, pageEnableWindow, (int window, int enable), {
    NerloWindowSystem.enableWindow(window, enable !== 0);
});
EM_JS(void, pageSetWindowText, (int window, const char* text), {
    NerloWindowSystem.setWindowText(window, UTF8ToString(text));
});
// The text of a window (item −1) or of a list item, in UTF-16 code units: its length, then a copy.
EM_JS(int, pageTextLength, (int window, int item), {
    return NerloWindowSystem.text(window, item).length;
});
// The capacity is in bytes and includes the terminator: stringToUTF16 cuts a longer text short so
// that its NUL still fits.
EM_JS(void, pageCopyText, (int window, int item, char16_t* buffer, int capacityBytes), {
    stringToUTF16(NerloWindowSystem.text(window, item), buffer, capacityBytes);
});
EM_JS(void, pageAddString, (int window, const char* text), {
    NerloWindowSystem.addString(window, UTF8ToString(text));
});
EM_JS(int, pageCurrentSelection, (int window), {
    return NerloWindowSystem.currentSelection(window);
});
EM_JS(void, pageShowDialog, (int dialog, int focusFirstTabStop), {
    NerloWindowSystem.showDialog(dialog, focusFirstTabStop !== 0);
});
EM_JS(void, pageDestroyDialog, (int dialog), { NerloWindowSystem.destroyDialog(dialog); });
EM_JS(int, pageFocusWindow, (), { return NerloWindowSystem.focusWindow(); });
EM_JS(void, pageAnnounce, (int dialog, const char* text), {
    NerloWindowSystem.announce(dialog, UTF8ToString(text));
});
// The next event of a window: the control or menu command it is for, and what happened, as a name.
EM_ASYNC_JS(void, pageNextEvent, (int window, int* commandId, char* happening, int happeningSize), {
    const event = await NerloWindowSystem.nextEvent(window);
    HEAP32[commandId >> 2] = event.commandId;
    stringToUTF8(event.happening, happening, happeningSize);
});
// The texts are copied into JavaScript strings before the wait begins, so the page does not read
// the caller's memory while the box is open.
EM_ASYNC_JS(void, pageMessageBox, (int owner, const char* text, const char* caption, const char* icon,
                                   int okId), {
    await NerloWindowSystem.messageBox(owner, UTF8ToString(text), UTF8ToString(caption), UTF8ToString(icon),
                                       okId);
});
// clang-format on

namespace nerlo::web {
namespace {

// The notification code of what happened to a control in the page, as its Windows control sends it.
int notificationOf(templates::ControlKind kind, std::string_view happening) {
    // Only focus, blur and select depend on the kind, because a combo box has its own codes for
    // them. A "focus" gives comboBoxSetFocus for a combo box and editSetFocus for every other
    // kind.
    const bool combo = kind == templates::ControlKind::ComboBox;
    if (happening == "focus") {
        return combo ? notification::comboBoxSetFocus : notification::editSetFocus;
    }
    if (happening == "blur") {
        return combo ? notification::comboBoxKillFocus : notification::editKillFocus;
    }
    if (happening == "select") {
        return combo ? notification::comboBoxSelectionChange : notification::listBoxSelectionChange;
    }
    if (happening == "double-click") {
        return notification::listBoxDoubleClick;
    }
    if (happening == "change") {
        return notification::editChange;
    }
    return notification::buttonClicked; // a click, and a menu item's command
}

// A message box's icon as the page names it: "" for none.
const char* iconName(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Stop:
        return "stop";
    case MessageBoxIcon::Question:
        return "question";
    case MessageBoxIcon::Exclamation:
        return "exclamation";
    case MessageBoxIcon::Information:
        return "information";
    case MessageBoxIcon::None:
        break;
    }
    return "";
}

// List items count from 0, so −1 can stand for the window's own text in the same page call.
constexpr int windowTextItem = -1;

// A dialog text without its trailing blanks (a catalogue text shows a single blank where there is none).
std::string_view trimmed(std::string_view text) {
    // Leading blanks go as well: in " ab " the last non-blank is at 2 and the first at 1, which
    // gives 2 characters from 1. A text of blanks only gives an empty view. The view points into
    // the argument and must not outlive it.
    const std::size_t end = text.find_last_not_of(' ');
    const std::size_t start = text.find_first_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(start, end - start + 1);
}

// What screen readers hear once the properties dialog shows a result: the property's name (its result
// group's title), the value and the catalogue's unit, as "Скорость звука: 1506.292 м/с".
std::string resultAnnouncement(std::string_view groupTitle, std::string_view value) {
    std::string text(trimmed(groupTitle));
    text += ": ";
    text += trimmed(value);
    // The property is found by comparing its catalogue name with the title, blanks trimmed from
    // both. Without a match the announcement ends after the value. The loop does not stop at a
    // match, so a single unit relies on the names being distinct.
    for (PropertyId id = 0; id < propertyCount; ++id) {
        if (trimmed(propertyNames[static_cast<std::size_t>(id)].data()) == trimmed(groupTitle)) {
            const std::string_view unit = trimmed(propertyUnits[static_cast<std::size_t>(id)].data());
            if (!unit.empty()) {
                text += ' ';
                text += unit;
            }
        }
    }
    // The pieces are all Windows-1251 up to here, so the joined text is converted just once.
    return windows1251ToUtf8(text.c_str());
}

// Neither page call suspends, so no page event can change the text between measuring and copying
// it. A text of 3 units needs a capacity of (3 + 1) * 2 = 8 bytes.
std::string pageText(int window, int item) {
    const int length = pageTextLength(window, item);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    // The copy writes a NUL after the text, which the string's own terminator takes.
    pageCopyText(window, item, text.data(), (length + 1) * static_cast<int>(sizeof(char16_t)));
    return utf16ToWindows1251(text);
}

} // namespace

// The handle travels as the pointer's numeric value, with no object behind it, so a Window from
// here must not be dereferenced. Handle 0 corresponds to the null Window.
int toHandle(Window window) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(window));
}

Window toWindow(int handle) {
    return reinterpret_cast<Window>(static_cast<std::uintptr_t>(handle));
}

std::string toPageText(const char* windows1251Text) {
    return windows1251ToUtf8(windows1251Text);
}

PageEvent nextEvent(int window, const templates::DecodedDialog* dialog) {
    int commandId = 0;
    // The longest name compared here, "double-click", takes 13 bytes with its NUL. stringToUTF8
    // would cut a name of more than 15 bytes, and it would then match nothing.
    char happening[16] = {};
    pageNextEvent(window, &commandId, happening, sizeof happening);
    if (std::string_view(happening) == "cancel") { // Escape, the close box
        return {DialogEvent::Kind::Command, IDC_CANCEL, notification::buttonClicked};
    }
    // Menu items, and ids the template does not contain, keep this kind, which selects the codes
    // of controls other than combo boxes. If several controls share an id, the last one decides.
    templates::ControlKind kind = templates::ControlKind::PushButton;
    if (dialog != nullptr) {
        for (const templates::DecodedControl& control : dialog->controls) {
            if (control.source->id == commandId) {
                kind = control.kind;
            }
        }
    }
    return {DialogEvent::Kind::Command, commandId, notificationOf(kind, happening)};
}

Window WebWindowSystem::dialogItem(Window dialog, int controlId) {
    return toWindow(pageDialogItem(toHandle(dialog), controlId));
}

void WebWindowSystem::enableWindow(Window window, bool enable) {
    pageEnableWindow(toHandle(window), enable ? 1 : 0);
}

void WebWindowSystem::setDialogItemText(Window dialog, int controlId, const char* text) {
    setWindowText(dialogItem(dialog, controlId), text);
    // A blank text clears the result and is not announced. The group's title is read back from the
    // page, so the announcement uses the title shown at that moment.
    if (controlId == IDC_RESULT && !trimmed(text).empty()) {
        char title[controlTextBufferSize] = {};
        dialogItemText(dialog, IDC_RESULT_GROUP, title, sizeof title);
        pageAnnounce(toHandle(dialog), resultAnnouncement(title, text).c_str());
    }
}

std::size_t WebWindowSystem::dialogItemText(Window dialog, int controlId, char* buffer, std::size_t size) {
    return copyControlText(pageText(toHandle(dialogItem(dialog, controlId)), windowTextItem), buffer, size);
}

void WebWindowSystem::setWindowText(Window window, const char* text) {
    pageSetWindowText(toHandle(window), toPageText(text).c_str());
}

void WebWindowSystem::listBoxAddString(Window listBox, const char* text) {
    pageAddString(toHandle(listBox), toPageText(text).c_str());
}

int WebWindowSystem::listBoxCurrentSelection(Window listBox) {
    return pageCurrentSelection(toHandle(listBox));
}

void WebWindowSystem::listBoxText(Window listBox, int index, char* buffer, std::size_t size) {
    // A negative index, such as that of an empty selection, must not reach the page: −1 would
    // fetch the list box's own window text instead of an item.
    copyControlText(index >= 0 ? pageText(toHandle(listBox), index) : std::string(), buffer, size);
}

void WebWindowSystem::comboBoxAddString(Window comboBox, const char* text) {
    pageAddString(toHandle(comboBox), toPageText(text).c_str());
}

int WebWindowSystem::comboBoxCurrentSelection(Window comboBox) {
    return pageCurrentSelection(toHandle(comboBox));
}

std::intptr_t WebWindowSystem::runModalDialog(const char* templateName, Window owner,
                                              DialogHandler& handler) {
    // The template is looked up before anything is created, so a failure leaves neither a page
    // element nor an entry in running_.
    const templates::DecodedDialog* decoded = templates::findDecodedDialog(templateName);
    if (decoded == nullptr) {
        return failedResult;
    }
    const int dialog = createTemplateDialog(*decoded, toHandle(owner));
    // The entry must exist before the handler first runs, because endDialog finds the dialog
    // through it and may be called during initialisation.
    running_.push_back({dialog, false, 0});
    // The entry is looked up afresh each time: a handler that opens another dialog makes running_
    // grow, which can move its elements and invalidate a stored iterator or reference.
    const auto self = [this, dialog] {
        return std::find_if(running_.begin(), running_.end(),
                            [dialog](const RunningDialog& running) { return running.handle == dialog; });
    };

    DialogEvent event;
    event.dialog = toWindow(dialog);
    event.kind = DialogEvent::Kind::Initialisation;
    // The dialog manager gives the focus to the first tab stop when the handler leaves it to it.
    const bool focusFirstTabStop = handler.handleEvent(event) == EventReply::Handled;
    // A dialog ended during its initialisation is never shown, and the loop below is skipped too.
    if (!self()->ended) {
        pageShowDialog(dialog, focusFirstTabStop ? 1 : 0);
    }
    while (!self()->ended) {
        const PageEvent next = nextEvent(dialog, decoded);
        event.kind = next.kind;
        event.commandId = next.commandId;
        event.notificationCode = next.notificationCode;
        const EventReply reply = handler.handleEvent(event);
        // The handler may have ended the dialog itself while replying, so the default ending
        // applies only if it is still running.
        if (endsByDefault(event, reply) && !self()->ended) {
            endDialog(event.dialog, cancelledResult);
        }
    }
    // The result is copied out first, since erasing the entry destroys it.
    const std::intptr_t result = self()->result;
    running_.erase(self());
    pageDestroyDialog(dialog);
    return result;
}

// The first result stands: ending a dialog with 1 and then with 2 leaves 1. A handle that is not
// running changes nothing. The page element stays until runModalDialog regains control.
void WebWindowSystem::endDialog(Window dialog, std::intptr_t result) {
    for (RunningDialog& running : running_) {
        if (running.handle == toHandle(dialog) && !running.ended) {
            running.ended = true;
            running.result = result;
        }
    }
}

Window WebWindowSystem::focusWindow() {
    return toWindow(pageFocusWindow());
}

// Returns only after the page's box is finished with, and the answer is messageBoxOk whatever the
// flags; they affect only the icon.
int WebWindowSystem::messageBox(Window owner, const char* text, const char* caption, unsigned flags) {
    pageMessageBox(toHandle(owner), toPageText(text).c_str(), toPageText(caption).c_str(),
                   iconName(messageBoxIcon(flags)), IDC_OK);
    return messageBoxOk;
}

} // namespace nerlo::web
