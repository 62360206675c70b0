#include "web_window_system.hpp"

#include "page_templates.hpp"
#include "resource_ids.h"
#include "windows1251.hpp"

#include <emscripten.h>

#include <algorithm>
#include <string>

// The page's side of the seam (window_system.js). Handles are the page's; 0 is no window.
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
EM_ASYNC_JS(int, pageNextEvent, (int window, int* commandId, int* notificationCode), {
    const event = await NerloWindowSystem.nextEvent(window);
    HEAP32[commandId >> 2] = event.commandId;
    HEAP32[notificationCode >> 2] = event.notificationCode;
    return event.kind;
});
EM_ASYNC_JS(int, pageMessageBox, (int owner, const char* text, const char* caption, unsigned flags), {
    return await NerloWindowSystem.messageBox(owner, UTF8ToString(text), UTF8ToString(caption), flags);
});
// clang-format on

namespace nerlo::web {
namespace {

// Event kinds as the page numbers them.
constexpr int pageCommandEvent = 1;

// The result of a dialog ended by the window system itself (IDCANCEL), and of a failed DialogBoxParam.
constexpr std::intptr_t cancelledResult = 2;
constexpr std::intptr_t failedResult = -1;

constexpr int windowTextItem = -1;

std::string pageText(int window, int item) {
    const int length = pageTextLength(window, item);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    // The copy writes a NUL after the text, which the string's own terminator takes.
    pageCopyText(window, item, text.data(), (length + 1) * static_cast<int>(sizeof(char16_t)));
    return utf16ToWindows1251(text);
}

} // namespace

int toHandle(Window window) {
    return static_cast<int>(reinterpret_cast<std::uintptr_t>(window));
}

Window toWindow(int handle) {
    return reinterpret_cast<Window>(static_cast<std::uintptr_t>(handle));
}

std::string toPageText(const char* windows1251Text) {
    return windows1251ToUtf8(windows1251Text);
}

PageEvent nextEvent(int window) {
    int commandId = 0;
    int notificationCode = 0;
    const int kind = pageNextEvent(window, &commandId, &notificationCode);
    return {kind == pageCommandEvent ? DialogEvent::Kind::Command : DialogEvent::Kind::Other, commandId,
            notificationCode};
}

Window WebWindowSystem::dialogItem(Window dialog, int controlId) {
    return toWindow(pageDialogItem(toHandle(dialog), controlId));
}

void WebWindowSystem::enableWindow(Window window, bool enable) {
    pageEnableWindow(toHandle(window), enable ? 1 : 0);
}

void WebWindowSystem::setDialogItemText(Window dialog, int controlId, const char* text) {
    setWindowText(dialogItem(dialog, controlId), text);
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
    const int dialog = createTemplateDialog(templateName, toHandle(owner));
    if (dialog == 0) {
        return failedResult;
    }
    running_.push_back({dialog, false, 0});
    const auto self = [this, dialog] {
        return std::find_if(running_.begin(), running_.end(),
                            [dialog](const RunningDialog& running) { return running.handle == dialog; });
    };

    DialogEvent event;
    event.dialog = toWindow(dialog);
    event.kind = DialogEvent::Kind::Initialisation;
    // The dialog manager gives the focus to the first tab stop when the handler leaves it to it.
    const bool focusFirstTabStop = handler.handleEvent(event) == EventReply::Handled;
    if (!self()->ended) {
        pageShowDialog(dialog, focusFirstTabStop ? 1 : 0);
    }
    while (!self()->ended) {
        const PageEvent next = nextEvent(dialog);
        event.kind = next.kind;
        event.commandId = next.commandId;
        event.notificationCode = next.notificationCode;
        const EventReply reply = handler.handleEvent(event);
        // Default processing of Escape and the close box ends the dialog.
        if (reply == EventReply::NotHandled && next.kind == DialogEvent::Kind::Command &&
            next.commandId == IDC_CANCEL && !self()->ended) {
            endDialog(event.dialog, cancelledResult);
        }
    }
    const std::intptr_t result = self()->result;
    running_.erase(self());
    pageDestroyDialog(dialog);
    return result;
}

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

int WebWindowSystem::messageBox(Window owner, const char* text, const char* caption, unsigned flags) {
    return pageMessageBox(toHandle(owner), toPageText(text).c_str(), toPageText(caption).c_str(), flags);
}

} // namespace nerlo::web
