#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
# Package lists: scripts/packages/*.txt (one package per line, '#' starts a comment).
# Lists whose name starts with "i386-" need the i386 architecture (Wine for the 32-bit Windows build).
set -euo pipefail
cd "$(dirname "$0")/packages"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

wanted=()
need_i386=no
for list in *.txt; do
    while read -r package _; do
        case "$package" in '' | '#'*) continue ;; esac
        wanted+=("$package")
        case "$list" in i386-*) need_i386=yes ;; esac
    done <"$list"
done

if [ "$need_i386" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
fi

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
