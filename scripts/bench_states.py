"""The states the Python benchmarks share (scripts/bench-gsw.py, scripts/bench-python.py): 10^6 random
float32 states over the ocean's range, their float64 copies for gsw (made beforehand, so that only gsw's
computation is timed), and the best time of repeated calls."""

import time

import numpy as np

N = 1_000_000
rng = np.random.default_rng(20261222)
S = rng.uniform(30, 40, N).astype(np.float32)
T = rng.uniform(-2, 38, N).astype(np.float32)
P = rng.uniform(0, 11000, N).astype(np.float32)
S64, T64, P64 = (column.astype(np.float64) for column in (S, T, P))


def best_seconds(call, repeats):
    call()  # warm the caches and the allocator
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)
