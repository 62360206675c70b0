#!/usr/bin/env bash
# Screenshots of the Windows program under Wine on a virtual display: the main window and each dialog,
# saved as docs/screenshots/win32-*.png. The windows run in a Wine virtual desktop, where Wine draws
# their title bars (a bare X display has no window manager to do it).
# Usage: scripts/screenshots-windows.sh [BUILD_DIR [SCALE]]   (default build-win, configured by `make windows`)
#   SCALE: the display scaling in per cent (default 100); at another, Windows' font scaling is set to it
#   (LogPixels) and the pictures are saved as docs/screenshots/win32-SCALE-*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-win}
driver="$build_dir/app/win32/nerlo_screenshot_driver.exe"
out_dir="$root/docs/screenshots"
[ -f "$build_dir/CMakeCache.txt" ] || { echo "no Windows build in $build_dir: run make windows first" >&2; exit 1; }
cmake --build "$build_dir" --target nerlo_screenshot_driver -j 2
source "$root/app/win32/tests/wine-session.sh"

scale=${2:-100}
prefix=win32
wine_session_start "$build_dir" "wineprefix-screenshots-$scale" 1024x768
if [ "$scale" != 100 ]; then
    prefix=win32-$scale
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale / 100)) /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
fi
mkdir -p "$out_dir"

# The driver prints "SHOT name left top right bottom" for each window and waits for a line back.
coproc DRIVER { wine "$driver" 2>/dev/null; }
driver_pid=$DRIVER_PID
shots=0
while read -r -u "${DRIVER[0]}" kind name left top right bottom; do
    [ "$kind" = SHOT ] || continue
    bottom=${bottom%$'\r'}
    import -window root "$wine_session_dir/screen.png"
    convert "$wine_session_dir/screen.png" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage \
        "$out_dir/$prefix-$name.png"
    echo "docs/screenshots/$prefix-$name.png"
    shots=$((shots + 1))
    echo taken >&"${DRIVER[1]}"
done
wait "$driver_pid" || { echo "the screenshot driver failed after $shots pictures" >&2; exit 1; }
