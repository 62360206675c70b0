/*
 * Ends the dialog with 1 on OK or Cancel, reports the initialisation as handled without doing
 * anything for it, and leaves other commands and events unhandled.
 */
#include "about_dialog.hpp"

#include "resource_ids.h"

namespace nerlo {

EventReply AboutDialog::handleEvent(const DialogEvent& event) {
    switch (event.kind) {
    case DialogEvent::Kind::Initialisation:
        return EventReply::Handled;
    case DialogEvent::Kind::Command:
        if (event.commandId == IDC_OK || event.commandId == IDC_CANCEL) {
            ws_.endDialog(event.dialog, 1);
            return EventReply::Handled;
        }
        return EventReply::NotHandled;
    case DialogEvent::Kind::Other:
        break;
    }
    return EventReply::NotHandled;
}

} // namespace nerlo
