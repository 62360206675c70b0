#!/usr/bin/env bash
# The version a build takes (cmake/NerloVersion.cmake), in a scratch repository holding the project's
# version files: the release commit (VERSION 2.2, no tag needed), the same with a tracked file changed,
# the development commit after it (VERSION 2.3.dev0), clean and changed, a clone without tags, source
# archives made by git archive (stamped through export-subst), and a tree without git.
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
echo "## [2.2] - 2027-01-03" >"$repo/CHANGELOG.md"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" commit -qm "Release 2.2"
expect "the release commit, without a tag" "$repo" '2\.2'
git -C "$repo" archive --prefix=released/ HEAD | tar -x -C "$scratch"
expect "its source archive" "$scratch/released" '2\.2'
git clone -q --no-tags "$repo" "$scratch/release-clone"
expect "a clone of it" "$scratch/release-clone" '2\.2'
echo "changed" >>"$repo/CHANGELOG.md"
expect "the release commit with a file changed" "$repo" '2\.2\+dirty'
git -C "$repo" add CHANGELOG.md
expect "the release commit with a change staged" "$repo" '2\.2\+dirty'
git -C "$repo" reset -q
git -C "$repo" checkout -q CHANGELOG.md
touch "$repo/untracked-notes.txt"
expect "the release commit with a file git does not track" "$repo" '2\.2'
rm "$repo/untracked-notes.txt"
echo 2.3.dev0 >"$repo/VERSION"
git -C "$repo" commit -qam "Start 2.3"
git -C "$repo" commit -q --allow-empty -m one
commit=$(git -C "$repo" rev-parse --short=7 HEAD)
expect "a commit after the release" "$repo" "2\\.3\\.dev0\\+g$commit"
echo "changed" >>"$repo/CHANGELOG.md"
expect "a commit after the release with a file changed" "$repo" "2\\.3\\.dev0\\+g$commit\\.dirty"
git -C "$repo" checkout -q CHANGELOG.md
git -C "$repo" archive --prefix=after/ HEAD | tar -x -C "$scratch"
expect "its source archive" "$scratch/after" "2\\.3\\.dev0\\+g$commit"
git clone -q --no-tags "$repo" "$scratch/clone"
expect "a clone of it" "$scratch/clone" "2\\.3\\.dev0\\+g$commit"
mkdir "$scratch/copied"
cp -r "$repo/cmake" "$repo/VERSION" "$scratch/copied/"
expect "a copied tree without git" "$scratch/copied" '2\.3\.dev0'
echo 2.3-beta >"$repo/VERSION"
checks=$((checks + 1))
if cmake -DNERLO_SOURCE_DIR="$repo" -P "$repo/cmake/NerloVersion.cmake" >/dev/null 2>&1; then
    echo "FAIL: VERSION 2.3-beta was taken"
    failures=$((failures + 1))
else
    echo "ok:   VERSION 2.3-beta is refused"
fi
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
