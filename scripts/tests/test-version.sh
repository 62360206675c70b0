#!/usr/bin/env bash
# The version a build takes (cmake/NerloVersion.cmake), in a scratch repository holding the project's
# version files: the tagged commit, commits after it, a clone without the tag, a source archive made by
# git archive (stamped through export-subst) with and without the tag, and a tree without git.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
checks=0
expect() { # expect WHAT DIRECTORY PATTERN
    local got
    checks=$((checks + 1))
    got=$(cmake -DNERLO_SOURCE_DIR="$2" -P "$2/cmake/NerloVersion.cmake")
    if [[ "$got" =~ ^$3$ ]]; then echo "ok:   $1: $got"; else echo "FAIL: $1: $got, expected $3"; failures=$((failures + 1)); fi
}
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
repo=$scratch/repo
mkdir -p "$repo/cmake"
cp "$root/cmake/NerloVersion.cmake" "$root/cmake/describe.txt" "$repo/cmake/"
cp "$root/.gitattributes" "$repo/"
echo 2.2 >"$repo/VERSION"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" commit -qm release
expect "no tag yet" "$repo" '2\.2\+dev\.g[0-9a-f]{7}'
git -C "$repo" tag v2.1 # another version's tag says nothing of 2.2
expect "only the tag of another version" "$repo" '2\.2\+dev\.g[0-9a-f]{7}'
git -C "$repo" tag -a -m "Nerlo 2.2" v2.2
expect "the tagged commit" "$repo" '2\.2'
git -C "$repo" archive --prefix=tagged/ HEAD | tar -x -C "$scratch"
expect "the source archive of the tagged commit" "$scratch/tagged" '2\.2'
git -C "$repo" commit -q --allow-empty -m one
git -C "$repo" commit -q --allow-empty -m two
commit=$(git -C "$repo" rev-parse --short=7 HEAD)
expect "two commits after the tag" "$repo" "2\\.2\\+2\\.g$commit"
git -C "$repo" archive --prefix=after/ HEAD | tar -x -C "$scratch"
expect "the source archive two commits after the tag" "$scratch/after" "2\\.2\\+2\\.g$commit"
git clone -q --no-tags "$repo" "$scratch/untagged"
git -C "$scratch/untagged" tag -d v2.1 v2.2 >/dev/null 2>&1 || true
expect "a clone without the tags" "$scratch/untagged" "2\\.2\\+dev\\.g$commit"
git -C "$scratch/untagged" archive --prefix=untagged-archive/ HEAD | tar -x -C "$scratch"
expect "its source archive" "$scratch/untagged-archive" "2\\.2\\+dev\\.g$commit"
mkdir "$scratch/copied"
cp -r "$repo/cmake" "$repo/VERSION" "$scratch/copied/"
expect "a copied tree without git" "$scratch/copied" '2\.2\+dev'
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
