// The About box: its texts all come from the template AboutNerlo, so the logic only closes it.
#pragma once

#include "closing_dialog.hpp"

namespace nerlo {

class AboutDialog final : public ClosingDialog {
public:
    explicit AboutDialog(WindowSystem& ws) : ClosingDialog(ws) {}
};

} // namespace nerlo
