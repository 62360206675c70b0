#!/usr/bin/env bash
# nerlo-calc.exe under Wine against the Linux nerlo-calc: the end-to-end tests of the Linux build run on
# the Windows program, and both programs compute the same tables, whose output must be byte-identical.
# Usage: scripts/test-calc-windows.sh WINDOWS_BUILD LINUX_BUILD
# Runs inside a Wine session (scripts/test-windows.sh starts one; WINEPREFIX and DISPLAY are set).
set -euo pipefail
windows_build=$(cd "${1:?usage: $0 WINDOWS_BUILD LINUX_BUILD}" && pwd)
linux_build=$(cd "${2:?usage: $0 WINDOWS_BUILD LINUX_BUILD}" && pwd)
windows_calc=$windows_build/cli/nerlo-calc.exe
linux_calc=$linux_build/cli/nerlo-calc
cli_tests=$linux_build/cli/tests/cli_tests
for program in "$windows_calc" "$linux_calc" "$cli_tests"; do
    [ -f "$program" ] || { echo "test-calc-windows: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wine reads the Unix command line in the locale's character set: UTF-8, as the tests write it.
printf '#!/bin/sh\nLC_ALL=C.UTF-8 exec wine "%s" "$@"\n' "$windows_calc" >"$work/nerlo-calc"
chmod +x "$work/nerlo-calc"

# 1. The end-to-end tests, which start the program as a separate process, on nerlo-calc.exe. Left out:
# the in-process suites (CsvReader, MessageText's own functions), and the one message test that opens a
# file named with a control character, which Windows refuses as an invalid name before looking for it.
echo "== nerlo-calc.exe: the end-to-end tests under Wine"
NERLO_CALC=$work/nerlo-calc "$cli_tests" --gtest_brief=1 \
    --gtest_filter='Calc*:*/CalcEachProperty.*'

# 2. Byte for byte the same output as on Linux: every property and formula over the whole input box (its
# corners, edges and random states with every digit), with bad cells and rows among them.
echo "== nerlo-calc.exe and nerlo-calc: the same bytes for every property and formula"
/usr/bin/python3 - "$work/box.csv" <<'EOF'
import itertools, random, sys
limits = {"P": (0, 11000), "T": (-3, 40), "S": (0, 42)}
edges = {name: [low, high, (low + high) / 2, low - 1, high + 1] for name, (low, high) in limits.items()}
rows = [list(row) for row in itertools.product(edges["P"], edges["T"], edges["S"])]
generator = random.Random(20261222)
rows += [[f"{generator.uniform(*limits[name]):.9g}" for name in "PTS"] for _ in range(20000)]
rows += [["0", "hot", "35"], ["1e4", "10", ""], ["1.1D4", "2*10", "35,"], ["-0", "0", "0"]]
with open(sys.argv[1], "w", newline="") as table:
    table.write("P,T,S\r\n")
    table.writelines(",".join(str(cell) for cell in row) + "\r\n" for row in rows)
EOF
mapfile -t properties < <("$linux_calc" list | awk 'NR > 1 {print $2}')
[ ${#properties[@]} -eq 26 ] || { echo "test-calc-windows: nerlo-calc list gave ${#properties[@]} properties" >&2; exit 1; }
status=0

# same_bytes LABEL LINUX_ARGUMENTS... -- WINDOWS_ARGUMENTS...: the output, the messages and the exit
# status of both programs compared byte for byte.
same_bytes() {
    local label=$1 linux_arguments=() code
    shift
    while [ "$1" != -- ]; do
        linux_arguments+=("$1")
        shift
    done
    shift
    code=0
    "$linux_calc" "${linux_arguments[@]}" >"$work/linux.out" 2>"$work/linux.err" || code=$?
    echo "exit status $code" >>"$work/linux.err"
    code=0
    "$work/nerlo-calc" "$@" >"$work/windows.out" 2>"$work/windows.err" || code=$?
    echo "exit status $code" >>"$work/windows.err"
    if cmp -s "$work/linux.out" "$work/windows.out" && cmp -s "$work/linux.err" "$work/windows.err"; then
        echo "same bytes: $label ($(wc -l <"$work/linux.out") lines, $(wc -l <"$work/linux.err") of messages)"
    else
        echo "DIFFERENT: $label" >&2
        cmp "$work/linux.out" "$work/windows.out" >&2 || true
        diff "$work/linux.err" "$work/windows.err" | head -n 10 >&2 || true
        status=1
    fi
}

for methods in "--lapse-rate=bryden --sound-speed=wilson --max-density=caldwell" \
    "--lapse-rate=eos80 --sound-speed=eos80 --max-density=eos80" \
    "--sound-speed=chen-millero" "--sound-speed=chen-millero-li"; do
    # shellcheck disable=SC2086 # the method options are separate words
    same_bytes "table $methods" table $methods "${properties[@]}" "$work/box.csv" -- \
        table $methods "${properties[@]}" "$work/box.csv"
done
# Threads on Windows (std::thread of the posix MinGW runtime): several jobs there, one on Linux.
same_bytes "table --jobs 4 on Windows, --jobs 1 on Linux" table --jobs 1 "${properties[@]}" "$work/box.csv" -- \
    table --jobs 4 "${properties[@]}" "$work/box.csv"
# The cast's table: the derived inputs and the profile columns over the box (casts of 500 rows, whose
# pressures go up and down), several jobs on Windows; and a .cnv file of the tests.
awk -F, 'NR == 1 {print "station,lat," $0; next} {print "st" int(NR / 500) "," (NR % 180) - 90 "," $0}' \
    "$work/box.csv" >"$work/casts.csv"
cast_columns=(salinity depth pressure conductivity potential-density n2 geopotential-anomaly mean-sound-speed)
same_bytes "cast table, --jobs 4 on Windows" table --jobs 1 --cast station --temperature-scale its90 \
    "${cast_columns[@]}" density "$work/casts.csv" -- table --jobs 4 --cast station --temperature-scale its90 \
    "${cast_columns[@]}" density "$work/casts.csv"
cnv=$(cd "$(dirname "$0")/../cli/tests/cnv" && pwd)/its90_with_bad_flags.cnv
same_bytes "a .cnv cast" table "${cast_columns[@]}" "$cnv" -- table "${cast_columns[@]}" "$cnv"
# Sound-velocity profiles of a raw cast (down with a loop, then up), in every format: their line ends
# and numbers are the same on both.
awk 'BEGIN {print "time,P,T,S,lat"; for (k = 0; k < 3000; ++k) {p = k < 2000 ? k * 0.5 - (k % 50 == 7 ? 2 : 0) : 1000 - (k - 2000);
    printf "%d,%.3f,%.4f,%.4f,45\n", k, p < 0 ? 0 : p, 4 + 16 / (1 + exp((p - 80) / 10)), 35 - 0.5 / (1 + exp((p - 60) / 15))}}' \
    >"$work/raw.csv"
for format in asvp caris hypack sonardyne elac csv; do
    same_bytes "svp --format $format" svp --format "$format" "$work/raw.csv" -- svp --format "$format" "$work/raw.csv"
done
same_bytes "svp --format abs" svp --format abs --frequency 38 "$work/raw.csv" -- svp --format abs --frequency 38 "$work/raw.csv"
# A file named in Cyrillic, with a blank: the name reaches the program as UTF-16 and is opened as such.
named="$work/профиль станции.csv"
head -n 200 "$work/box.csv" >"$named"
same_bytes "table of a file named in Cyrillic" table density "$named" -- table density "$named"
exit "$status"
