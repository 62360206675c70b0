"""Many threads at once, each with its own formulas, and chunked xarray data on a local Dask cluster of
two worker processes: the same bits as one direct call."""

import concurrent.futures
import sys
import threading

import numpy as np
import pytest

import nerlo
from conftest import assert_same_floats

rng = np.random.default_rng(11)
N = 200_000
S = rng.uniform(0, 42, N).astype(np.float32)
T = rng.uniform(-3, 40, N).astype(np.float32)
P = rng.uniform(0, 11000, N).astype(np.float32)

# Calls whose formulas differ: were one call's choice to leak into another's, the bits would differ.
SOUND_SPEED_WORDS = [word for choice, methods, *_rest in nerlo._nerlo.method_table() if choice == "sound_speed"
                     for word, *_method in methods]  # every formula of the catalogue's choice
CALLS = [
    ("sound-speed", {"sound_speed": word}) for word in SOUND_SPEED_WORDS
] + [
    ("potential-temperature", {"lapse_rate": "bryden"}),
    ("potential-temperature", {"lapse_rate": "eos80"}),
    ("max-density-temperature", {"max_density": "caldwell"}),
    ("max-density-temperature", {"max_density": "eos80"}),
]


def test_threads_with_different_methods_give_the_bits_of_one_thread():
    expected = [nerlo.compute(name, S, T, P, **methods) for name, methods in CALLS]
    start = threading.Barrier(len(CALLS) * 2)

    def run(index):
        name, methods = CALLS[index % len(CALLS)]
        start.wait()
        return index, [nerlo.compute(name, S, T, P, **methods) for _ in range(3)]

    with concurrent.futures.ThreadPoolExecutor(max_workers=len(CALLS) * 2) as pool:
        for index, results in pool.map(run, range(len(CALLS) * 2)):
            for result in results:
                assert_same_floats(result, expected[index % len(CALLS)])


def test_the_computation_lets_other_threads_run():
    # This thread counts while the other computes. With a switch interval longer than the test, the
    # interpreter never takes the lock from a thread: were it held through the call, the count would
    # not move until the call had returned.
    big = np.full(3_000_000, 35, dtype=np.float32)
    entering, finished = threading.Event(), threading.Event()
    ticks = 0  # up to 100 000, a few milliseconds of counting
    ticks_when_the_call_returned = None

    def call():
        nonlocal ticks_when_the_call_returned
        entering.set()
        nerlo.potential_temperature(big, 10, 5000)
        ticks_when_the_call_returned = ticks
        finished.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)
    try:
        worker = threading.Thread(target=call)
        worker.start()
        entering.wait()
        while ticks < 100_000 and not finished.is_set():
            ticks += 1
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert ticks_when_the_call_returned == 100_000


@pytest.fixture(scope="module")
def cluster_client():
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(
        n_workers=2,
        threads_per_worker=2,
        processes=True,
        dashboard_address=None,
        scheduler_port=0,
        host="127.0.0.1",
        silence_logs=40,
    )
    client = distributed.Client(cluster)
    try:
        yield client
    finally:
        client.close()
        cluster.close()


def argo_like_dataset(profiles=2000, levels=1500, profiles_per_chunk=250):
    """Profiles of salinity and temperature on fixed pressure levels, as an Argo data set has them,
    generated chunk by chunk on the workers."""
    xr = pytest.importorskip("xarray")
    da = pytest.importorskip("dask.array")
    random = da.random.RandomState(3)
    chunks = (profiles_per_chunk, levels)
    pressure = da.linspace(0, 2000, levels, chunks=levels).astype(np.float32)
    depth_scale = da.exp(-pressure / 500)[None, :]
    temperature = 2 + 25 * depth_scale + random.normal(0, 0.5, (profiles, levels), chunks=chunks)
    salinity = 34.7 + 0.8 * depth_scale + random.normal(0, 0.05, (profiles, levels), chunks=chunks)
    return xr.Dataset(
        {
            "S": (("profile", "level"), salinity.astype(np.float32)),
            "T": (("profile", "level"), temperature.astype(np.float32)),
            "P": (("level",), pressure),
        },
        coords={"profile": np.arange(profiles), "level": np.arange(levels)},
    )


def test_xarray_over_dask_on_a_local_cluster_gives_the_direct_bits(cluster_client):
    xr = pytest.importorskip("xarray")
    ds = argo_like_dataset()
    assert ds.S.size >= 3_000_000 and ds.S.chunks is not None
    calls = [
        (nerlo.density, {}),
        (nerlo.sound_speed, {"method": "chen-millero"}),
        (nerlo.potential_temperature, {"lapse_rate": "bryden"}),
    ]
    lazy = [
        xr.apply_ufunc(
            function, ds.S, ds.T, ds.P, kwargs=methods, dask="parallelized", output_dtypes=[np.float32]
        )
        for function, methods in calls
    ]
    S, T, P, *computed = cluster_client.compute([ds.S, ds.T, ds.P, *lazy], sync=True)
    assert len(cluster_client.scheduler_info()["workers"]) == 2
    for (function, methods), value in zip(calls, computed):
        assert value.dims == ("profile", "level") and value.dtype == np.float32
        assert_same_floats(value.values, function(S.values, T.values, P.values[None, :], **methods))


def test_functions_pickle_by_name_for_the_workers():
    import pickle

    for entry in nerlo.properties():
        function = getattr(nerlo, entry.function)
        assert pickle.loads(pickle.dumps(function)) is function


def test_functions_on_dask_chunked_along_both_axes_stay_lazy_and_give_the_eager_bits(cluster_client):
    ds = argo_like_dataset(profiles=1200, levels=900, profiles_per_chunk=300).chunk({"level": 300})
    assert len(ds.S.chunks[0]) == 4 and len(ds.S.chunks[1]) == 3
    calls = [
        (nerlo.density, {"temperature_scale": "its90"}),
        (nerlo.sound_speed, {"method": "chen-millero"}),
        (nerlo.potential_density, {"reference_pressure": 2000, "lapse_rate": "bryden"}),
        (nerlo.freezing_temperature, {}),
    ]
    lazy = [
        function(ds.S, ds.P, **keywords)
        if function is nerlo.freezing_temperature
        else function(ds.S, ds.T, ds.P, **keywords)
        for function, keywords in calls
    ]
    for result in lazy:
        assert result.chunks is not None and result.dims == ("profile", "level")  # nothing computed yet
    S, T, P, *computed = cluster_client.compute([ds.S, ds.T, ds.P, *lazy], sync=True)
    assert len(cluster_client.scheduler_info()["workers"]) == 2
    for (function, keywords), value in zip(calls, computed):
        inputs = (S.values, P.values) if function is nerlo.freezing_temperature else (S.values, T.values, P.values)
        assert value.dtype == np.float32 and value.attrs["units"]
        assert_same_floats(value.values, function(*inputs, **keywords))


def test_the_ufuncs_pickle_by_name_for_the_workers():
    import pickle

    for name in nerlo.__all__:
        ufunc = getattr(getattr(nerlo, name), "ufunc", None)
        if ufunc is not None:
            assert pickle.loads(pickle.dumps(ufunc)) is ufunc
