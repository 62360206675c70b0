"""The functions of a CTD cast: UNESCO 1983's check values, the element-wise ones as ufuncs through the
containers, the temperature scale and the conductivity unit, and the cast quantities along any axis,
lazily on dask, each profile as if computed alone."""

import csv
import io
import subprocess

import numpy as np
import pytest
from conftest import assert_same_floats

import nerlo

rng = np.random.default_rng(20261225)


def test_unesco_1983_check_values():
    assert nerlo.salinity_from_conductivity(42.914, 15, 0) == np.float32(35)
    assert nerlo.conductivity_ratio(35, 15, 0) == np.float32(1)
    assert abs(nerlo.salinity_from_ratio(1.2, 20, 2000) - 37.245628) < 2e-6
    assert abs(nerlo.depth(10000, 30) - 9712.653) < 5e-4
    assert nerlo.pressure_from_depth(nerlo.depth(10000, 30), 30) == np.float32(10000)
    assert abs(nerlo.conductivity_from_salinity(35, 15, 0, conductivity_unit="S/m") - 4.2914) < 1e-6


def test_pss78_beyond_its_nominal_range():
    # UNESCO 1983's check value lies at 40 °C; below S 2, TEOS-10's SP_from_C (GSW 3.6.16) at T90 = T68 / 1.00024
    assert abs(nerlo.salinity_from_ratio(1.888091, 40, 10000) - 40) < 0.5e-4
    assert abs(nerlo.salinity_from_conductivity(0.5, 0, 0) - 0.462381774) < 2e-6
    assert np.isnan(nerlo.conductivity_ratio([-0.5, 42.5, 35, 35], [10, 10, 41, 10], 0)[:3]).all()


def test_outside_pss78_and_beyond_the_poles_is_nan():
    assert np.isnan(nerlo.depth(1000, [90.5, -91, np.nan])).all()
    with pytest.raises(ValueError, match="mS/cm, S/m or uS/cm"):
        nerlo.salinity_from_conductivity(42, 15, 0, conductivity_unit="mmho")
    # The column schema's units, as nerlo-calc reads them.
    for unit, scale in (("uS/cm", 1000), ("\u00b5S/cm", 1000), ("S/M", 0.1)):
        assert nerlo.salinity_from_conductivity(42.914 * scale, 15, 0, conductivity_unit=unit) == \
            pytest.approx(35, abs=1e-4)


def test_units_scales_and_float64_inputs():
    C = rng.uniform(15, 45, 500)
    T = rng.uniform(-1, 30, 500)
    P = rng.uniform(0, 6000, 500)
    assert_same_floats(
        nerlo.salinity_from_conductivity(C / 10, T, P, conductivity_unit="S/m"),
        nerlo.salinity_from_conductivity((C / 10).astype(np.float32), T.astype(np.float32), P.astype(np.float32),
                                         conductivity_unit="s/m"),
    )
    T68 = (np.float64(np.float32(1.00024)) * T.astype(np.float32)).astype(np.float32)
    for function, first in [(nerlo.salinity_from_conductivity, C), (nerlo.conductivity_ratio, C * 0.8)]:
        assert_same_floats(function(first, T, P, temperature_scale="its90"), function(first, T68, P))
    S = nerlo.salinity_from_conductivity(C, T, P)
    on_scale = np.isfinite(S)  # warm and salty beyond 42 is NaN
    assert on_scale.mean() > 0.8
    np.testing.assert_allclose(nerlo.conductivity_from_salinity(S, T, P)[on_scale], C[on_scale], rtol=2e-6)


def test_element_wise_functions_are_ufuncs_through_the_containers():
    xr = pytest.importorskip("xarray")
    P = xr.DataArray(np.array([[100.0, 2000.0], [5000.0, 9000.0]]), dims=("time", "level"), coords={"time": [1, 2]})
    z = nerlo.depth(P, 45)
    assert isinstance(z, xr.DataArray) and list(z.coords["time"].values) == [1, 2]
    assert_same_floats(z.values, nerlo.ufuncs.depth(P.values, 45))
    masked = np.ma.masked_array([1000.0, 2000.0, 3000.0], mask=[0, 1, 0])
    assert list(np.ma.getmaskarray(nerlo.depth(masked, 10))) == [False, True, False]
    out = np.empty(3, dtype=np.float32)
    assert nerlo.pressure_from_depth([10, 20, 30], 0, out=out) is out


