#!/usr/bin/env bash
# Builds release pieces twice, in two clean clones of the current commit, and compares the files byte
# for byte. The two builds differ in what must not matter: the folder (and the length of its path), the
# time zone, the locale, the umask, and the time of day. Then the first build's files are tested as a
# user gets them (scripts/release/test-release.sh).
#
# Usage: scripts/release/check-reproducible.sh [PIECE...]   (default: source windows sdist web)
# Only committed work is checked: the clones are made from HEAD.
set -euo pipefail
release_dir=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$release_dir/../.." && pwd)
pieces=("$@")
[ ${#pieces[@]} -gt 0 ] || pieces=(source windows sdist web)
# Generous for two cores; a build that hangs must not hold up the test run.
build_limit=${NERLO_RELEASE_CHECK_TIMEOUT:-900}

commit=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "check-reproducible: note: uncommitted changes are not checked (the clones are of $commit)" >&2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# build_clone FOLDER TZ LOCALE UMASK
build_clone() {
    local folder=$1 zone=$2 locale=$3 mask=$4
    mkdir -p "$(dirname "$folder")"
    git clone -q --shared --no-checkout "$root" "$folder"
    git -C "$folder" checkout -q --detach "$commit"
    echo "Release build in $folder (TZ=$zone LC_ALL=$locale umask $mask)"
    if ! (cd "$folder" && umask "$mask" && TZ=$zone LC_ALL=$locale \
        timeout "$build_limit" scripts/release/release.sh "${pieces[@]}") >"$folder.log" 2>&1; then
        echo "check-reproducible: the release build in $folder failed:" >&2
        tail -n 40 "$folder.log" >&2
        exit 1
    fi
}

started=$(date +%s)
first=$scratch/one/nerlo
second=$scratch/second-build-with-a-longer-path/nerlo-clone
build_clone "$first" UTC C 022
build_clone "$second" Asia/Kamchatka C.UTF-8 077

status=0
for file in $(cd "$first/dist" && find . -type f | sed 's|^\./||' | sort); do
    name=$file
    file=$first/dist/$name
    if [ ! -f "$second/dist/$name" ]; then
        echo "DIFFERS $name: only the first build made it"
        status=1
    elif cmp -s "$file" "$second/dist/$name"; then
        echo "same    $name  $(sha256sum <"$file" | cut -c1-16)…"
    else
        echo "DIFFERS $name"
        status=1
    fi
done
for name in $(cd "$second/dist" && find . -type f | sed 's|^\./||'); do
    [ -e "$first/dist/$name" ] || { echo "DIFFERS $name: only the second build made it"; status=1; }
done
echo "Two release builds of ${pieces[*]}: $(($(date +%s) - started)) s"
if [ "$status" -ne 0 ]; then
    echo "check-reproducible: the two builds of $commit differ (diffoscope shows where)" >&2
    exit 1
fi

"$release_dir/test-release.sh" "$first/dist"
