#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree and checks it as a user and Debian's tools
# see it: lintian reports no errors, the AppStream metadata is valid, the files a user looks for are in
# place, and the manual pages render without warnings. Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack lintian appstreamcli dpkg-deb man; do
    command -v "$tool" >/dev/null ||
        { echo "check-package: $tool is missing; scripts/install-deps.sh installs it" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/*.deb)
[ -f "$deb" ] || { echo "check-package: no .deb was built" >&2; cat "$work/cpack.log"; exit 1; }
echo "package: $(basename "$deb")"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# lintian: errors fail, the rest is shown.
if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
    fail "lintian reports errors"
fi
cat "$work/lintian.log"

root="$work/root"
dpkg-deb -x "$deb" "$root"
expect() {
    for file in "$@"; do
        [ -e "$root/$file" ] || fail "the package lacks /$file"
    done
}
expect usr/bin/nerlo-calc usr/share/doc/nerlo/copyright usr/share/doc/nerlo/changelog.gz \
    usr/share/man/man1/nerlo-calc.1.gz
grep -q '^License: Expat' "$root/usr/share/doc/nerlo/copyright" || fail "the copyright file names no licence"
grep -qF 'Copyright (c) 2026 The Nerlo developers' "$root/usr/share/doc/nerlo/copyright" ||
    fail "the copyright file lacks the copyright line of LICENSE"

# The width and height in a PNG's header.
png_size() {
    local width height
    width=$(od -An -tx1 -j16 -N4 "$1" | tr -d ' \n')
    height=$(od -An -tx1 -j20 -N4 "$1" | tr -d ' \n')
    echo "$((16#$width))x$((16#$height))"
}

pages=(nerlo-calc)
if [ -e "$root/usr/bin/nerlo" ]; then
    pages+=(nerlo)
    expect usr/share/applications/nerlo.desktop usr/share/man/man1/nerlo.1.gz \
        usr/share/icons/hicolor/scalable/apps/nerlo.svg usr/share/metainfo/io.github.nerlo.Nerlo.metainfo.xml
    for size in 32 48 64 128 256; do
        icon="usr/share/icons/hicolor/${size}x$size/apps/nerlo.png"
        expect "$icon"
        [ "$(png_size "$root/$icon")" = "${size}x$size" ] || fail "/$icon is not ${size}x$size"
    done
    appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.nerlo.Nerlo.metainfo.xml" ||
        fail "the AppStream metadata is not valid"
fi

# The manual pages as `man` shows them: no formatting warnings, and nerlo-calc's tells its options,
# examples and exit statuses.
for page in "${pages[@]}"; do
    file="$root/usr/share/man/man1/$page.1.gz"
    [ -e "$file" ] || continue
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
done
calc_page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/nerlo-calc.1.gz" 2>/dev/null)
for section in OPTIONS EXAMPLES "EXIT STATUS" --pressure "nerlo-calc table" \
    "nerlo-calc table [options] PROPERTY... [FILE|-]"; do
    grep -qF -- "$section" <<<"$calc_page" || fail "man nerlo-calc does not show $section"
done
# The usage and the options as a person writes them, not in the parser's terms.
jargon=$(grep -E 'UINT|REQUIRED|SUBCOMMAND|\[OPTIONS\]|Positionals' <<<"$calc_page" || true)
[ -z "$jargon" ] || fail "man nerlo-calc shows the parser's terms: $jargon"

[ "$failures" -eq 0 ] && echo "check-package: $(basename "$deb") passed"
exit $((failures > 0))
