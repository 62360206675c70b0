#!/usr/bin/env bash
# Starts the desktop program built in BUILD_DIR (default: build). `make run` calls it after building.
set -euo pipefail
build="${1:-build}"
program="$build/app/qt/nerlo"

if [ ! -x "$program" ]; then
    echo "run-desktop: $program is not built (configure with -DNERLO_BUILD_QT=ON and build it first)" >&2
    exit 1
fi
how_to_run="run it on a desktop, or under a virtual display with 'xvfb-run -a make run', or without a window with 'QT_QPA_PLATFORM=offscreen make run'"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-desktop: no display (DISPLAY and WAYLAND_DISPLAY are unset); $how_to_run" >&2
    exit 1
fi
# A local X display (":N", ":N.S") listens on the socket /tmp/.X11-unix/XN, as a file or in the abstract
# namespace. Where there is none, Qt would abort with several lines about its platform plugin.
if [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
    [[ "${DISPLAY:-}" =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
    socket="/tmp/.X11-unix/X${BASH_REMATCH[2]}"
    if [ ! -S "$socket" ] && ! grep -qF " @$socket" /proc/net/unix 2>/dev/null; then
        echo "run-desktop: no X server on the display $DISPLAY; $how_to_run" >&2
        exit 1
    fi
fi
exec "$program"
