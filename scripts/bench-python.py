#!/usr/bin/python3
"""make bench, the Python package: the cost per element of nerlo.density and nerlo.sound_speed on
10^6-element arrays, beside the C++ library's own scalar loop (one computeProperty call per element,
in the same process, on the same arrays) and Debian's gsw (gsw.rho_t_exact, gsw.sound_speed_t_exact,
on float64 copies of the same arrays), and the speed-up of several threads at once (the functions let go of the interpreter lock).

Usage: scripts/bench-python.py BUILD_DIR   (after make python)
"""

import concurrent.futures
import os
import pathlib
import sys

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
sys.path.insert(0, str(build / "python"))
try:
    import numpy as np
    from bench_states import N, P, P64, S, S64, T, T64
    from bench_states import best_seconds as shared_best_seconds
    import nerlo
    from nerlo import _nerlo
except ImportError as error:
    sys.exit(
        f"bench-python: {error}; build the package first (make python) and run with Debian's /usr/bin/python3"
    )
try:
    import gsw
except ImportError:
    gsw = None

REPEATS = 7


def best_seconds(call):
    return shared_best_seconds(call, REPEATS)


def scalar_loop(property_id):
    out = np.empty(N, dtype=np.float32)
    numbers = nerlo._method_numbers(nerlo.properties()[property_id], None, {})
    return lambda: _nerlo.compute_by_scalar_loop(property_id, S, T, P, out, **numbers)


def in_threads(function, threads):
    parts = list(zip(*(np.array_split(column, threads) for column in (S, T, P))))
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=threads)
    return pool, lambda: list(pool.map(lambda part: function(*part), parts))


def ns(seconds):
    return seconds / N * 1e9


print(
    f"nerlo {nerlo.__version__}, numpy {np.__version__}"
    + (f", gsw {gsw.__version__}" if gsw else ", gsw missing")
    + f"; nerlo's array routines run with {_nerlo.vector_instruction_set()}"
)
print(
    f"{N} random states (S 30..40, T -2..38 °C, P 0..11000 dbar), float32; best of {REPEATS}; ns per element"
)
threads = min(4, os.cpu_count() or 1)
header = f"  {'':16} {'nerlo':>8} {'C++ loop':>9} {'ratio':>6} {'gsw':>8} {'gsw/nerlo':>10} {f'{threads} threads':>10}"
print(header)
for name, property_id, gsw_function in [
    ("density", 10, gsw and gsw.rho_t_exact),
    ("sound_speed", 13, gsw and gsw.sound_speed_t_exact),
]:
    function = getattr(nerlo, name)
    own = best_seconds(lambda: function(S, T, P))
    loop = best_seconds(scalar_loop(property_id))
    gsw_text = speedup_text = "-"
    if gsw_function:
        theirs = best_seconds(lambda: gsw_function(S64, T64, P64))
        gsw_text, speedup_text = f"{ns(theirs):8.1f}", f"{theirs / own:9.1f}x"
    pool, threaded = in_threads(function, threads)
    with pool:
        parallel = best_seconds(threaded)
    print(
        f"  {name:16} {ns(own):8.1f} {ns(loop):9.1f} {own / loop:6.2f} {gsw_text:>8} {speedup_text:>10} {ns(parallel):10.1f}"
    )
print("Goals: nerlo at most 1.5x the C++ loop (ratio), at least 3x faster than gsw (gsw/nerlo).")