def casts(profiles=5, levels=40):
    P = np.sort(rng.uniform(0, 5000, (profiles, levels)), axis=1)
    T = 2 + 20 * np.exp(-P / 700) + rng.uniform(-0.01, 0.01, P.shape)
    S = 34.4 + P / 10000
    return S, T, P


def test_cast_quantities_along_any_axis_are_each_profiles_own():
    S, T, P = casts()
    latitude = rng.uniform(-80, 80, (S.shape[0], 1))
    n2, mid = nerlo.n2(S, T, P, latitude, axis=1)
    assert n2.shape == mid.shape == (5, 39) and n2.dtype == np.float32
    n2_first, mid_first = nerlo.n2(S.T, T.T, P.T, latitude.T)
    assert_same_floats(n2_first, n2.T)
    for k in range(5):
        alone, alone_mid = nerlo.n2(S[k], T[k], P[k], latitude[k, 0])
        assert_same_floats(n2[k], alone)
        assert_same_floats(mid[k], alone_mid)
        assert_same_floats(mid[k], ((P[k, 1:].astype(np.float32).astype(np.float64)
                                     + P[k, :-1].astype(np.float32)) / 2).astype(np.float32))
    gpan = nerlo.geopotential_anomaly(S, T, P, axis=1)
    relative = nerlo.geopotential_anomaly(S, T, P, axis=1, reference_pressure=P[0, 20])
    assert relative[0, 20] == 0
    np.testing.assert_allclose(relative[0], gpan[0] - gpan[0, 20], atol=1e-4)
    speed = nerlo.mean_sound_speed(S.T, T.T, P.T, latitude.T, sound_speed="chen-millero")
    assert_same_floats(speed[0], nerlo.sound_speed(S[:, 0], T[:, 0], P[:, 0], method="chen-millero"))
    assert (np.abs(speed - 1500) < 50).all()


def test_cast_quantities_stay_lazy_on_dask():
    da = pytest.importorskip("dask.array")
    S, T, P = casts(6, 30)
    lazy = da.from_array(S.T, chunks=(7, 2))
    n2, mid = nerlo.n2(lazy, T.T, P.T, 30)
    gpan = nerlo.geopotential_anomaly(lazy, T.T, P.T, reference_pressure=1000)
    assert isinstance(n2, da.Array) and isinstance(gpan, da.Array)
    assert_same_floats(n2.compute(), nerlo.n2(S.T, T.T, P.T, 30)[0])
    assert_same_floats(mid.compute(), nerlo.n2(S.T, T.T, P.T, 30)[1])
    assert_same_floats(gpan.compute(), nerlo.geopotential_anomaly(S.T, T.T, P.T, reference_pressure=1000))


def test_a_pressure_that_does_not_increase_and_the_methods():
    n2, _ = nerlo.n2([35, 35, 35], [10, 9, 8], [0, 100, 100], 30)
    assert np.isfinite(n2[0]) and np.isnan(n2[1])
    assert np.isnan(nerlo.geopotential_anomaly([35, 35], [10, 9], [0, 100], reference_pressure=200)).all()
    S, T, P = casts(1, 20)
    bryden, _ = nerlo.n2(S[0], T[0], P[0], 0, lapse_rate="bryden")
    eos80, _ = nerlo.n2(S[0], T[0], P[0], 0)
    np.testing.assert_allclose(bryden, eos80, rtol=0.05)
    with pytest.raises(ValueError):
        nerlo.mean_sound_speed(S[0], T[0], P[0], 0, sound_speed="fast")
    with pytest.raises(ValueError, match="its90"):
        nerlo.n2(S[0], T[0], P[0], 0, temperature_scale="t90")


