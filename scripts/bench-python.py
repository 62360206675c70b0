#!/usr/bin/python3
"""make bench, the Python package: the cost per element of nerlo.density and nerlo.sound_speed on
10^6-element arrays, beside the C++ library's own scalar loop (one computeProperty call per element,
in the same process, on the same arrays) and Debian's gsw (gsw.rho_t_exact, gsw.sound_speed_t_exact,
on float64 copies of the same arrays), and the speed-up of several threads at once (the functions let go of the interpreter lock);
then nerlo on the float64 arrays gsw takes, and in Fortran order, the memory a call on 10^8 float64
states allocates, and what masked arrays, pandas Series, xarray DataArrays and dask cost beyond the
bare array call.

Usage: scripts/bench-python.py BUILD_DIR   (after make python)
"""

import concurrent.futures
import os
import pathlib
import subprocess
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


print()
print(f"float64 inputs (the arrays gsw is given), ns per element; goal: at least 3x faster than gsw")
print(f"  {'':16} {'float64':>8} {'float32':>8} {'Fortran':>8} {'gsw':>8} {'gsw/nerlo':>10}")
F64 = [np.asfortranarray(column.reshape(1000, -1)) for column in (S64, T64, P64)]
for name, gsw_function in [("density", gsw and gsw.rho_t_exact), ("sound_speed", gsw and gsw.sound_speed_t_exact)]:
    function = getattr(nerlo, name)
    double = best_seconds(lambda: function(S64, T64, P64))
    single = best_seconds(lambda: function(S, T, P))
    fortran = best_seconds(lambda: function(*F64))
    gsw_text = speedup_text = "-"
    if gsw_function:
        theirs = best_seconds(lambda: gsw_function(S64, T64, P64))
        gsw_text, speedup_text = f"{ns(theirs):8.1f}", f"{theirs / double:9.1f}x"
    print(f"  {name:16} {ns(double):8.1f} {ns(single):8.1f} {ns(fortran):8.1f} {gsw_text:>8} {speedup_text:>10}")

# In a process of its own, so that the arrays of this one do not count.
PEAK_MEMORY = """
import sys, tracemalloc
import numpy as np
import nerlo
S = np.full((10_000, 10_000), 35.0)
T = np.linspace(-2, 30, 10_000)[:, None]
P = np.linspace(0, 6000, 10_000)[None, :]
tracemalloc.start()
result = nerlo.density(S, T, P)
print(tracemalloc.get_traced_memory()[1] / 2**20, result.nbytes / 2**20)
"""
peak = subprocess.run(
    [sys.executable, "-c", PEAK_MEMORY],
    env={**os.environ, "PYTHONPATH": str(build / "python")},
    capture_output=True,
    text=True,
)
if peak.returncode == 0:
    allocated, output = (float(x) for x in peak.stdout.split())
    print(
        f"\nnerlo.density on 10^8 float64 states: {allocated:.0f} MiB allocated during the call, the float32 output "
        f"{output:.0f} MiB; goal: at most the output + 64 MiB ({'met' if allocated <= output + 64 else 'NOT met'})"
    )
else:
    print(f"\npeak memory: not measured ({peak.stderr.strip().splitlines()[-1:]})")

try:
    import dask
    import dask.array as da
    import pandas as pd
    import xarray as xr
except ImportError as error:
    print(f"containers: not measured ({error})")
else:
    mask = np.zeros(N, dtype=bool)
    mask[::1000] = True
    masked = [np.ma.masked_array(column, mask=mask) for column in (S64, T64, P64)]
    index = pd.RangeIndex(N)
    series = [pd.Series(column, index=index) for column in (S64, T64, P64)]
    arrays = [xr.DataArray(column, dims="obs") for column in (S64, T64, P64)]
    chunks = 4  # of 10^6 states each
    tiled = [np.tile(column, chunks) for column in (S64, T64, P64)]
    lazy = [da.from_array(column, chunks=N) for column in tiled]
    # dask's chunks are timed as they come, without the copy that joins them into one array
    print(f"\ncontainers of 10^6 float64 states (dask: {chunks} chunks of them), time over the bare ndarray call; goal: at most 1.2")
    # Each beside a bare call timed just before it, so that a change in the machine's load between
    # the two counts little.
    bare_call = lambda: nerlo.density(S64, T64, P64)  # noqa: E731
    # dask's against the bare calls on the same chunks, one after the other
    bare_chunks = lambda: [nerlo.density(*(c[i * N : (i + 1) * N] for c in tiled)) for i in range(chunks)]  # noqa: E731
    for kind, call, bare_call in [
        ("masked array", lambda: nerlo.density(*masked), bare_call),
        ("pandas Series", lambda: nerlo.density(*series), bare_call),
        ("xarray DataArray", lambda: nerlo.density(*arrays), bare_call),
        ("dask, per chunk", lambda: dask.compute(*nerlo.density(*lazy).to_delayed().ravel()), bare_chunks),
    ]:
        with dask.config.set(scheduler="synchronous"):
            bare, seconds = best_seconds(bare_call), best_seconds(call)
        print(f"  {kind:20} {seconds / bare:5.2f}")
