#!/usr/bin/env bash
# Tests the files of a release as a user gets them: the checksums, what each archive holds, and that the
# programs in them start (the Windows ones under Wine on a virtual display).
# Usage: scripts/release/test-release.sh DIST   (the folder `make release` filled)
# Each file in DIST is tested; SHA256SUMS must name exactly those files.
set -euo pipefail
release_dir=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$release_dir/../.." && pwd)
dist=$(cd "${1:?usage: $0 DIST}" && pwd)

scratch=$(mktemp -d)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

# The version is read back from the names of the files, so that every file must agree with the others.
sums=$dist/SHA256SUMS
[ -s "$sums" ] || { echo "FAIL: $sums is missing" >&2; exit 1; }
if (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS); then pass "SHA256SUMS"; else fail "SHA256SUMS does not match the files"; fi
listed=$(awk '{print $2}' "$sums" | sort)
present=$(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists [$listed], the folder holds [$present]"
# A release's version is VERSION's (2.2); a development build's says what it is: 2.3.dev0+gabc1234.
v='\([0-9][0-9a-z.]*[0-9]\(+[0-9a-z.]*[0-9a-z]\)\{0,1\}\)'
version=$(sed -n "s/^nerlo-$v\\.tar\\.gz\$/\\1/p;s/^python\\/nerlo-$v\\.tar\\.gz\$/\\1/p;s/^nerlo-$v-windows-x86\\.zip\$/\\1/p;s/^nerlo_${v}_amd64\\.deb\$/\\1/p;s/^nerlo-$v-cp3.*\\.whl\$/\\1/p;s/^nerlo-web-$v\\.zip\$/\\1/p" <<<"$present" | sort -u)
[ "$(wc -l <<<"$version")" -eq 1 ] || { echo "FAIL: the files name no single version: $version" >&2; exit 1; }
echo "release files of version $version"
case $version in *dirty*) fail "the files are of a modified tree ($version): a release is built from a commit" ;; esac

# The dialog's text of the sound speed at 1000 dbar, 10 degC, salinity 35.
calc_args=(sound-speed -p 1000 -t 10 -s 35)
calc_expected=1506.292

