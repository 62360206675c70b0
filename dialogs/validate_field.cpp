/*
 * Checks one field's text against its limits and, on failure, shows an error box before returning
 * false.
 */
#include "validate_field.hpp"

namespace nerlo {

bool validateField(WindowSystem& ws, std::string_view text, float lower, float upper, float& value,
                   const char* label) {
    if (checkFieldValue(text, lower, upper, value)) {
        return true;
    }
    // Read before the box opens, since the box itself takes the focus.
    const Window owner = ws.focusWindow();
    ws.messageBox(owner, inputErrorMessage, label, errorBoxFlags);
    return false;
}

} // namespace nerlo
