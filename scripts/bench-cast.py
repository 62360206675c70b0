#!/usr/bin/python3
"""make bench, the functions of a CTD cast against GSW: the cost per element of nerlo's practical salinity
from conductivity and depth from pressure beside Debian's python3-gsw (gsw.SP_from_C, PSS-78 in GSW-C,
and gsw.z_from_p), on the same float64 arrays of 10^6 elements made beforehand (nerlo rounds each element
to float32 inside its loop). Prints the figures and whether each goal is met; a goal missed is reported,
not failed.

Usage: scripts/bench-cast.py BUILD_DIR   (after make python; Debian's /usr/bin/python3 with numpy and gsw)
"""

import pathlib
import sys

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
sys.path.insert(0, str(build / "python"))
try:
    import numpy as np
    import gsw
    from bench_states import N, P64, T64, best_seconds, rng
    import nerlo
except ImportError as error:
    sys.exit(f"bench-cast: {error}; build the package first (make python) and run with Debian's /usr/bin/python3")

REPEATS = 7
# Conductivities of the ocean's range, mS/cm, and latitudes from pole to pole.
C64 = rng.uniform(20, 60, N)
LAT64 = rng.uniform(-90, 90, N)
T_OCEAN = np.clip(T64, -2, 35)


def ns_per_element(call):
    return best_seconds(call, REPEATS) / N * 1e9


# (what, nerlo's call, gsw's call, the goal: nerlo at least this many times faster)
comparisons = [
    (
        "salinity from conductivity",
        "SP_from_C",
        lambda: nerlo.salinity_from_conductivity(C64, T_OCEAN, P64, temperature_scale="its90"),
        lambda: gsw.SP_from_C(C64, T_OCEAN, P64),
        3.0,
    ),
    ("depth", "z_from_p", lambda: nerlo.depth(P64, LAT64), lambda: gsw.z_from_p(P64, LAT64), 3.0),
]

print(f"Cast functions on float64 arrays of {N} elements: nerlo {nerlo.__version__}, gsw {gsw.__version__}")
print(f"  {'':28} {'nerlo ns':>9} {'gsw':>12} {'gsw ns':>8} {'speed-up':>9}  goal")
for name, gsw_name, ours, theirs, goal in comparisons:
    mine = ns_per_element(ours)
    other = ns_per_element(theirs)
    speedup = other / mine
    verdict = "met" if speedup >= goal else "MISSED"
    print(f"  {name:28} {mine:9.2f} {gsw_name:>12} {other:8.2f} {speedup:8.1f}x  >= {goal:g}x {verdict}")

# The quantities along casts, per level: 1000 casts of 1000 levels (pressure first, as gsw takes them), a
# smooth thermocline; gsw from the same casts in Absolute Salinity and Conservative Temperature, made
# beforehand. gsw's dynamic height interpolates to its own 1 dbar grid: not the same work, shown beside.
CAST_P = np.sort(rng.uniform(0, 5000, (1000, 1000)), axis=0)
CAST_T = 2 + 20 * np.exp(-CAST_P / 700)
CAST_S = 34.4 + CAST_P / 10000
CAST_SA = gsw.SA_from_SP(CAST_S, CAST_P, 0, 30)
CAST_CT = gsw.CT_from_t(CAST_SA, CAST_T, CAST_P)
GAPPY_S = CAST_S.copy()
GAPPY_S[::7] = np.nan  # a bad level in every seven: left out, the levels below computed


def ns_per_level(call):
    return best_seconds(call, 3) / CAST_P.size * 1e9


along = [
    ("N²", lambda: nerlo.n2(CAST_S, CAST_T, CAST_P, 30, temperature_scale="its90"), "Nsquared",
     lambda: gsw.Nsquared(CAST_SA, CAST_CT, CAST_P, 30)),
    ("geopotential anomaly", lambda: nerlo.geopotential_anomaly(CAST_S, CAST_T, CAST_P, temperature_scale="its90"),
     "geo_strf_dyn_height", lambda: gsw.geo_strf_dyn_height(CAST_SA, CAST_CT, CAST_P, 0)),
    ("  with a NaN level in seven", lambda: nerlo.geopotential_anomaly(GAPPY_S, CAST_T, CAST_P), None, None),
    ("mean sound speed", lambda: nerlo.mean_sound_speed(CAST_S, CAST_T, CAST_P, 30), None, None),
]
print("Along 1000 casts of 1000 levels, ns per level:")
for name, ours, gsw_name, theirs in along:
    line = f"  {name:28} {ns_per_level(ours):9.1f}"
    if theirs:
        line += f" {gsw_name:>20} {ns_per_level(theirs):8.1f}"
    print(line)
