#!/usr/bin/env bash
# The web pages' browser tests: the built pages (BUILD/app/web) served from 127.0.0.1 and opened from their
# files, in headless Chromium driven by Playwright, and the calculator in headless Firefox ESR as a smoke
# test. The cast page's tables are compared with those of the Linux build's nerlo-calc
# (LINUX_BUILD/cli/nerlo-calc).
# Usage: scripts/test-web.sh [BUILD [LINUX_BUILD]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
linux_build=$(realpath -m "${2:-build}")
"$root/scripts/web-node-modules.sh"
cd "$root/app/web"
# WebSocket for the Firefox smoke test's WebDriver BiDi connection (Node 20 has it behind a flag)
NERLO_PAGE_DIR="$build/app/web" NERLO_CALC="$linux_build/cli/nerlo-calc" exec node --experimental-websocket --test \
    --test-concurrency=1 --test-timeout=120000 tests/*.test.js
