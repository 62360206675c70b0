#!/usr/bin/env bash
# Installs the web page's npm packages (Playwright's driver, pinned in app/web/package-lock.json) into
# app/web/node_modules, unless they are there already. No browser is downloaded: Debian's Chromium is used.
set -euo pipefail
cd "$(dirname "$0")/../app/web"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
