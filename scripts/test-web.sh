#!/usr/bin/env bash
# The web page's browser tests: the built page (BUILD/app/web) served from 127.0.0.1 and opened from its
# file, in headless Chromium driven by Playwright, and in headless Firefox ESR as a smoke test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
"$root/scripts/web-node-modules.sh"
cd "$root/app/web"
# WebSocket for the Firefox smoke test's WebDriver BiDi connection (Node 20 has it behind a flag)
NERLO_PAGE_DIR="$build/app/web" exec node --experimental-websocket --test --test-concurrency=1 --test-timeout=120000 tests/*.test.js
