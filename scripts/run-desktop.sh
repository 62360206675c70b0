#!/usr/bin/env bash
# Starts the desktop program built in BUILD_DIR (default: build). `make run` calls it after building.
# Where there is no display the program itself says so in one line and exits with 1.
set -euo pipefail
build="${1:-build}"
program="$build/app/qt/nerlo"

if [ ! -x "$program" ]; then
    echo "run-desktop: $program is not built (configure with -DNERLO_BUILD_QT=ON and build it first)" >&2
    exit 1
fi
exec "$program"
