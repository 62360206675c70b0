#!/usr/bin/env bash
# make release: builds what users download into dist/, reproducibly, with SHA256SUMS over it.
#
# Usage: scripts/release/release.sh [PIECE...]
#   PIECE: source, windows, deb, wheel, sdist, web (default: all of them). Each piece named must be built; any
#   failure, or a piece whose file does not come out, stops the release with an error.
#
# Environment: NERLO_DIST (output folder, default dist/), NERLO_RELEASE_BUILD (build folders, default
# build-release/), JOBS (parallel build jobs).
#
# Reproducible: the same commit gives the same bytes on any machine with the same Debian packages.
# Every timestamp is the last commit's (SOURCE_DATE_EPOCH), the build folder's path is mapped away
# (-ffile-prefix-map), the Windows programs carry no link time (--no-insert-timestamp), and the zip
# archives are written with sorted members and fixed modes and times (deterministic_zip.py).
set -euo pipefail
release_dir=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$release_dir/../.." && pwd)
cd "$root"

all_pieces=(source windows deb wheel sdist web)
pieces=("$@")
[ ${#pieces[@]} -gt 0 ] || pieces=("${all_pieces[@]}")
for piece in "${pieces[@]}"; do
    case " ${all_pieces[*]} " in
        *" $piece "*) ;;
        *) echo "release: unknown piece '$piece' (pieces: ${all_pieces[*]})" >&2; exit 2 ;;
    esac
done

dist=${NERLO_DIST:-$root/dist}
work=${NERLO_RELEASE_BUILD:-$root/build-release}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
python=/usr/bin/python3

if ! git rev-parse --verify -q HEAD >/dev/null; then
    echo "release: $root is not a git checkout with a commit: the release is made from one" >&2
    exit 1
fi
# The files are named after the tree they are built from: a modified tree would give programs that are
# not the commit's under its name (2.2+dirty at best).
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: the tree has changes not committed (git status): commit or stash them first; a release is" >&2
    echo "release: built from a commit as it is" >&2
    git status --short --untracked-files=no >&2
    exit 1
fi

# The one version source, VERSION: "2.2" on the release commit, the next development version
# ("2.3.dev0") from the commit after it on, whose builds say "2.3.dev0+gabc1234". CMake, the programs
# and the Python package read it the same way (cmake/NerloVersion.cmake).
number=$(tr -d '[:space:]' <VERSION 2>/dev/null) || true
if ! [[ "$number" =~ ^[0-9]+(\.[0-9]+)+(\.dev[0-9]+)?$ ]]; then
    echo "release: the file VERSION holds no version MAJOR.MINOR[.PATCH][.devN]" >&2
    exit 1
fi
version=$(cmake -DNERLO_SOURCE_DIR="$root" -P cmake/NerloVersion.cmake)
if [ "$version" = "$number" ]; then
    # A release names its changes: CHANGELOG.md has a section "## [2.2] - DATE" for it.
    if ! grep -qE "^## \[${number//./\\.}\] - [0-9]{4}-[0-9]{2}-[0-9]{2}$" CHANGELOG.md; then
        echo "release: CHANGELOG.md has no section \"## [$number] - YYYY-MM-DD\" for the version $number of the" >&2
        echo "release: file VERSION: move the changes of [Unreleased] into one on the release commit" >&2
        exit 1
    fi
else
    echo "release: note: VERSION is the development version $number: the files are of $version, no release" >&2
fi

# Everything that could differ between two machines or two runs is fixed here.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
prefix_map="-ffile-prefix-map=$root/=  -ffile-prefix-map=$work/=build/"

rm -rf "$dist"
mkdir -p "$dist" "$work"
made=()

step() { echo "== release $version: $*"; }

# Configures a fresh build folder from a preset of CMakePresets.json, without the tests: compiler and
# linker flags from the environment are read only then.
configure_fresh() {
    local preset=$1 build=$2
    shift 2
    rm -rf "$build"
    cmake --preset "$preset" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNERLO_BUILD_TESTS=OFF "$@" \
        >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; return 1; }
}

# The file a step promised; missing, it ends the release.
expect() {
    if [ ! -s "$1" ]; then
        echo "release: $1 was not made" >&2
        exit 1
    fi
    made+=("${1#"$dist"/}")
}

build_source() {
    step "source archive"
    local name=nerlo-$version
    # Files 0644, programs 0755 (git's own default leaves them group-writable); cmake/describe.txt
    # gets the commit, so that a build of the unpacked archive knows its version.
    git -c tar.umask=0022 archive --format=tar --prefix="$name/" HEAD | gzip -n -9 >"$dist/$name.tar.gz"
    expect "$dist/$name.tar.gz"
}

