#!/usr/bin/env bash
# The desktop program started where there is no display to show its window on, by `make run` and as the
# installed `nerlo`: one line that says it needs a graphical session and points to nerlo-calc, no
# suggestion of a virtual display, and exit status 1, instead of Qt's abort; --version and --help
# answered without one.
# Usage: test_run_desktop.sh RUN_SCRIPT BUILD_DIR
set -uo pipefail
run_script=$1
build_dir=$2
calc_version=$("$build_dir/cli/nerlo-calc" --version)

# A local display number that no X server listens on.
free_display=900
while [ -S "/tmp/.X11-unix/X$free_display" ] || grep -qF " @/tmp/.X11-unix/X$free_display" /proc/net/unix; do
    free_display=$((free_display + 1))
done

failures=0
check() { # description, then the environment to run in
    local description=$1
    shift
    local how output status
    for how in "$run_script $build_dir" "$build_dir/app/qt/nerlo"; do
        # shellcheck disable=SC2086 # the command and its argument
        output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" $how 2>&1 </dev/null)
        status=$?
        if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$output" | wc -l)" -ne 1 ] ||
            [[ "$output" != *"graphical session"*nerlo-calc* ]] || [[ "$output" == *xvfb* ]]; then
            echo "FAIL $description ($how): exit $status, output:"
            printf '%s\n' "$output"
            failures=$((failures + 1))
        else
            echo "ok   $description ($how): $output"
        fi
    done
}

check "no DISPLAY"
check "a display without an X server" DISPLAY=":$free_display"
check "a screen of a display without an X server" DISPLAY=":$free_display.0"
check "the xcb platform chosen, no X server" QT_QPA_PLATFORM=xcb DISPLAY=":$free_display"
check "a Wayland display that is not running" WAYLAND_DISPLAY=wayland-$free_display XDG_RUNTIME_DIR=/tmp
# --version and --help answer in the terminal with no display, and start no window.
expected_version="nerlo ${calc_version#nerlo-calc }"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build_dir/app/qt/nerlo" --version 2>&1 </dev/null)
status=$?
if [ "$status" -eq 0 ] && [ "$output" = "$expected_version" ]; then
    echo "ok   --version without a display: $output"
else
    echo "FAIL --version without a display: exit $status, output: $output (expected $expected_version)"
    failures=$((failures + 1))
fi
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build_dir/app/qt/nerlo" --help 2>&1 </dev/null)
status=$?
if [ "$status" -eq 0 ] && [[ "$output" == "Usage: nerlo"*nerlo-calc* ]]; then
    echo "ok   --help without a display"
else
    echo "FAIL --help without a display: exit $status, output: $output"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
