#!/usr/bin/python3
"""make bench, the library against GSW: the cost per value of nerlo's array routines (and of its scalar
routines in a loop) beside Debian's python3-gsw (whose core is GSW-C, the TEOS-10 library), on the same
10^6 states in one run. GSW's inputs are float64 arrays made beforehand, so that only its computation is
timed; nerlo's are float32, its own type. Prints the figures and whether each goal is met.

Usage: scripts/bench-gsw.py BUILD_DIR   (after make build; Debian's /usr/bin/python3 with numpy and gsw)
"""

import pathlib
import subprocess
import sys
import tempfile

try:
    import numpy as np
    import gsw
    from bench_states import N, P, P64, S, S64, T, T64, best_seconds
except ImportError as error:
    sys.exit(f"bench-gsw: {error}; run with Debian's /usr/bin/python3 (python3-numpy, python3-gsw)")

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
array_bench = build / "bench" / "nerlo_array_bench"
if not array_bench.exists():
    sys.exit(f"bench-gsw: {array_bench} not found; build first (make build)")

REPEATS = 5


def gsw_ns(call):
    return best_seconds(call, REPEATS) / N * 1e9


# nerlo's property, its nearest GSW counterpart (absolute salinity and in-situ or conservative
# temperature taken as the same numbers: only the cost is compared), and the goal: nerlo's cost at most
# this share of GSW's.
comparisons = [
    ("density", "rho_t_exact", lambda: gsw.rho_t_exact(S64, T64, P64), 0.25),
    ("sound-speed", "sound_speed_t_exact", lambda: gsw.sound_speed_t_exact(S64, T64, P64), 0.9),
    ("potential-temperature", "pt_from_t", lambda: gsw.pt_from_t(S64, T64, P64, 0), 0.9),
    ("max-density-temperature", "CT_maxdensity", lambda: gsw.CT_maxdensity(S64, P64), 0.9),
]
theirs = {name: gsw_ns(call) for name, _, call, _ in comparisons}

with tempfile.NamedTemporaryFile(suffix=".f32") as states:
    np.concatenate([S, T, P]).tofile(states.name)
    output = subprocess.run([str(array_bench), states.name], check=True, capture_output=True, text=True).stdout
lines = output.splitlines()
print(f"gsw {gsw.__version__}, numpy {np.__version__}; {lines[0].lstrip('# ')}")
ours = {}
for line in lines[1:]:
    name, array, scalar = line.split()
    ours[name] = (float(array), float(scalar))

print(f"  {'nerlo':26} {'array':>8} {'scalar':>8} {'gsw':24} {'ns':>8} {'nerlo/gsw':>10}  goal")
status = 0
for name, gsw_name, _, goal in comparisons:
    array, scalar = ours[name]
    ratio = array / theirs[name]
    met = ratio <= goal
    status |= not met
    print(
        f"  {name:26} {array:8.1f} {scalar:8.1f} {gsw_name:24} {theirs[name]:8.1f} {ratio:10.2f}  "
        f"<= {goal}: {'met' if met else 'NOT met'}"
    )
array, scalar = ours["density"]
speedup = scalar / array
met = speedup >= 4
status |= not met
print(f"Array density {speedup:.1f}x faster per value than the scalar routine: goal 4x {'met' if met else 'NOT met'}")
# The AVX-512 clone against the AVX2 one's time on this shared 15-core Zen 5 before it was added
# (docs/benchmarks.md): reported where the routines run with AVX-512.
avx2_density_ns = 2.1
if "avx512f" in lines[0]:
    share = array / avx2_density_ns
    print(f"Array density with AVX-512: {array:.2f} ns, {share:.2f} of the AVX2 clone's {avx2_density_ns} ns: "
          f"goal <= 0.65 {'met' if share <= 0.65 else 'NOT met'}")
print("All properties (ns per value, array routine / scalar routine):")
for name, (array, scalar) in ours.items():
    print(f"  {name:30} {array:8.1f} {scalar:8.1f} {scalar / array:6.1f}x")
sys.exit(status)
