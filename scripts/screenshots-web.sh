#!/usr/bin/env bash
# Screenshots of the web page (app/web/tools/screenshots.js) into docs/screenshots/, from the page
# built in BUILD/app/web (make web).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-build-web}")
"$root/scripts/web-node-modules.sh"
NERLO_PAGE_DIR="$build/app/web" exec node "$root/app/web/tools/screenshots.js" "$root/docs/screenshots"
