"""The functions of a CTD cast: UNESCO 1983's check values, the element-wise ones as ufuncs through the
containers, the temperature scale and the conductivity unit, and the cast quantities along any axis,
lazily on dask, each profile as if computed alone."""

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
    with pytest.raises(ValueError, match="mS/cm or S/m"):
        nerlo.salinity_from_conductivity(42, 15, 0, conductivity_unit="mmho")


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
