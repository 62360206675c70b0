#!/usr/bin/env bash
# Screenshots of the web pages (app/web/tools/screenshots.js, screenshots_cast.js) into docs/screenshots/,
# from the pages built in BUILD/app/web (make web).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
"$root/scripts/web-node-modules.sh"
NERLO_PAGE_DIR="$build/app/web" node "$root/app/web/tools/screenshots.js" "$root/docs/screenshots"
NERLO_PAGE_DIR="$build/app/web" node "$root/app/web/tools/screenshots_cast.js" "$root/docs/screenshots"