test_source() {
    local archive=$dist/nerlo-$version.tar.gz
    local names
    names=$(tar -tzf "$archive") || { fail "$archive is no tar.gz"; return; }
    if grep -qv "^nerlo-$version/" <<<"$names"; then fail "$archive: members outside nerlo-$version/"; fi
    for needed in CMakeLists.txt LICENSE README.md Makefile scripts/release/release.sh; do
        grep -qx "nerlo-$version/$needed" <<<"$names" || fail "$archive lacks $needed"
    done
    # Files 0644, programs and folders 0755, owned by no one in particular.
    local modes
    modes=$(tar -tvzf "$archive" | awk '$1 !~ /^l/ {print substr($1, 2)}' | sort -u | tr '\n' ' ')
    [ "$modes" = "rw-r--r-- rwxr-xr-x " ] || fail "$archive: modes other than 0644 and 0755: $modes"
    # What a user unpacks is a source tree that configures, and knows which version it is.
    tar -xzf "$archive" -C "$scratch"
    if cmake -S "$scratch/nerlo-$version" -B "$scratch/source-build" -DNERLO_BUILD_QT=OFF -DNERLO_BUILD_TESTS=OFF \
        >"$scratch/source-configure.log" 2>&1; then
        grep -qF "#define NERLO_VERSION \"$version\"" "$scratch/source-build/resources/version/nerlo_version.h" ||
            fail "the unpacked source archive builds as $(grep -o '"[^"]*"' "$scratch/source-build/resources/version/nerlo_version.h" | head -n 1), not $version"
        pass "source archive: nerlo-$version/, files 0644 and 0755, configures as version $version"
    else
        fail "the unpacked source archive does not configure:"
        tail -n 20 "$scratch/source-configure.log" >&2
    fi
}

test_windows() {
    local archive=$dist/nerlo-$version-windows-x86.zip top=nerlo-$version-windows-x86
    local expected_names
    expected_names=$(printf '%s\n' "$top/" "$top/LICENSE.txt" "$top/README.txt" "$top/nerlo-calc.exe" "$top/nerlo.exe")
    local names
    names=$(unzip -Z1 "$archive" | sort)
    [ "$names" = "$expected_names" ] || fail "$archive holds [$names], expected [$expected_names]"
    unzip -q "$archive" -d "$scratch/windows"
    local readme=$scratch/windows/$top/README.txt
    # Notepad's forms: a byte order mark, CRLF line ends; both languages and this version.
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte order mark"
    grep -q $'[^\r]$' "$readme" && fail "README.txt has lines without CRLF"
    grep -q "Nerlo $version для Windows" "$readme" || fail "README.txt does not name version $version in Russian"
    grep -q "Nerlo $version for Windows" "$readme" || fail "README.txt does not name version $version in English"
    grep -q "11000 дбар" "$readme" && grep -q "11000 dbar" "$readme" || fail "README.txt lacks the limits of the fields"
    cmp -s <(tr -d '\r' <"$scratch/windows/$top/LICENSE.txt") "$root/LICENSE" || fail "LICENSE.txt is not LICENSE"
    # 32-bit programs that need only the DLLs of Windows itself: the MinGW runtime is linked in.
    local program dlls
    for program in "$scratch/windows/$top"/*.exe; do
        i686-w64-mingw32-objdump -f "$program" | grep -q "file format pei-i386" || fail "$(basename "$program") is not a 32-bit Windows program"
        dlls=$(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]')
        grep -qvxE 'kernel32\.dll|user32\.dll|gdi32\.dll|comctl32\.dll|msvcrt\.dll|advapi32\.dll|shell32\.dll' <<<"$dlls" &&
            fail "$(basename "$program") needs DLLs that Windows does not have: $(tr '\n' ' ' <<<"$dlls")"
    done

    # What Windows reads from the programs: the manifests (of nerlo.exe: DPI awareness, the Windows
    # versions, common controls 6), the version resource and the icon at every size of both.
    local manifest version_strings icon_sizes
    manifest=$(wrestool -x --raw --type=24 "$scratch/windows/$top/nerlo.exe" 2>/dev/null) || true
    for needed in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">system</dpiAwareness>' \
        '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
        '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
        '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
        grep -qF "$needed" <<<"$manifest" || fail "nerlo.exe: the manifest lacks $needed"
    done
    # nerlo-calc.exe's: the Windows versions, long paths, UTF-8 as its ANSI code page.
    manifest=$(wrestool -x --raw --type=24 "$scratch/windows/$top/nerlo-calc.exe" 2>/dev/null) || true
    for needed in '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
        '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
        '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
        '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
        grep -qF "$needed" <<<"$manifest" || fail "nerlo-calc.exe: the manifest lacks $needed"
    done
    for program in nerlo.exe nerlo-calc.exe; do
        version_strings=$(wrestool -x --raw --type=16 "$scratch/windows/$top/$program" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
            tr -c '[:print:]' '\n' | grep -v '^$' | tr '\n' '|') || true
        for needed in "|ProductName|Nerlo|" "|ProductVersion|$version|" "|FileVersion|$version|" \
            "|OriginalFilename|$program|" "|LegalCopyright|Copyright (c) 2026 The Nerlo developers|" "|FileDescription|"; do
            grep -qF -- "$needed" <<<"|$version_strings" || fail "$program: the version resource lacks $needed"
        done
        icon_sizes=$(wrestool -x --type=14 "$scratch/windows/$top/$program" 2>/dev/null >"$scratch/icon.ico" &&
            icotool -l "$scratch/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ') || true
        [ "$icon_sizes" = "16x16 24x24 32x32 48x48 256x256 " ] || fail "$program: the icon's sizes are [$icon_sizes], not 16 to 256"
    done

    (
        source "$root/app/win32/tests/wine-session.sh"
        wine_session_start "$scratch" wineprefix >/dev/null
        cd "$scratch/windows/$top"
        # The main window, captioned "Nerlo", appears.
        wine nerlo.exe >/dev/null 2>&1 &
        local program=$! window="" tries=0
        while [ -z "$window" ] && [ $((tries += 1)) -le 100 ] && kill -0 "$program" 2>/dev/null; do
            window=$(xdotool search --name '^Nerlo$' 2>/dev/null | head -n 1) || true
            [ -n "$window" ] || sleep 0.2
        done
        kill "$program" 2>/dev/null || true
        wait "$program" 2>/dev/null || true
        if [ -n "$window" ]; then echo "ok:   nerlo.exe from the zip opens its main window under Wine"; else
            echo "FAIL: nerlo.exe from the zip showed no main window under Wine" >&2
            exit 1
        fi
        local value
        value=$(wine nerlo-calc.exe "${calc_args[@]}" 2>&1) || true
        if [ "$value" = "$calc_expected" ]; then echo "ok:   nerlo-calc.exe from the zip computes under Wine"; else
            echo "FAIL: nerlo-calc.exe from the zip printed '$value', expected $calc_expected" >&2
            exit 1
        fi
    ) || failures=$((failures + 1))
}

test_deb() {
    local deb=$dist/nerlo_${version}_amd64.deb before=$failures
    local field
    for field in "Package: nerlo" "Version: $version" "Architecture: amd64"; do
        dpkg-deb -f "$deb" | grep -qx "$field" || fail "$deb: control has no '$field'"
    done
    dpkg-deb -x "$deb" "$scratch/deb"
    for program in usr/bin/nerlo usr/bin/nerlo-calc; do
        [ -x "$scratch/deb/$program" ] || fail "$deb lacks $program"
    done
    grep -q "^License: Expat" "$scratch/deb/usr/share/doc/nerlo/copyright" ||
        fail "$deb: the copyright file names no MIT (Expat) licence"
    local value
    value=$("$scratch/deb/usr/bin/nerlo-calc" "${calc_args[@]}" 2>&1) || true
    [ "$value" = "$calc_expected" ] || fail "nerlo-calc from the .deb printed '$value', expected $calc_expected"
    value=$("$scratch/deb/usr/bin/nerlo-calc" --version 2>&1) || true
    [ "$value" = "nerlo-calc $version" ] || fail "nerlo-calc --version from the .deb printed '$value'"
    # Debian's hardening, read back from the programs: position independent, read-only relocations
    # bound at load, the stack protector and FORTIFY's checked functions; and no .comment section.
    local dynamic symbols
    for program in usr/bin/nerlo usr/bin/nerlo-calc; do
        [ -e "$scratch/deb/$program" ] || continue
        dynamic=$(readelf -d "$scratch/deb/$program")
        symbols=$(readelf --dyn-syms -W "$scratch/deb/$program")
        readelf -h "$scratch/deb/$program" | grep -q 'Type: *DYN' || fail "/$program is not position independent"
        readelf -l "$scratch/deb/$program" | grep -q GNU_RELRO || fail "/$program has no read-only relocations (RELRO)"
        grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "/$program binds its symbols lazily (no BIND_NOW)"
        grep -q '__stack_chk_fail' <<<"$symbols" || fail "/$program has no stack protector"
        grep -qE '__[a-z0-9_]+_chk(@|$| )' <<<"$symbols" || fail "/$program calls no FORTIFY-checked function"
        readelf -S -W "$scratch/deb/$program" | grep -qF ' .comment ' && fail "/$program keeps its .comment section"
    done
    if command -v lintian >/dev/null; then
        local tags
        tags=$(lintian --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -E 'hardening|binary-has-unneeded-section' || true)
        [ -z "$tags" ] || fail "lintian on $deb: $tags"
    fi
    if [ -e "$scratch/deb/usr/bin/nerlo" ]; then
        local shots
        shots=$(cd "$scratch/deb/usr/share/doc/nerlo/screenshots" 2>/dev/null && ls ./*.png 2>/dev/null | wc -l)
        [ "${shots:-0}" -gt 0 ] || fail "$deb ships no screenshots of the desktop program"
    fi
    [ "$failures" -gt "$before" ] || pass "Debian package: control, programs hardened (PIE, RELRO, BIND_NOW, stack protector, FORTIFY, no .comment), nerlo-calc computes"
}

test_wheel() {
    local wheel=$dist/$1 before=$failures venv=$scratch/venv
    # A user's virtual environment over Debian's numpy: pip resolves the dependency there, offline.
    /usr/bin/python3 -m venv --system-site-packages "$venv"
    if ! "$venv/bin/python" -m pip install -q --no-index --disable-pip-version-check "$wheel"; then
        fail "$1 does not install into a virtual environment"
        return
    fi
    local platform
    platform=$(unzip -p "$wheel" "nerlo-$version.dist-info/METADATA" | sed -n 's/^Platform: //p')
    [[ "$platform" == *Linux*x86_64*glibc*CPython* ]] || fail "$1: the metadata names no systems it runs on (Platform: $platform)"
    local installed
    installed=$(cd "$scratch" && "$venv/bin/python" -c 'import nerlo; print(nerlo.__file__)')
    [[ "$installed" == "$venv"/* ]] || fail "import nerlo found $installed, not the installed wheel"
    # The package's own tests, run from outside the source tree so that `import nerlo` finds the installed
    # package; against nerlo-calc of the .deb when there is one.
    local calc=()
    if [ -f "$dist/nerlo_${version}_amd64.deb" ]; then
        dpkg-deb -x "$dist/nerlo_${version}_amd64.deb" "$scratch/wheel-deb"
        calc=(NERLO_CALC="$scratch/wheel-deb/usr/bin/nerlo-calc")
    fi
    if (cd "$scratch" && env "${calc[@]}" PYTHONDONTWRITEBYTECODE=1 "$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests" \
        >"$scratch/wheel-tests.log" 2>&1); then
        [ "$failures" -gt "$before" ] || pass "wheel: installs into a virtual environment, $(tail -n 1 "$scratch/wheel-tests.log")"
    else
        fail "the Python tests fail with the installed wheel:"
        tail -n 30 "$scratch/wheel-tests.log" >&2
    fi
}

# The source distribution as pip users outside Debian 12 get it: pip builds it in a fresh virtual
# environment (Debian's pybind11 and numpy standing in for the ones pip would fetch), and the package's
# tests, from the source distribution itself, pass with what it installed.
test_sdist() {
    local sdist=$dist/python/nerlo-$version.tar.gz before=$failures venv=$scratch/sdist-venv
    local names
    names=$(tar -tzf "$sdist") || { fail "$sdist is no tar.gz"; return; }
    grep -qv "^nerlo-$version/" <<<"$names" && fail "$sdist: members outside nerlo-$version/"
    for needed in PKG-INFO pyproject.toml setup.py README.md LICENSE VERSION CMakeLists.txt python/tests; do
        grep -qxF -e "nerlo-$version/$needed" -e "nerlo-$version/$needed/" <<<"$names" || fail "$sdist lacks $needed"
    done
    tar -xzOf "$sdist" "nerlo-$version/PKG-INFO" | grep -qx "Version: $version" ||
        fail "$sdist: PKG-INFO names another version than $version"
    /usr/bin/python3 -m venv --system-site-packages "$venv"
    if ! CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-4} "$venv/bin/python" -m pip install -q --no-index --no-build-isolation \
        --disable-pip-version-check "$sdist" >"$scratch/sdist-install.log" 2>&1; then
        fail "pip does not build and install $sdist:"
        tail -n 30 "$scratch/sdist-install.log" >&2
        return
    fi
    local installed
    installed=$(cd "$scratch" && "$venv/bin/python" -c 'import nerlo, importlib.metadata as m; print(nerlo.__file__, m.version("nerlo"))')
    [[ "$installed" == "$venv"/*" $version" ]] || fail "the source distribution installed [$installed], not $version in $venv"
    mkdir -p "$scratch/sdist"
    tar -xzf "$sdist" -C "$scratch/sdist"
    if (cd "$scratch" && PYTHONDONTWRITEBYTECODE=1 "$venv/bin/python" -m pytest -q -p no:cacheprovider \
        "$scratch/sdist/nerlo-$version/python/tests" >"$scratch/sdist-tests.log" 2>&1); then
        [ "$failures" -gt "$before" ] || pass "Python source distribution: pip builds it in a fresh virtual environment, $(tail -n 1 "$scratch/sdist-tests.log")"
    else
        fail "the Python tests fail with the package built from the source distribution:"
        tail -n 30 "$scratch/sdist-tests.log" >&2
    fi
}

test_web() {
    local archive=$dist/nerlo-web-$version.zip top=nerlo-web-$version
    local names
    names=$(unzip -Z1 "$archive")
    grep -qv "^$top/" <<<"$names" && fail "$archive: members outside $top/"
    for page in index.html cast.html cast.js nerlo_cast.js; do
        grep -qx "$top/$page" <<<"$names" || fail "$archive has no $top/$page"
    done
    unzip -q "$archive" -d "$scratch/web"
    cmp -s "$scratch/web/$top/LICENSE.txt" "$root/LICENSE" || fail "$archive: LICENSE.txt is not LICENSE"
    grep -q "Nerlo $version web page" "$scratch/web/$top/README.txt" && grep -q 'index.html' "$scratch/web/$top/README.txt" ||
        fail "$archive: no README.txt naming version $version and how to open the page"
    # The page's own browser test of a page opened from its file: headless Chromium computes a value.
    "$root/scripts/web-node-modules.sh" >/dev/null
    if (cd "$root/app/web" && NERLO_PAGE_DIR="$scratch/web/$top" node --test --test-name-pattern='opened from its file' \
        --test-timeout=120000 tests/page.test.js >"$scratch/web-test.log" 2>&1) &&
        grep -q '^# pass 1$' "$scratch/web-test.log"; then
        pass "web zip: the page unpacked opens from file:// in headless Chromium and computes 1506.292"
    else
        fail "the unpacked web page fails its test from file://:"
        tail -n 30 "$scratch/web-test.log" >&2
    fi
}

for file in $present; do
    case "$file" in
        nerlo-"$version".tar.gz) test_source ;;
        nerlo-"$version"-windows-x86.zip) test_windows ;;
        nerlo_"$version"_amd64.deb) test_deb ;;
        nerlo-"$version"-cp3*-linux_x86_64.whl) test_wheel "$file" ;;
        python/nerlo-"$version".tar.gz) test_sdist ;;
        nerlo-web-"$version".zip) test_web ;;
        *) fail "$file: not a file of the release" ;;
    esac
done

if [ "$failures" -gt 0 ]; then
    echo "test-release: $failures failure(s) in $dist" >&2
    exit 1
fi
echo "test-release: every file of release $version in $dist passed"
