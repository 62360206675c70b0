#!/usr/bin/env bash
# The web pages' benchmarks in headless Chromium, for the pages built in BUILD/app/web: the calculator's
# load time, page weight and Execute time (app/web/tools/bench.js), and the cast page's load, weight and
# a 10^5-row table from drop to plots, set against LINUX_BUILD's nerlo-calc (app/web/tools/bench_cast.js),
# and 10^6- and 10^7-row tables on four cores, with the renderer's memory (app/web/tools/bench_cast_big.js).
# Usage: scripts/bench-web.sh [BUILD [LINUX_BUILD]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
linux_build=$(realpath -m "${2:-build}")
"$root/scripts/web-node-modules.sh"
NERLO_PAGE_DIR="$build/app/web" node "$root/app/web/tools/bench.js"
NERLO_PAGE_DIR="$build/app/web" NERLO_CALC="$linux_build/cli/nerlo-calc" node "$root/app/web/tools/bench_cast.js"
NERLO_PAGE_DIR="$build/app/web" node "$root/app/web/tools/bench_cast_big.js"
