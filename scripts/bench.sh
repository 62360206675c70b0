#!/usr/bin/env bash
# Benchmarks of the command-line calculator: rows per second and peak memory of `nerlo-calc table` on
# a generated table of four million rows, side by side with the yardstick program
# (bench/table_yardstick.cpp: the same output with nothing but from_chars, density and to_chars), then
# the table-throughput goals checked against those figures; the peak memory again with ten million rows
# (it must not grow with the table); and the Google Benchmark figures of the pieces of a row.
# Goals missed are reported, not failed: the script fails only when a run fails or the yardstick's
# output differs from nerlo-calc's.
# Usage: scripts/bench.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD_DIR}
calc=$build/cli/nerlo-calc
micro=$build/bench/nerlo_bench
yardstick=$build/bench/nerlo_table_yardstick
python=/usr/bin/python3
for program in "$calc" "$yardstick"; do
    [ -x "$program" ] || { echo "bench: $program not found; build first (make build)" >&2; exit 2; }
done
for program in /usr/bin/time "$python"; do
    [ -x "$program" ] || { echo "bench: $program missing; run scripts/install-deps.sh" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nerlo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
table=$work/profile.csv
rows=4000000
runs=7
cores=$(nproc)

# Uniform random states over the admitted ranges, in the form a CTD export has (fixed decimals).
awk -v rows="$rows" 'BEGIN {
    srand(20240601); print "P,T,S"
    for (i = 0; i < rows; i++) printf "%.1f,%.3f,%.3f\n", rand() * 11000, -2 + rand() * 40, 30 + rand() * 10
}' >"$table"

# The yardstick counts only if it writes what nerlo-calc writes.
"$calc" table --jobs 1 density "$table" >"$work/nerlo.csv"
"$yardstick" "$table" >"$work/yardstick.csv"
if ! cmp -s "$work/nerlo.csv" "$work/yardstick.csv"; then
    echo "FAIL: the yardstick's output differs from nerlo-calc table density" >&2
    exit 1
fi
rm -f "$work/nerlo.csv" "$work/yardstick.csv"

echo "Table: $rows rows, $(($(stat -c %s "$table") / 1024 / 1024)) MiB, read from a file, output to /dev/null;" \
    "best of $runs runs, taken in turns so that the machine's load falls on every program alike"

# Every program runs once a round, each round starting one program further on; wall time on the
# monotonic clock from spawn to exit, peak memory from the program's own resource usage. Prints the
# rates and the goals, and leaves the peak memory of the all-cores run in $work/peak_kb.
"$python" - "$calc" "$yardstick" "$table" "$rows" "$runs" "$cores" "$work/peak_kb" <<'EOF'
import os
import sys
import time

calc, yardstick, table = sys.argv[1:4]
rows, runs, cores = (int(argument) for argument in sys.argv[4:7])
peak_file = sys.argv[7]

job_counts = [jobs for jobs in (1, 2, 4, 8) if jobs < cores] + [cores]
programs = [("yardstick (from_chars, to_chars)", [yardstick, table])]
programs += [(f"table density --jobs {jobs}", [calc, "table", "--jobs", str(jobs), "density", table])
             for jobs in job_counts]
programs.append(("table density sound-speed --jobs 1",
                 [calc, "table", "--jobs", "1", "density", "sound-speed", table]))
to_null = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
           (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]


def run_once(label, argv):
    start = time.monotonic_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=to_null)
    _, status, usage = os.wait4(pid, 0)
    seconds = (time.monotonic_ns() - start) / 1e9
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"FAIL: {label} exited with status {code}: {' '.join(argv)}")
    return seconds, usage.ru_maxrss  # kB on Linux


best = [float("inf")] * len(programs)
peak_kb = [0] * len(programs)
for round_number in range(runs):
    for step in range(len(programs)):
        index = (round_number + step) % len(programs)
        seconds, kb = run_once(*programs[index])
        best[index] = min(best[index], seconds)
        peak_kb[index] = max(peak_kb[index], kb)

rate = {label: rows / seconds for (label, _), seconds in zip(programs, best)}
for (label, _), seconds, kb in zip(programs, best, peak_kb):
    print(f"  {label:<36} {seconds:6.3f} s  {rate[label] / 1e6:7.2f} M rows/s  peak {kb / 1024:6.1f} MiB")
with open(peak_file, "w") as out:
    print(peak_kb[job_counts.index(cores) + 1], file=out)


def verdict(met):
    return "met" if met else "not met"


