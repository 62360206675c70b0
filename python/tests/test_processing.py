"""From a raw cast to a profile in Python: nerlo.loop_edit, downcast, upcast, descent_rate and
bin_average on a synthetic 24 Hz cast of known profile, against nerlo-calc's bins of the same .cnv file,
over pandas and dask, and their refusals."""

import csv
import io
import pathlib
import subprocess

import numpy as np
import pytest

import nerlo
from conftest import assert_same_floats

CNV = pathlib.Path(__file__).resolve().parents[2] / "cli" / "tests" / "cnv"
xr = pytest.importorskip("xarray")


def profile_T(P):
    return 2 + 12 * np.exp(-P / 300)


def synthetic_cast():
    """24 Hz: 20 s on deck, down to a soak at 10 dbar for 30 s, up to 1.5 dbar, the descent at 1 m/s to
    100 dbar under a heave of +-0.5 m at 0.1 Hz, the upcast at 1 m/s; noise on P and T."""
    rng = np.random.default_rng(28)
    rate = 24
    parts = [np.full(20 * rate, -0.9), np.linspace(0, 10, 20 * rate, endpoint=False), np.full(30 * rate, 10.0),
             np.linspace(10, 1.5, 17 * rate, endpoint=False)]
    s = np.arange(0, 100, 1 / rate)
    descent = 1.5 + s + 0.5 * np.sin(2 * np.pi * 0.1 * s)
    parts += [descent[descent < 100], np.linspace(100, 0, 100 * rate)]
    P = np.concatenate(parts)
    T = np.where(P < 0, 25.0, profile_T(np.maximum(P, 0)))
    P = P + rng.normal(0, 0.005, P.size)
    T = T + rng.normal(0, 0.002, P.size)
    time = np.arange(P.size) / rate
    return xr.Dataset({"timeS": ("scan", time), "prDM": ("scan", P), "t090C": ("scan", T)}, attrs={"latitude": 45.0})


def test_the_1_dbar_downcast_bins_are_the_profiles_bin_means():
    binned = nerlo.bin_average(nerlo.downcast(nerlo.loop_edit(synthetic_cast(), soak_depth=5), soak_depth=5), 1.0)
    centres = binned["bin"].values
    whole = (centres >= 3) & (centres <= 98)
    assert whole.sum() == 96
    edges = np.linspace(-0.5, 0.5, 65)
    known = np.array([profile_T(c + edges).mean() for c in centres[whole]])
    np.testing.assert_allclose(binned["t090C"].values[whole], known, atol=0.0025)
    np.testing.assert_allclose(binned["prDM"].values[whole], centres[whole], atol=0.05)
    assert np.all(np.diff(binned["prDM"].values) > 0)
    assert binned.attrs["processing"].splitlines() == [
        "loop_edit: min_velocity = 0.25 m/s, rate_window = 2 s, soak_depth = 5 dbar",
        "downcast: soak_depth = 5 dbar",
        "bin_average: size = 1 dbar, by = pressure",
    ]


def test_the_upcast_comes_from_the_top_down_and_the_segments_hold_the_deepest_scan():
    cast = synthetic_cast()
    down, up = nerlo.downcast(cast), nerlo.upcast(cast)
    deepest = int(np.argmax(cast["prDM"].values))
    assert float(down["prDM"][-1]) == float(up["prDM"][-1]) == float(cast["prDM"][deepest])
    assert float(up["timeS"][0]) > float(up["timeS"][-1])
    binned = nerlo.bin_average(nerlo.upcast(nerlo.loop_edit(cast)), 2.0, by="depth")
    assert np.all(np.diff(binned["bin"].values) == 2)
    assert binned["bin"].attrs["units"] == "m"


def test_as_nerlo_calc_bins_a_cnv_file(nerlo_calc):
    path = CNV / "raw_cast_interval.cnv"
    run = subprocess.run([nerlo_calc, "table", "--downcast", "--loop-edit", "--bin", "1", "salinity", "n2", str(path)],
                         capture_output=True, text=True, check=True)
    rows = list(csv.DictReader(io.StringIO(run.stdout)))
    cast = nerlo.read_cnv(path)
    binned = nerlo.bin_average(nerlo.downcast(nerlo.loop_edit(cast)), 1.0)
    assert binned["scans"].values.tolist() == [int(row["scans"]) for row in rows]
    # The same bits of what is derived from the bins' means.
    assert_same_floats(binned["prDM"], [float(row["prDM"]) for row in rows])
    S = nerlo.salinity_from_conductivity(binned["c0S/m"], binned["t090C"], binned["prDM"], conductivity_unit="S/m",
                                         temperature_scale="its90")
    assert_same_floats(S, [float(row["salinity"]) for row in rows])
    n2, _ = nerlo.n2(S, binned["t090C"], binned["prDM"], cast.attrs["latitude"], axis="bin", temperature_scale="its90")
    assert_same_floats(n2, [float(row["n2"]) for row in rows[1:]])
    edited = nerlo.loop_edit(cast)
    assert edited["bad_scan"].dtype == bool
    assert bool(edited["bad_scan"][6])  # the file flags it
    # A file's own flag codes are no bad flag: only the scan that holds it is flagged.
    codes = nerlo.loop_edit(nerlo.read_cnv(path.parent / "raw_cast_flag_codes.cnv"), min_velocity=0)
    assert codes["bad_scan"].values.tolist() == [False, False, False, True, False]


def test_pandas_and_dask_give_the_same_bins():
    cast = synthetic_cast()
    eager = nerlo.bin_average(nerlo.downcast(nerlo.loop_edit(cast)))
    frame = nerlo.bin_average(nerlo.downcast(nerlo.loop_edit(cast.to_dataframe().reset_index(drop=True))))
    np.testing.assert_array_equal(frame["t090C"].to_numpy(), eager["t090C"].values)
    np.testing.assert_array_equal(frame.index.to_numpy(), eager["bin"].values)
    pytest.importorskip("dask")
    lazy = nerlo.bin_average(nerlo.downcast(nerlo.loop_edit(cast.chunk({"scan": 5000}))))
    assert type(lazy["t090C"].data).__module__.startswith("dask")
    np.testing.assert_array_equal(lazy["t090C"].values, eager["t090C"].values)


def test_descent_rate_is_of_the_depth_positive_down():
    cast = xr.Dataset({"time": ("scan", np.arange(6.0)), "P": ("scan", [0.0, 10, 20, 30, 20, 10])},
                      attrs={"latitude": 45.0})
    rate = nerlo.descent_rate(cast)
    assert rate.attrs["units"] == "m s-1"
    np.testing.assert_allclose(rate.values[[0, 3, 5]], [9.92, 0, -9.92], atol=0.005)


@pytest.mark.parametrize("call, message", [
    (lambda cast: nerlo.loop_edit(cast.drop_vars("time")), "needs the scans' times"),
    (lambda cast: nerlo.bin_average(cast, 0), "above 0"),
    (lambda cast: nerlo.bin_average(cast, by="time"), "choose 'pressure' or 'depth'"),
    (lambda cast: nerlo.descent_rate(cast.assign_attrs(latitude=None)), "needs the latitude"),
    (lambda cast: nerlo.downcast(cast.drop_vars("P")), "no pressure variable"),
])
def test_refusals(call, message):
    cast = xr.Dataset({"time": ("scan", np.arange(3.0)), "P": ("scan", [1.0, 2, 3])}, attrs={"latitude": 45.0})
    with pytest.raises(ValueError, match=message):
        call(cast)
