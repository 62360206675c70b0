// Whether the desktop program has a display to show its window on, asked before Qt is started: Qt aborts
// with several lines about its platform plugin where there is none.
#pragma once

namespace nerlo::qt {

// The one line printed where there is no display (no newline).
inline constexpr const char* noDisplayMessage =
    "nerlo: the desktop program needs a graphical session (no display found); in a terminal, use nerlo-calc";

// True where Qt can show windows: a platform chosen with QT_QPA_PLATFORM other than xcb and wayland (such
// as offscreen), a Wayland socket named by WAYLAND_DISPLAY, or an X server on DISPLAY. A remote X display
// (host:N) is taken as there; only local ones are asked.
bool displayAvailable();

} // namespace nerlo::qt
