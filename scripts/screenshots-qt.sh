#!/usr/bin/env bash
# Screenshots of the Qt desktop program: the main window and every dialog, filled as a user fills them,
# grabbed offscreen into docs/screenshots/qt-*.png. Usage: scripts/screenshots-qt.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target nerlo_qt_screenshots -j 2
QT_QPA_PLATFORM=offscreen "$build/app/qt/nerlo_qt_screenshots" "$root/docs/screenshots"