def test_docstring_examples():
    import doctest

    from nerlo import _cast

    result = doctest.testmod(_cast, extraglobs={"nerlo": nerlo}, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 6 and result.failed == 0


def test_cast_quantities_keep_xarray_coordinates():
    xr = pytest.importorskip("xarray")
    pressure = np.array([0.0, 10, 20, 50, 100])
    station = ["a", "b", "c"]
    S = xr.DataArray(rng.uniform(34, 36, (5, 3)), dims=("pressure", "station"),
                     coords={"pressure": pressure, "station": station, "lon": ("station", [1.0, 2.0, 3.0])})
    T = xr.DataArray(np.linspace(20, 5, 15).reshape(5, 3), dims=("pressure", "station"),
                     coords={"pressure": pressure, "station": station})
    P = xr.DataArray(pressure, dims="pressure", coords={"pressure": pressure})
    plain = dict(S=S.values, T=T.values, P=pressure[:, None])
    n2, mid = nerlo.n2(S, T, P, 30)
    for result in (n2, mid):
        assert result.dims == ("pressure", "station")
        np.testing.assert_array_equal(result["pressure"], [5, 15, 35, 75])
        assert list(result["station"].values) == station and list(result["lon"].values) == [1, 2, 3]
    assert n2.attrs["units"] == "s-2" and mid.attrs["units"] == "dbar"
    expected_n2, expected_mid = nerlo.n2(plain["S"], plain["T"], plain["P"], 30)
    assert_same_floats(n2.values, expected_n2)
    assert_same_floats(mid.values, expected_mid)
    for function, arguments in ((nerlo.geopotential_anomaly, ()), (nerlo.mean_sound_speed, (30,))):
        result = function(S.T, T.T, P, *arguments, axis="pressure")  # levels last, named
        assert result.dims == ("station", "pressure") and list(result["pressure"].values) == list(pressure)
        assert list(result["lon"].values) == [1, 2, 3]
        assert_same_floats(result.values, function(plain["S"], plain["T"], plain["P"], *arguments).T)


# A cast with a level of every kind nerlo-calc leaves out of a profile: an empty cell (NaN), a pressure
# that does not increase, a temperature beyond the limits, a pressure too far above the surface; and a
# surface scan (-4 dbar) that it takes.
GAPS = {
    "P": [-12.0, -4, 10, 20, 30, 30, 45, 60, 80, 100],
    "T": [10.5, 10.0, 9, 8, 7, 6.5, np.nan, 6, 41, 5.5],
    "S": [35.0, 35.0, np.nan, 35, 35.1, 35.1, 35, 35.2, 35.2, 35.25],
}
LEFT_OUT = np.array([True, False, True, False, False, True, True, False, True, False])
KEPT = ~LEFT_OUT


def quantities(S, T, P, **keywords):
    """The three cast quantities as one tuple: N² (and its mid pressures), the geopotential anomaly
    relative to 25 dbar, the mean sound speed."""
    n2, mid = nerlo.n2(S, T, P, 30, **keywords)
    return (n2, mid, nerlo.geopotential_anomaly(S, T, P, reference_pressure=25, **keywords),
            nerlo.mean_sound_speed(S, T, P, 30, **keywords))


def test_levels_are_left_out_as_nerlo_calc_leaves_them_out(nerlo_calc):
    table = "P,T,S\n" + "".join(
        ",".join("" if np.isnan(x) else repr(x) for x in row) + "\n"
        for row in zip(GAPS["P"], GAPS["T"], GAPS["S"]))
    run = subprocess.run([nerlo_calc, "table", "--latitude", "30", "--reference-pressure", "25", "n2",
                          "geopotential-anomaly", "mean-sound-speed", "-"],
                         input=table, capture_output=True, text=True, timeout=60)
    rows = list(csv.DictReader(io.StringIO(run.stdout)))
    calc = {name: np.array([float(row[name]) if row[name] else np.nan for row in rows], dtype=np.float32)
            for name in ("n2", "geopotential-anomaly", "mean-sound-speed")}
    n2, mid, gpan, speed = quantities(GAPS["S"], GAPS["T"], GAPS["P"])
    assert_same_floats(n2, calc["n2"][1:])  # nerlo-calc writes N² on the lower level's row
    assert_same_floats(gpan, calc["geopotential-anomaly"])
    assert_same_floats(speed, calc["mean-sound-speed"])
    assert np.isnan(gpan[LEFT_OUT]).all() and np.isfinite(gpan[KEPT]).all()
    # The N² below a gap spans it: 45 dbar left out, 30 to 60 dbar.
    assert mid[7 - 1] == 45 and np.isnan(mid[6 - 1])


def gaps_as_masked():
    # Masked where the levels are left out, over values that would be computed if they were read.
    S, T, P = (np.ma.masked_array(np.nan_to_num(np.array(GAPS[k]), nan=35.0), mask=LEFT_OUT) for k in "STP")
    T.data[8] = 9.0
    P.data[5] = 35.0
    P.data[0] = -8.0
    return S, T, P, lambda result: (np.ma.getmaskarray(result), np.ma.getdata(result))


def gaps_as_nullable_series():
    P = pd.Series(GAPS["P"], index=pd.Index(np.arange(len(GAPS["P"])) * 2, name="scan"))
    S = pd.Series(GAPS["S"], index=P.index, dtype="Float64")
    T = pd.Series(GAPS["T"], index=P.index, dtype="Float64")
    S[S.isna()] = pd.NA
    T[T.isna()] = pd.NA

    def unwrap(result):
        assert isinstance(result, pd.Series) and str(result.dtype) == "Float32"
        return result.isna().to_numpy(), result.to_numpy(dtype=np.float32, na_value=np.nan)

    return S, T, P, unwrap


def gaps_as_data_arrays():
    coords = {"pressure": GAPS["P"]}
    S, T, P = (xr.DataArray(GAPS[k], dims="pressure", coords=coords) for k in "STP")
    return S, T, P, lambda result: (np.isnan(result.values), result.values)


def gaps_as_dask():
    S, T, P = (da.from_array(np.array(GAPS[k]), chunks=4) for k in "STP")

    def unwrap(result):
        assert isinstance(result, da.Array)
        values = result.compute()
        return np.isnan(values), values

    return S, T, P, unwrap


def gaps_as_data_frames():
    # Two casts side by side, the second the first's levels (its columns aligned by name)
    S, T = (pd.DataFrame({"a": GAPS[k], "b": GAPS[k]}) for k in "ST")
    P = pd.DataFrame({"b": GAPS["P"], "a": GAPS["P"]})

    def unwrap(result):
        assert isinstance(result, pd.DataFrame) and list(result.columns) == ["a", "b"]
        values = result.to_numpy(dtype=np.float32)
        assert_same_floats(values[:, 0], values[:, 1])
        return np.isnan(values[:, 0]), values[:, 0]

    return S, T, P, unwrap


pd = pytest.importorskip("pandas")
xr = pytest.importorskip("xarray")
da = pytest.importorskip("dask.array")


@pytest.mark.parametrize("make", [gaps_as_masked, gaps_as_nullable_series, gaps_as_data_arrays, gaps_as_dask,
                                  gaps_as_data_frames], ids=lambda make: make.__name__[8:])
def test_containers_leave_out_the_levels_they_mark(make):
    S, T, P, unwrap = make()
    expected = quantities(GAPS["S"], GAPS["T"], GAPS["P"])
    for result, plain in zip(quantities(S, T, P), expected):
        empty, values = unwrap(result)
        np.testing.assert_array_equal(empty, np.isnan(plain))
        assert_same_floats(values, plain)


def test_the_levels_kept_are_computed_as_a_cast_of_them_alone():
    S, T, P = (np.array(GAPS[k])[KEPT] for k in "STP")
    alone = quantities(S, T, P)
    gappy = quantities(GAPS["S"], GAPS["T"], GAPS["P"])
    for quantity in (2, 3):  # at every level
        assert_same_floats(gappy[quantity][KEPT], alone[quantity])
    rows = np.flatnonzero(KEPT)[1:] - 1  # a pair's N² at the pair of its lower level
    assert_same_floats(gappy[0][rows], alone[0])
    assert_same_floats(gappy[1][rows], alone[1])
    # With ITS-90 temperatures the limits apply as given, the formulas take them converted.
    its90 = quantities(GAPS["S"], GAPS["T"], GAPS["P"], temperature_scale="its90")
    T68 = nerlo.t68_from_t90(GAPS["T"])
    for converted, plain in zip(its90, quantities(GAPS["S"], np.where(np.isnan(T68), 41, T68), GAPS["P"])):
        assert_same_floats(converted, plain)


def test_pandas_series_are_aligned_by_index_and_keep_it():
    P = pd.Series([0.0, 10, 20, 30, 50], index=[0.0, 10, 20, 30, 50], name="prDM")
    S = pd.Series([35.0, 35.1, 35.2, 35.3, 35.4], index=P.index, name="sal00")
    T = pd.Series([10.0, 9, 8.5, 7, 6], index=P.index, name="t090C")
    shuffled = T.iloc[[3, 0, 4, 2, 1]]
    plain = [x.to_numpy() for x in (S, T, P)]
    for function, arguments in ((nerlo.geopotential_anomaly, ()), (nerlo.mean_sound_speed, (30,))):
        result = function(S, shuffled, P, *arguments)
        assert isinstance(result, pd.Series) and result.index.equals(P.index) and result.name == function.__name__
        assert_same_floats(result.to_numpy(), function(*plain, *arguments))
    n2, mid = nerlo.n2(S, shuffled, P)
    assert (n2.name, mid.name) == ("n2", "pressure") and list(n2.index) == [5, 15, 25, 40]
    assert_same_floats(n2.to_numpy(), nerlo.n2(*plain)[0])
    # A level one Series has and another lacks is NaN in the other: left out.
    short = nerlo.geopotential_anomaly(S, T.drop(20.0), P)
    assert np.isnan(short[20.0]) and short.index.equals(P.index)
    # The element-wise functions name their result by the quantity too.
    assert nerlo.density(S, T, P).name == "density" and nerlo.depth(P, 30).name == "depth"
    assert nerlo.density(xr.DataArray(S.to_numpy(), dims="z", name="S"), 10, 0).name == "density"


def test_element_wise_functions_take_data_frames():
    S = pd.DataFrame({"a": [35.0, 34.0], "b": [33.0, 32.0]}, index=["x", "y"])
    T = pd.DataFrame({"b": [10.0, 11.0], "a": [12.0, 13.0]}, index=["y", "x"])  # aligned by label
    rho = nerlo.density(S, T, 1000)
    assert isinstance(rho, pd.DataFrame) and list(rho.columns) == ["a", "b"] and list(rho.index) == ["x", "y"]
    assert_same_floats(rho.to_numpy(), nerlo.density(S.to_numpy(), [[13.0, 11.0], [12.0, 10.0]], 1000))
    nullable = S.astype("Float64")
    nullable.iloc[0, 1] = pd.NA
    result = nerlo.density(nullable, T, 1000)
    assert result["b"].isna().tolist() == [True, False] and str(result.dtypes["a"]) == "Float32"
    assert isinstance(nerlo.depth(pd.DataFrame({"P": [10.0, 20.0]}), 30), pd.DataFrame)
    with pytest.raises(TypeError, match="DataFrames, or Series"):
        nerlo.density(S, T["a"], 0)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: nerlo.n2(np.array(["2020-01-01"], dtype="datetime64[ns]"), 10, 0), TypeError,
         "S must be numeric, not datetime64"),
        (lambda: nerlo.geopotential_anomaly(35, np.array([1, 2], dtype="timedelta64[s]"), [0, 10]), TypeError,
         "T must be numeric, not timedelta64"),
        (lambda: nerlo.mean_sound_speed(35, 10, [0j, 10j], 30), TypeError, "P must be numeric, not complex"),
        (lambda: nerlo.mean_sound_speed(35, 10, [0, 10], ["north"]), TypeError, "latitude must be numeric"),
        (lambda: nerlo.n2([35, 35], [10, 9], [0, 10], axis=None), TypeError, "axis must be an integer"),
        (lambda: nerlo.n2([35, 35], [10, 9], [0, 10], axis=1), np.AxisError, "out of bounds"),
        (lambda: nerlo.n2([35, 35], [10, 9], [0, 10], axis="pressure"), TypeError, "only of xarray"),
        (lambda: nerlo.geopotential_anomaly(xr.DataArray(35.0), 10, 0), ValueError, "at least one axis of levels"),
        (lambda: nerlo.geopotential_anomaly(35, 10, 0), ValueError, "at least one axis of levels"),
        (lambda: nerlo.depth(np.array([1, 2], dtype="datetime64[D]"), 30), TypeError,
         "P must be numeric, not datetime64"),
    ],
)
def test_cast_inputs_are_checked_as_the_element_wise_functions_check_theirs(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_casts_of_no_levels_give_no_levels():
    for empty in ([], np.zeros((0, 3)), xr.DataArray(np.zeros((0, 2)), dims=("pressure", "cast"))):
        n2, mid = nerlo.n2(empty, empty, empty)
        gpan = nerlo.geopotential_anomaly(empty, empty, empty)
        assert n2.shape == mid.shape == gpan.shape == np.shape(empty)
    n2, _ = nerlo.n2([35], [10], [0], 30)
    assert n2.shape == (0,)


@pytest.mark.parametrize(
    "function, arguments, expected",
    [
        # (the inputs, then the result's finite elements; NaN outside the fields' limits)
        # (surface scans: from 10 dbar, or 10 m, above the sea surface down, as nerlo-calc's tables)
        (nerlo.depth, ([-10.5, -10, -5, -0.0, 11000, 11000.5, 12000, np.nan], 30),
         [False, True, True, True, True, False, False, False]),
        (nerlo.depth, (1000, [-90, 90, 90.5]), [True, True, False]),
        (nerlo.pressure_from_depth, ([-11, -1, 0, 10000, 10800, 12000], 30), [False, True, True, True, False, False]),
        (nerlo.pressure_from_depth, (10650, [0, 80]), [True, False]),  # 11000 dbar: 10676 m at 0°, 10622 at 80°
        (nerlo.salinity_from_conductivity, (42.914, 15, [0, 11000, 11000.5, -10, -10.5]),
         [True, True, False, True, False]),
        (nerlo.t68_from_t90, ([-50, 1000],), [True, True]),  # a change of scale has no limits
    ],
)
def test_limits_of_the_element_wise_functions(function, arguments, expected):
    np.testing.assert_array_equal(np.isfinite(function(*arguments)), expected)


def test_n2_without_a_latitude_takes_45_degrees():
    S, T, P = casts(2, 10)
    assert_same_floats(nerlo.n2(S, T, P, axis=1)[0], nerlo.n2(S, T, P, 45, axis=1)[0])
    assert_same_floats(nerlo.n2(S.T, T.T, P.T)[0], nerlo.n2(S.T, T.T, P.T, latitude=45)[0])
    assert "9.8062 m s⁻²" in nerlo.n2.__doc__


def test_sound_absorption_is_a_ufunc_of_the_library_with_its_methods_and_limits():
    # Francois and Garrison's Table IV and Fisher and Simmons' (dB/m there).
    assert nerlo.sound_absorption(35, 10, 0, 100, 45) == np.float32(33.630318)
    fs = nerlo.sound_absorption([35, 35], [4, 4], [4990, 0], [100, 10], 45, method="fisher-simmons")
    assert abs(fs[0] / 1000 - 0.0175) < 5e-5 and abs(fs[1] / 1000 - 0.000829) < 5e-7
    am = nerlo.sound_absorption(35, 10, 0, 100, 45, method="Ainslie-McColm")
    assert abs(am / nerlo.sound_absorption(35, 10, 0, 100, 45) - 1) < 0.1
    # pH and the latitude (through the depth) count; ITS-90 temperatures are converted.
    assert nerlo.sound_absorption(35, 10, 0, 1, 45, ph=7.8) < nerlo.sound_absorption(35, 10, 0, 1, 45)
    assert nerlo.sound_absorption(35, 4, 4000, 50, 0) != nerlo.sound_absorption(35, 4, 4000, 50, 90)
    assert nerlo.sound_absorption(35, 10, 0, 100, 45, temperature_scale="its90") == nerlo.sound_absorption(
        35, nerlo.t68_from_t90(10), 0, 100, 45)
    # Outside the limits (2 MHz, pH 10, latitude 91): NaN, as nerlo-calc's empty cell.
    assert np.isnan(nerlo.sound_absorption([35] * 3, 10, 0, [2000, 100, 100], [45, 45, 91], ph=[8, 10, 8])).all()
    assert isinstance(nerlo.ufuncs.sound_absorption, np.ufunc)
    with pytest.raises(ValueError, match="not an absorption method"):
        nerlo.sound_absorption(35, 10, 0, 100, 45, method="thorp")
