#!/usr/bin/env bash
# Benchmark of nerlo-calc's cast table: `table salinity depth potential-density n2 --cast station` on a
# generated CTD table of a million rows (casts of a thousand levels: station, latitude, pressure,
# ITS-90 temperature and conductivity) against `table density --jobs 1` on a table of the same million
# rows' pressure, temperature and salinity: with one job, with the default number of jobs on all the
# processors and on two of them (taskset -c 0,1: the default is the number the process may use). Median
# of five runs in turns, wall time on the monotonic clock. The goal (the cast table at least 0.3 of the
# plain table's speed, with one job and on two processors) is reported, not failed; the script fails
# only when a run fails.
# Usage: scripts/bench-cast.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/bench-cast.sh BUILD_DIR}
calc=$build/cli/nerlo-calc
python=/usr/bin/python3
[ -x "$calc" ] || { echo "bench-cast: $calc not found; build first (make build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/nerlo-bench-cast.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=1000000

# A thousand casts of a thousand levels, 2 dbar apart, warm water over cold; the same states as P, T, S;
# and one cast of all the rows, 0.01 dbar apart, whose rows are held until it ends (its memory).
awk -v rows="$rows" -v ctd="$work/ctd.csv" -v pts="$work/pts.csv" -v one="$work/one-cast.csv" 'BEGIN {
    print "P,T,S" >one
    srand(20261225)
    print "station,lat,P,T,C [mS/cm]" >ctd
    print "P,T,S" >pts
    for (i = 0; i < rows; i++) {
        level = i % 1000
        if (level == 0) { station = i / 1000; lat = -60 + rand() * 120 }
        P = level * 2 + 1; T = 2 + 20 * exp(-level / 150) + rand() * 0.01; S = 34.5 + rand() * 0.1
        printf "st%d,%.4f,%.1f,%.4f,%.4f\n", station, lat, P, T, 30 + T + rand() * 0.01 >ctd
        printf "%.1f,%.4f,%.4f\n", P, T, S >pts
        printf "%.2f,%.4f,%.4f\n", i * 0.01, T, S >one
    }
}'

"$python" - "$calc" "$work/ctd.csv" "$work/pts.csv" "$rows" "$work/one-cast.csv" <<'PY'
import os
import shutil
import statistics
import sys
import time

calc, ctd, pts = sys.argv[1:4]
rows = int(sys.argv[4])
one_cast = sys.argv[5]
cores = os.cpu_count()
cast = ["table", "salinity", "depth", "potential-density", "n2", "--cast", "station"]
programs = [("table density --jobs 1 (P, T, S)", [calc, "table", "--jobs", "1", "density", pts])]
programs += [("cast table --jobs 1", [calc, *cast, "--jobs", "1", ctd]),
             (f"cast table, default jobs, {cores} processors", [calc, *cast, ctd])]
if shutil.which("taskset") and cores >= 2:
    programs.append(("cast table, default jobs, 2 processors", ["taskset", "-c", "0,1", calc, *cast, ctd]))
to_null = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
           (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
times = [[] for _ in programs]
for round_number in range(5):
    for step in range(len(programs)):
        index = (round_number + step) % len(programs)
        label, argv = programs[index]
        start = time.monotonic_ns()
        pid = os.posix_spawn(shutil.which(argv[0]) or argv[0], argv, os.environ, file_actions=to_null)
        _, status, _ = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"FAIL: {label} exited with status {os.waitstatus_to_exitcode(status)}")
        times[index].append((time.monotonic_ns() - start) / 1e9)
best = [statistics.median(runs) for runs in times]
print(f"Cast table: {rows} rows, median of 5 runs")
for (label, _), seconds in zip(programs, best):
    print(f"  {label:<44} {seconds:6.3f} s  {rows / seconds / 1e6:6.2f} M rows/s")
density = best[0]
for (label, _), seconds in zip(programs[1:], best[1:]):
    share = density / seconds
    goal = "" if "processors" in label and "2 processors" not in label else f" (goal >= 0.3) {'met' if share >= 0.3 else 'not met'}"
    print(f"  {label} / table density --jobs 1: {share:.3f}{goal}")

# What holding a cast costs: one cast of all the rows (held until it ends) against the plain table of
# the same rows, peak resident memory of one run each.
def peak_kib(argv):
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=to_null)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"FAIL: {' '.join(argv[1:])} exited with status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_maxrss
plain = peak_kib([calc, "table", "--jobs", "1", "density", one_cast])
held = peak_kib([calc, "table", "--jobs", "1", "density", "n2", "--latitude", "45", one_cast])
beyond = (held - plain) * 1024
print(f"  one cast of {rows} rows held (density n2): {held / 1024:.1f} MiB peak, {beyond / 2**20:.1f} MiB "
      f"beyond table density ({plain / 1024:.1f} MiB): {beyond / rows:.0f} bytes a row, "
      f"{os.path.getsize(one_cast) / rows:.0f} of them its text")
PY
