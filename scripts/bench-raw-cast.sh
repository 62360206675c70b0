#!/usr/bin/env bash
# Benchmark of a raw cast's processing in nerlo-calc's cast table: 10^7 raw scans at 24 Hz (a hundred
# casts of 10^5 scans: a soak, the descent at 1 m/s under a heave of +-0.5 m at 0.1 Hz, the upcast) through
# `table --downcast --loop-edit --bin 1 salinity potential-density n2 --cast station --jobs 1`, and the
# same without the bins, against `table density --jobs 1` on a table of the same rows' pressure,
# temperature and salinity. Median of three runs in turns, wall time on the monotonic clock, and the peak
# memory of each run (bounded by one cast). The goal (the processing at least 0.3 of the plain table's
# rows per second on one job) is reported, not failed; the script fails only when a run fails.
# Usage: scripts/bench-raw-cast.sh BUILD_DIR [ROWS]
set -euo pipefail

build=${1:?usage: scripts/bench-raw-cast.sh BUILD_DIR [ROWS]}
rows=${2:-10000000}
calc=$build/cli/nerlo-calc
python=/usr/bin/python3
[ -x "$calc" ] || { echo "bench-raw-cast: $calc not found; build first (make build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nerlo-bench-raw-cast.XXXXXX")
trap 'rm -rf "$work"' EXIT

awk -v rows="$rows" -v raw="$work/raw.csv" -v pts="$work/pts.csv" 'BEGIN {
    srand(20270103)
    pi = 3.14159265358979
    print "station,time,P,T,C [mS/cm]" >raw
    print "P,T,S" >pts
    cast = 100000
    for (i = 0; i < rows; i++) {
        k = i % cast
        t = k / 24
        if (t < 60) { P = (t < 10 ? t : 10) } # down to the soak at 10 dbar
        else if (t < 70) { P = 10 - 0.85 * (t - 60) }
        else {
            s = t - 70
            down = 1.5 + s + 0.5 * sin(2 * pi * 0.1 * s)
            bottom = 1.5 + (cast / 24 - 70) / 2
            P = down < bottom ? down : 2 * bottom - down
        }
        P += (rand() - 0.5) * 0.01
        if (P < 0) P = 0
        T = 2 + 20 * exp(-P / 300) + rand() * 0.002
        printf "st%d,%.3f,%.3f,%.4f,%.4f\n", int(i / cast), t, P, T, 30 + T + rand() * 0.002 >raw
        printf "%.3f,%.4f,%.4f\n", P, T, 34.5 + rand() * 0.1 >pts
    }
}'

"$python" - "$calc" "$work/raw.csv" "$work/pts.csv" "$rows" <<'PY'
import os
import shutil
import statistics
import sys
import time

calc, raw, pts = sys.argv[1:4]
rows = int(sys.argv[4])
processing = ["table", "--cast", "station", "--latitude", "45", "--jobs", "1", "--downcast", "--loop-edit"]
columns = ["salinity", "potential-density", "n2"]
programs = [("table density --jobs 1 (P, T, S)", [calc, "table", "--jobs", "1", "density", pts]),
            ("--downcast --loop-edit --bin 1, --jobs 1", [calc, *processing, "--bin", "1", *columns, raw]),
            ("--downcast --loop-edit, --jobs 1", [calc, *processing, *columns, raw])]
to_null = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
           (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
times = [[] for _ in programs]
memory = [0 for _ in programs]
for round_number in range(3):
    for step in range(len(programs)):
        index = (round_number + step) % len(programs)
        label, argv = programs[index]
        start = time.monotonic_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=to_null)
        _, status, usage = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"FAIL: {label} exited with status {os.waitstatus_to_exitcode(status)}")
        times[index].append((time.monotonic_ns() - start) / 1e9)
        memory[index] = max(memory[index], usage.ru_maxrss / 1024)
best = [statistics.median(runs) for runs in times]
print(f"A raw cast's processing: {rows} scans (casts of 100000), median of 3 runs")
for (label, _), seconds, peak in zip(programs, best, memory):
    print(f"  {label:<44} {seconds:6.3f} s  {rows / seconds / 1e6:6.2f} M rows/s  {peak:6.1f} MiB")
for (label, _), seconds in zip(programs[1:], best[1:]):
    share = best[0] / seconds
    print(f"  {label} / table density --jobs 1: {share:.3f} (goal >= 0.3) {'met' if share >= 0.3 else 'not met'}")
PY