build_windows() {
    step "Windows programs (32-bit, MinGW)"
    local build=$work/windows
    # -s strips at the link: strip(1) would stamp the file with the time it ran.
    CXXFLAGS="$prefix_map" LDFLAGS="-s -Wl,--no-insert-timestamp" \
        configure_fresh windows-cross "$build"
    cmake --build "$build" --target nerlo nerlo-calc -j "$jobs"

    local name=nerlo-$version-windows-x86
    local stage=$work/stage/$name
    rm -rf "$work/stage"
    mkdir -p "$stage"
    cp "$build/app/win32/nerlo.exe" "$build/cli/nerlo-calc.exe" "$stage/"
    # Notepad on every Windows reads UTF-8 with a byte order mark and CRLF line ends.
    { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$release_dir/windows-README.txt"; } \
        >"$stage/README.txt"
    sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
    chmod 644 "$stage"/*
    "$python" "$release_dir/deterministic_zip.py" "$dist/$name.zip" "$stage"
    expect "$dist/$name.zip"
}

build_deb() {
    step "Debian package"
    local build=$work/linux
    # Debian's hardening, as a package built by dpkg-buildpackage has it: stack protector, FORTIFY,
    # read-only relocations bound at load (hardening=+all adds BIND_NOW). The library's own options
    # (-ffp-contract=off, -fno-fast-math) come after these and stay; -O3 of the Release build too.
    local hardening=(env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
    local deb_cxxflags deb_ldflags
    deb_cxxflags="$("${hardening[@]}" CPPFLAGS) $("${hardening[@]}" CXXFLAGS)"
    deb_ldflags=$("${hardening[@]}" LDFLAGS)
    # The programs are stripped as dh_strip does, .comment (the compiler's version) and .note with it.
    CXXFLAGS="$deb_cxxflags $prefix_map" LDFLAGS="$deb_ldflags" \
        configure_fresh linux "$build" -DCMAKE_STRIP="$release_dir/strip-for-debian.sh"
    cmake --build "$build" -j "$jobs"
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; return 1; }
    local deb=nerlo_${version}_amd64.deb
    if [ ! -f "$build/$deb" ]; then
        echo "release: cpack made no $deb:" >&2
        ls "$build"/*.deb >&2 2>/dev/null || true
        exit 1
    fi
    cp "$build/$deb" "$dist/$deb"
    expect "$dist/$deb"
}

build_wheel() {
    step "Python wheel"
    local out=$work/wheel
    # setuptools builds inside python/: a fresh build there reads the compiler flags anew.
    rm -rf "$out" python/build python/*.egg-info
    # Offline: the build dependencies are Debian's (numpy, pybind11, setuptools, wheel), never downloaded.
    CXXFLAGS="$prefix_map" CMAKE_BUILD_PARALLEL_LEVEL=$jobs "$python" -m pip wheel --no-build-isolation --no-deps \
        --no-index --disable-pip-version-check -w "$out" ./python >"$work/wheel.log" 2>&1 ||
        { cat "$work/wheel.log" >&2; return 1; }
    rm -rf python/build python/*.egg-info
    local tag wheel
    tag=$("$python" -c 'import sys; print(f"cp{sys.version_info[0]}{sys.version_info[1]}")')
    wheel=$(cd "$out" && ls nerlo-"$version"-"$tag"-"$tag"-*linux_x86_64.whl 2>/dev/null) || true
    if [ "$(wc -w <<<"$wheel")" -ne 1 ]; then
        echo "release: pip made no single nerlo-$version-$tag-...-linux_x86_64.whl:" >&2
        ls "$out" >&2
        exit 1
    fi
    cp "$out/$wheel" "$dist/"
    expect "$dist/$wheel"
}

# The Python package's source distribution, for pip on systems the wheel is not for: the library's and
# the package's sources under the setup.py and pyproject.toml of python/, with the metadata (PKG-INFO)
# that setuptools writes. In dist/python/, since its canonical name is the source archive's.
build_sdist() {
    step "Python source distribution"
    local name=nerlo-$version top=$work/sdist
    local stage=$top/$name
    rm -rf "$top"
    mkdir -p "$stage" "$dist/python"
    # What the module's own build reads (CMake with NERLO_PYTHON_MODULE_ONLY), stamped with the version:
    # the library, the readers and, of cli/, the .cnv files the package's tests read.
    git archive --format=tar HEAD CMakeLists.txt VERSION LICENSE cmake seawater catalogue readers resources python \
        cli/tests/cnv |
        tar -x -C "$stage"
    cp "$stage/python/pyproject.toml" "$stage/python/setup.py" "$stage/python/README.md" "$stage/"
    (cd "$stage" && "$python" setup.py -q egg_info --egg-base "$top" >"$top/egg_info.log" 2>&1) ||
        { cat "$top/egg_info.log" >&2; return 1; }
    cp "$top/nerlo.egg-info/PKG-INFO" "$stage/PKG-INFO"
    if ! grep -qx "Version: $version" "$stage/PKG-INFO"; then
        echo "release: the source distribution's metadata names another version than $version:" >&2
        grep '^Version:' "$stage/PKG-INFO" >&2
        exit 1
    fi
    tar --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --mode=u=rwX,go=rX -C "$top" -cf - "$name" | gzip -n -9 >"$dist/python/$name.tar.gz"
    expect "$dist/python/$name.tar.gz"
}

build_web() {
    step "web page (WebAssembly)"
    local build=$work/web
    # Debian's Emscripten runs its tools with Node, which finds their modules there.
    export NODE_PATH=/usr/share/nodejs
    CXXFLAGS="$prefix_map" configure_fresh web "$build"
    cmake --build "$build" --target nerlo_web nerlo_cast_page -j "$jobs"
    for page in index.html cast.html cast.js nerlo_cast.js; do
        [ -s "$build/app/web/$page" ] || { echo "release: the web pages were not built ($page)" >&2; exit 1; }
    done

    local name=nerlo-web-$version
    local stage=$work/stage/$name
    rm -rf "$work/stage"
    mkdir -p "$work/stage"
    cp -r "$build/app/web" "$stage"
    cp LICENSE "$stage/LICENSE.txt"
    sed -e "s/@VERSION@/$version/g" "$release_dir/web-README.txt" >"$stage/README.txt"
    "$python" "$release_dir/deterministic_zip.py" "$dist/$name.zip" "$stage"
    expect "$dist/$name.zip"
}

for piece in "${pieces[@]}"; do
    "build_$piece"
done

step "checksums"
(cd "$dist" && printf '%s\n' "${made[@]}" | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
echo
echo "Release $version in $dist (commit $(git rev-parse --short HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
cat "$dist/SHA256SUMS"
