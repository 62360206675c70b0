#!/usr/bin/env bash
# Benchmarks of the command-line calculator: rows per second and peak memory of `nerlo-calc table` on
# a generated one-million-row table, the peak memory again with ten million rows (it must not grow
# with the table), the speed of `table density` against the yardstick program (bench/table_yardstick.cpp:
# the same output with nothing but from_chars, density and to_chars), and the Google Benchmark figures of
# the pieces of a row.
# Usage: scripts/bench.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD_DIR}
calc=$build/cli/nerlo-calc
micro=$build/bench/nerlo_bench
yardstick=$build/bench/nerlo_table_yardstick
[ -x "$calc" ] || { echo "bench: $calc not found; build first (make build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time missing; run scripts/install-deps.sh" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nerlo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
table=$work/profile.csv

# Uniform random states over the admitted ranges, in the form a CTD export has (fixed decimals).
# (The rates of the runs below are coarse: /usr/bin/time counts hundredths of a second.)
awk 'BEGIN {
    srand(20240601); print "P,T,S"
    for (i = 0; i < 1000000; i++) printf "%.1f,%.3f,%.3f\n", rand() * 11000, -2 + rand() * 40, 30 + rand() * 10
}' >"$table"
rows=1000000
echo "Table: $rows rows, $(($(stat -c %s "$table") / 1024 / 1024)) MiB, read from a file, output to /dev/null"

# measure LABEL ROWS COMMAND...: best wall time of three runs; sets peak_kb from the last one.
measure() {
    local label=$1 count=$2 best="" seconds
    shift 2
    for _ in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
        read -r seconds peak_kb <"$work/time"
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$seconds
        fi
    done
    awk -v label="$label" -v rows="$count" -v s="$best" -v kb="$peak_kb" 'BEGIN {
        rate = (s > 0 ? rows / s : 0)
        printf "  %-32s %6.2f s  %10.0f rows/s  peak %6.1f MiB\n", label, s, rate, kb / 1024
    }'
    last_seconds=$best
}

measure "table density --jobs 1" "$rows" "$calc" table --jobs 1 density "$table"
density_seconds=$last_seconds
measure "table density sound-speed --jobs 1" "$rows" "$calc" table --jobs 1 density sound-speed "$table"
cores=$(nproc)
measure "table density, $cores jobs" "$rows" "$calc" table --jobs "$cores" density "$table"
all_cores_seconds=$last_seconds
peak_one_million=$peak_kb

# The yardstick, side by side with table density on the same table; first, that its output is the same.
if [ -x "$yardstick" ]; then
    "$calc" table --jobs 1 density "$table" >"$work/nerlo.csv"
    "$yardstick" "$table" >"$work/yardstick.csv"
    if ! cmp -s "$work/nerlo.csv" "$work/yardstick.csv"; then
        echo "FAIL: the yardstick's output differs from nerlo-calc table density" >&2
        exit 1
    fi
    rm -f "$work/nerlo.csv" "$work/yardstick.csv"
    measure "yardstick (from_chars, to_chars)" "$rows" "$yardstick" "$table"
    yardstick_seconds=$last_seconds
    measure "table density --jobs 1 (again)" "$rows" "$calc" table --jobs 1 density "$table"
    density_seconds=$(awk -v a="$density_seconds" -v b="$last_seconds" 'BEGIN { print (a < b ? a : b) }')
fi

# Ten million rows through a pipe: the same table ten times over, never written to disk.
ten_million() {
    head -n 1 "$table"
    for _ in 1 2 3 4 5 6 7 8 9 10; do tail -n +2 "$table"; done
}
ten_million | /usr/bin/time -f '%e %M' -o "$work/time" "$calc" table --jobs "$cores" density - >/dev/null
read -r seconds peak_ten_million <"$work/time"
printf "  %-32s %6.2f s  %10.0f rows/s  peak %6.1f MiB\n" "table density, $cores jobs, 10M rows (pipe)" "$seconds" \
    "$(awk -v s="$seconds" 'BEGIN { print (s > 0 ? 10000000 / s : 0) }')" \
    "$(awk -v kb="$peak_ten_million" 'BEGIN { print kb / 1024 }')"

status=0
# Constant memory: ten times the rows may not cost more than a little allocator slack.
if [ "$peak_ten_million" -gt $((peak_one_million + 1024)) ]; then
    echo "FAIL: peak memory grows with the table: $peak_one_million kB for 1M rows, $peak_ten_million kB for 10M" >&2
    status=1
else
    echo "Peak memory independent of the table's length: $peak_one_million kB (1M rows), $peak_ten_million kB (10M rows)"
fi
awk -v s="$density_seconds" -v rows="$rows" 'BEGIN {
    rate = rows / s
    printf "Goal of 1,000,000 rows/s for table density: %s (%.0f rows/s)\n", (rate >= 1e6 ? "met" : "NOT met"), rate
}'

awk -v one="$density_seconds" -v all="$all_cores_seconds" -v cores="$cores" -v rows="$rows" 'BEGIN {
    speedup = one / all
    goal = 0.6 * (cores < 8 ? cores : 8)
    printf "table density with %d jobs: %.1f x the speed of one job (%.0f rows/s); goal %.1f x %s\n", cores, speedup,
        rows / all, goal, (speedup >= goal ? "met" : "NOT met")
}'
if [ -n "${yardstick_seconds:-}" ]; then
    awk -v n="$density_seconds" -v y="$yardstick_seconds" 'BEGIN {
        share = y / n
        printf "table density at %.2f x the speed of the yardstick: goal 0.8 x %s\n", share, (share >= 0.8 ? "met" : "NOT met")
    }'
fi

if [ -x "$micro" ]; then
    echo
    "$micro" --benchmark_min_time=0.2
fi
exit $status
