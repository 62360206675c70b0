# Sourced by scripts/test-windows.sh and scripts/screenshots-windows.sh: a virtual X display and a private
# Wine prefix for running the Windows build, both stopped when the calling script exits.
#
# wine_session_start BUILD_DIR [PREFIX_NAME [DESKTOP_SIZE]]
#   sets DISPLAY and WINEPREFIX (BUILD_DIR/PREFIX_NAME, default wineprefix, created on first use); with
#   DESKTOP_SIZE (for example 800x600) the Windows programs run in a Wine virtual desktop of that size,
#   where Wine draws the title bars itself.

wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
    if [ -n "${wine_session_xvfb_pid:-}" ]; then
        kill "$wine_session_xvfb_pid" 2>/dev/null || true
        wait "$wine_session_xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "${wine_session_dir:-}"
}

wine_session_start() {
    local build_dir prefix_name=${2:-wineprefix} desktop_size=${3:-}
    build_dir=$(cd "$1" && pwd)
    wine_session_dir=$(mktemp -d)
    trap wine_session_stop EXIT
    trap 'exit 130' INT TERM

    # Xvfb picks a free display itself and reports its number.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$wine_session_dir/display" \
        >"$wine_session_dir/xvfb.log" 2>&1 &
    wine_session_xvfb_pid=$!
    local tries=0
    until [ -s "$wine_session_dir/display" ]; do
        if ! kill -0 "$wine_session_xvfb_pid" 2>/dev/null || [ $((tries += 1)) -gt 100 ]; then
            echo "Xvfb did not start:" >&2
            cat "$wine_session_dir/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$wine_session_dir/display")"

    # The Windows texts are shown through the wide-character API, so they must appear right in the
    # plain C locale too, where Wine's ANSI code page is 1252.
    export LANG=C LC_ALL=C
    export WINEPREFIX="$build_dir/$prefix_name" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix $WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # Wine draws the title-bar buttons with its symbol font Marlett, which Debian's Wine does not find in
    # /usr/share/wine/fonts (package fonts-wine) by itself: without it the buttons show as "0 1 r".
    local marlett=/usr/share/wine/fonts/marlett.ttf
    if [ -f "$marlett" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
        cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    if [ -n "$desktop_size" ]; then
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop_size" /f >/dev/null 2>&1
        wineserver -k 2>/dev/null || true
        wineserver -w
    fi
    # One server for the whole session: each test program then starts in a fraction of a second. Wine's
    # own background processes (services, the desktop) start now, detached from the caller's output:
    # started by a test they would keep its output pipe open and ctest would wait for them.
    wineserver -p
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1
}
