#!/usr/bin/env bash
# Installs the web pages' npm packages, pinned in their lock files, unless they are there already:
# app/web (Playwright's driver, for the tests; no browser is downloaded: Debian's Chromium is used) and
# app/web/cast (the cast page's plotting library and its bundler).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for folder in app/web app/web/cast; do
    cd "$root/$folder"
    if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
        PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
    fi
done
