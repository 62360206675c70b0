#!/usr/bin/env bash
# Runs the tests of the Windows build under Wine on a virtual display: the cross-compiled unit tests of
# the library and the dialog logic, the tests that drive the real windows, and the real nerlo.exe.
# Usage: scripts/test-windows.sh BUILD_DIR   (the Windows build folder, normally build-win, built by `make test-windows`)
set -euo pipefail
build_dir=${1:?usage: $0 BUILD_DIR}
source "$(dirname "$0")/../app/win32/tests/wine-session.sh"

wine_session_start "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j 2
