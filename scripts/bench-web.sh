#!/usr/bin/env bash
# The web page's benchmark (app/web/tools/bench.js): load time, page weight and Execute time in headless
# Chromium, for the page built in BUILD/app/web.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
"$root/scripts/web-node-modules.sh"
NERLO_PAGE_DIR="$build/app/web" exec node "$root/app/web/tools/bench.js"
