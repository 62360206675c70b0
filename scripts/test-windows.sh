#!/usr/bin/env bash
# Runs the tests of the Windows build under Wine on a virtual display: the cross-compiled unit tests of
# the library and the dialog logic, the tests that drive the real windows, and the real nerlo.exe; with
# the Linux build, nerlo-calc.exe against the Linux nerlo-calc (scripts/test-calc-windows.sh).
# Usage: scripts/test-windows.sh BUILD_DIR [LINUX_BUILD_DIR]
#   BUILD_DIR: the Windows build folder, normally build-win, built by `make test-windows`
#   LINUX_BUILD_DIR: the Linux build folder (build) with nerlo-calc and its tests
set -euo pipefail
build_dir=${1:?usage: $0 BUILD_DIR [LINUX_BUILD_DIR]}
linux_build_dir=${2:-}
scripts=$(cd "$(dirname "$0")" && pwd)
source "$scripts/../app/win32/tests/wine-session.sh"

wine_session_start "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j 2
if [ -n "$linux_build_dir" ]; then
    "$scripts/test-calc-windows.sh" "$build_dir" "$linux_build_dir"
fi
