#!/usr/bin/env bash
# `make run` where there is no display to show the window on: one line that says so and how to run it,
# and a non-zero exit, instead of Qt's abort. Usage: test_run_desktop.sh RUN_SCRIPT BUILD_DIR
set -uo pipefail
run_script=$1
build_dir=$2

# A local display number that no X server listens on.
free_display=900
while [ -S "/tmp/.X11-unix/X$free_display" ] || grep -qF " @/tmp/.X11-unix/X$free_display" /proc/net/unix; do
    free_display=$((free_display + 1))
done

failures=0
check() { # description, then the environment to run the script in
    local description=$1
    shift
    local output status
    output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$run_script" "$build_dir" 2>&1 </dev/null)
    status=$?
    if [ "$status" -eq 0 ] || [ "$(printf '%s\n' "$output" | wc -l)" -ne 1 ] || [[ "$output" != *xvfb-run* ]]; then
        echo "FAIL $description: exit $status, output:"
        printf '%s\n' "$output"
        failures=$((failures + 1))
    else
        echo "ok   $description: $output"
    fi
}

check "no DISPLAY" 
check "a display without an X server" DISPLAY=":$free_display"
check "a screen of a display without an X server" DISPLAY=":$free_display.0"
[ "$failures" -eq 0 ]
