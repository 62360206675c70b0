#!/usr/bin/env bash
# Starts the desktop program built in BUILD_DIR (default: build). `make run` calls it after building.
set -euo pipefail
build="${1:-build}"
program="$build/app/qt/nerlo"

if [ ! -x "$program" ]; then
    echo "run-desktop: $program is not built (configure with -DNERLO_BUILD_QT=ON and build it first)" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run-desktop: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it on a desktop, or under a virtual display with 'xvfb-run -a make run', or without a window with 'QT_QPA_PLATFORM=offscreen make run'" >&2
    exit 1
fi
exec "$program"
