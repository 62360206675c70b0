// The shape the About, help and settings dialogs share: OK and Cancel (also the close box and Escape)
// end the dialog with 1; the initialisation and any other command are the dialog's own.
#pragma once

#include "resource_ids.h"
#include "window_system.hpp"

namespace nerlo {

class ClosingDialog : public DialogHandler {
public:
    EventReply handleEvent(const DialogEvent& event) final {
        switch (event.kind) {
        case DialogEvent::Kind::Initialisation:
            onInit(event.dialog);
            return EventReply::Handled;
        case DialogEvent::Kind::Command:
            if (event.commandId == IDC_OK || event.commandId == IDC_CANCEL) {
                ws_.endDialog(event.dialog, 1);
                return EventReply::Handled;
            }
            return onCommand(event);
        case DialogEvent::Kind::Other:
            break;
        }
        return EventReply::NotHandled;
    }

protected:
    explicit ClosingDialog(WindowSystem& ws) : ws_(ws) {}

    virtual void onInit(Window /*dialog*/) {}
    // A command other than OK and Cancel.
    virtual EventReply onCommand(const DialogEvent& /*event*/) { return EventReply::NotHandled; }

    WindowSystem& ws_;
};

} // namespace nerlo
