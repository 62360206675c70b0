#!/usr/bin/env bash
# The package sets of scripts/install-deps.sh: `make build` leaves out Wine and every list that needs the
# i386 architecture, `make windows` takes them, `make test` takes every package of every list, and a
# target no list names is refused.
set -uo pipefail
script="$(dirname "$0")/../install-deps.sh"
packages="$(dirname "$0")/../packages"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

build=$("$script" --list build) || fail "--list build exited with $?"
windows=$("$script" --list windows) || fail "--list windows exited with $?"
everything=$("$script" --list test) || fail "--list test exited with $?"

for list in "$packages"/i386-*.txt; do
    while read -r package _; do
        case "$package" in '' | '#'*) continue ;; esac
        grep -qxF "$package" <<<"$build" && fail "make build would install $package (from $(basename "$list"))"
        grep -qxF "$package" <<<"$windows" || fail "make windows would not install $package"
    done <"$list"
done
grep -qx 'wine' <<<"$windows" || fail "make windows would not install wine"
grep -qx 'cmake' <<<"$build" || fail "make build would not install cmake"

expected=$(grep -hv -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$packages"/*.txt | awk '{ print $1 }' | sort)
[ "$(sort <<<"$everything")" = "$expected" ] || fail "make test would not install exactly every listed package"

"$script" --list no-such-target >/dev/null 2>&1
status=$?
[ $status -eq 2 ] || fail "an unknown target exited with $status, not 2"

[ $failures -eq 0 ] && echo "install-deps package sets: all checks passed"
exit $((failures > 0))
