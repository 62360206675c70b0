// The About box: its texts all come from the template AboutNerlo, so the logic only closes it.
#pragma once

#include "window_system.hpp"

namespace nerlo {

class AboutDialog final : public DialogHandler {
public:
    explicit AboutDialog(WindowSystem& ws) : ws_(ws) {}

    EventReply handleEvent(const DialogEvent& event) override;

private:
    WindowSystem& ws_;
};

} // namespace nerlo
