#!/usr/bin/env bash
# Installs the Debian packages a make target needs, only those that are missing.
# Usage: scripts/install-deps.sh [--list] [TARGET...]    (no TARGET, or "test": every list)
#   --list   print the packages the targets need, one a line, and install nothing
#
# Package lists: scripts/packages/*.txt, one package per line; '#' starts a comment. A list says which
# make targets need it in a line of its own:
#     # targets: build windows release
# `make build` (and so `make run`) installs the lists that name "build", `make windows` those that name
# "windows", and so on; `make test` installs every list, named targets or not. To add a list, drop a
# file here with its targets line: nothing else needs to change. A list without one is installed only
# for `make test` (and by this script without arguments).
# Lists whose name starts with "i386-" need the i386 architecture, which is added only when such a list
# is chosen (Wine for the 32-bit Windows build: `make build` neither adds it nor installs Wine).
set -euo pipefail
cd "$(dirname "$0")/packages"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# list_targets LIST: the targets named in the list's "# targets:" line.
list_targets() {
    sed -n 's/^#[[:space:]]*targets:[[:space:]]*//p' "$1"
}

print_only=no
if [ "${1:-}" = --list ]; then
    print_only=yes
    shift
fi

all_lists=(*.txt)
chosen=()
if [ $# -eq 0 ] || [[ " $* " == *" test "* ]]; then
    chosen=("${all_lists[@]}")
else
    for target in "$@"; do
        found=no
        for list in "${all_lists[@]}"; do
            if [[ " $(list_targets "$list" | tr '\n' ' ') " == *" $target "* ]]; then
                found=yes
                [[ " ${chosen[*]} " == *" $list "* ]] || chosen+=("$list")
            fi
        done
        if [ "$found" = no ]; then
            echo "install-deps: no package list in scripts/packages names the target '$target'" >&2
            exit 2
        fi
    done
fi

wanted=()
need_i386=no
for list in "${chosen[@]}"; do
    while read -r package _; do
        case "$package" in '' | '#'*) continue ;; esac
        wanted+=("$package")
        case "$list" in i386-*) need_i386=yes ;; esac
    done <"$list"
done

if [ "$print_only" = yes ]; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

if [ "$need_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing (${chosen[*]}): ${missing[*]}"
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