one_job = rate["table density --jobs 1"]
print("Goals of table density:")
share = one_job / rate["yardstick (from_chars, to_chars)"]
print(f"  --jobs 1: {one_job / 1e6:.2f} M rows/s (goal >= 1 M rows/s) {verdict(one_job >= 1e6)}")
print(f"  --jobs 1 / yardstick: {share:.2f} (goal >= 0.8) {verdict(share >= 0.8)}")
for jobs in job_counts:
    if 1 < jobs <= 8:
        efficiency = rate[f"table density --jobs {jobs}"] / (jobs * one_job)
        print(f"  --jobs {jobs} / ({jobs} x --jobs 1): {efficiency:.2f} (goal >= 0.6) {verdict(efficiency >= 0.6)}")
all_cores = rate[f"table density --jobs {cores}"] / 1e6
if cores > 8:
    efficiency = all_cores * 1e6 / (cores * one_job)
    print(f"  --jobs {cores} / ({cores} x --jobs 1): {efficiency:.2f} (goal >= 0.6) {verdict(efficiency >= 0.6)}")
if cores >= 15:
    print(f"  --jobs {cores}: {all_cores:.1f} M rows/s (goal >= 25 M rows/s) {verdict(all_cores >= 25)}")
else:
    print(f"  --jobs {cores}: {all_cores:.1f} M rows/s (the goal of 25 M rows/s is for 15 cores or more)")

# What the machine gives all its cores at once, apart from nerlo-calc's own sharing of the work: as many
# processes as cores started together, each on its share of the table (so every one pays its own start).
# A table five times as long shows the efficiency once the start and the last rows no longer weigh.
if cores > 8:
    work_dir = os.path.dirname(peak_file)
    with open(table, "rb") as whole:
        header = whole.readline()
        body = whole.read()
    parts, start = [], 0
    for index in range(cores):
        end = len(body) if index == cores - 1 else body.index(b"\n", (index + 1) * len(body) // cores) + 1
        parts.append(os.path.join(work_dir, f"part{index}.csv"))
        with open(parts[-1], "wb") as part:
            part.write(header + body[start:end])
        start = end

    def run_together():
        began = time.monotonic_ns()
        pids = [os.posix_spawn(calc, [calc, "table", "--jobs", "1", "density", part], os.environ,
                               file_actions=to_null) for part in parts]
        for pid in pids:
            _, status = os.waitpid(pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit("FAIL: a process on a share of the table failed")
        return (time.monotonic_ns() - began) / 1e9

    long_table = os.path.join(work_dir, "long.csv")
    with open(long_table, "wb") as out:
        out.write(header + body * 5)
    del body
    together = []
    long_best = {1: float("inf"), cores: float("inf")}
    for round_number in range(runs):
        together.append(run_together())
        for jobs in long_best:
            seconds, _ = run_once(f"table density --jobs {jobs}, 5 x rows",
                                  [calc, "table", "--jobs", str(jobs), "density", long_table])
            long_best[jobs] = min(long_best[jobs], seconds)
    for path in parts + [long_table]:
        os.remove(path)
    floor = min(together)
    print(f"All {cores} cores at once, {rows} rows:")
    print(f"  {cores} processes together, --jobs 1 on a {cores}th each: {floor:.3f} s, an efficiency of "
          f"{rows / floor / (cores * one_job):.2f} (--jobs {cores}: {rows / rate[f'table density --jobs {cores}'] / floor:.2f} x their time)")
    long_efficiency = long_best[1] / (cores * long_best[cores])
    print(f"  {5 * rows} rows: --jobs 1 {long_best[1]:.3f} s, --jobs {cores} {long_best[cores]:.3f} s, "
          f"--jobs {cores} / ({cores} x --jobs 1): {long_efficiency:.2f} (goal >= 0.6) {verdict(long_efficiency >= 0.6)}")
EOF
peak_table=$(cat "$work/peak_kb")

# Ten million rows through a pipe: the table two and a half times over, never written to disk.
echo "Peak memory with ten million rows through a pipe:"
ten_million() {
    cat "$table"
    tail -n +2 "$table"
    sed -n "2,$((rows / 2 + 1))p;$((rows / 2 + 1))q" "$table"
}
ten_million | /usr/bin/time -f '%e %M' -o "$work/time" "$calc" table --jobs "$cores" density - >/dev/null
read -r seconds peak_ten_million <"$work/time"
awk -v label="table density --jobs $cores, 10M rows, pipe" -v s="$seconds" -v kb="$peak_ten_million" 'BEGIN {
    printf "  %-36s %6.2f s  %7.2f M rows/s  peak %6.1f MiB\n", label, s, (s > 0 ? 10 / s : 0), kb / 1024
}'

# Constant memory: two and a half times the rows may not cost more than a little allocator slack.
if [ "$peak_ten_million" -le $((peak_table + 1024)) ]; then verdict=met; else verdict="not met"; fi
echo "  peak memory independent of the table's length (goal): $peak_table kB ($rows rows)," \
    "$peak_ten_million kB (10000000 rows) $verdict"

if [ -x "$micro" ]; then
    echo
    "$micro" --benchmark_min_time=0.2
fi
