#!/usr/bin/env bash
# Serves the built web page on this machine only, at http://127.0.0.1:PORT/ (PORT 8000 by default).
set -euo pipefail
page_dir=${1:-build-web/app/web}
port=${PORT:-8000}
if [ ! -f "$page_dir/index.html" ]; then
    echo "serve-web: no page in $page_dir; build it with make web" >&2
    exit 1
fi
echo "Nerlo: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page_dir"
