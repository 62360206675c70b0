"""The functions as numpy ufuncs: the containers numpy users hold (masked arrays, pandas, xarray, dask)
pass through with their masks, indexes, dimensions and laziness; float64 and any layout give the
float32 bits; out= and where=; the temperature scale and the reference pressure."""

import warnings

import numpy as np
import pytest

import nerlo
from conftest import assert_same_floats

pd = pytest.importorskip("pandas")
xr = pytest.importorskip("xarray")
da = pytest.importorskip("dask.array")

rng = np.random.default_rng(17)
S = rng.uniform(30, 40, (3, 4)).astype(np.float32)
T = rng.uniform(-2, 30, (3, 4)).astype(np.float32)
P = rng.uniform(0, 6000, (3, 4)).astype(np.float32)
MASK = np.zeros((3, 4), dtype=bool)
MASK[0, 1] = MASK[2, 3] = True

# (function, keywords): a property of three inputs, one with a method, one of two inputs, the reference
# pressure and the potential density.
FUNCTIONS = [
    pytest.param(nerlo.density, {}, id="density"),
    pytest.param(nerlo.sound_speed, {"method": "chen-millero"}, id="sound_speed"),
    pytest.param(nerlo.freezing_temperature, {}, id="freezing_temperature"),
    pytest.param(nerlo.potential_temperature, {"reference_pressure": 1000}, id="potential_temperature"),
    pytest.param(nerlo.potential_density, {"reference_pressure": 2000}, id="potential_density"),
]


def call(function, keywords, S, T, P):
    inputs = {"S": S, "T": T, "P": P}
    parameters = function.__signature__.parameters
    positional = [inputs[name] for name in "STP" if parameters[name].kind.name == "POSITIONAL_OR_KEYWORD"]
    return function(*positional, **keywords)


def as_masked():
    data = [np.ma.masked_array(x.astype(np.float64), mask=MASK) for x in (S, T, P)]
    # A masked element holds a value the function would refuse: it must not be computed, nor unmask.
    for x in data:
        x.data[MASK] = -1e30
    return data


def check_masked(result, expected):
    assert isinstance(result, np.ma.MaskedArray)
    np.testing.assert_array_equal(np.ma.getmaskarray(result), MASK)
    assert_same_floats(np.where(MASK, np.nan, result.data), np.where(MASK, np.nan, expected))


INDEX = pd.Index([f"cast{i}" for i in range(12)], name="station")


def as_series():
    return [pd.Series(x.ravel(), index=INDEX) for x in (S, T, P)]


def check_series(result, expected):
    assert isinstance(result, pd.Series) and result.index.equals(INDEX)
    assert_same_floats(result.to_numpy(), expected.ravel())


def as_nullable_series():
    # pandas' nullable floats with pd.NA where the mask is
    return [pd.Series(np.where(MASK, pd.NA, x).ravel(), dtype="Float64", index=INDEX) for x in (S, T, P)]


def check_nullable_series(result, expected):
    assert isinstance(result, pd.Series) and result.index.equals(INDEX)
    values = result.to_numpy(dtype=np.float32, na_value=np.nan)
    assert_same_floats(values, np.where(MASK, np.nan, expected).ravel())


def as_object_with_na():
    return [np.where(MASK, pd.NA, x.astype(object)) for x in (S, T, P)]


def check_object_with_na(result, expected):
    assert type(result) is np.ndarray
    assert_same_floats(result, np.where(MASK, np.nan, expected))


def as_data_array():
    # S and T stored with their dimensions the other way round, as files of two sources may hold them:
    # paired by name, not by position.
    coords = {"level": [10.0, 20.0, 30.0], "profile": [1, 2, 3, 4]}
    return [
        xr.DataArray(S.T.copy(), dims=("profile", "level"), coords=coords, attrs={"units": "1"}),
        xr.DataArray(T, dims=("level", "profile"), coords=coords),
        xr.DataArray(P, dims=("level", "profile"), coords=coords),
    ]


def check_data_array(result, expected):
    assert isinstance(result, xr.DataArray)
    result = result.transpose("level", "profile")
    assert list(result.level.values) == [10.0, 20.0, 30.0] and list(result.profile.values) == [1, 2, 3, 4]
    assert result.attrs["units"] and result.attrs["long_name"]
    assert_same_floats(result.values, expected)


def as_dask():
    return [da.from_array(x, chunks=(2, 3)) for x in (S, T, P)]


def check_dask(result, expected):
    assert isinstance(result, da.Array) and result.chunks == ((2, 1), (3, 1))
    assert_same_floats(result.compute(), expected)


def as_float64_fortran():
    return [np.asfortranarray(x.astype(np.float64)) for x in (S, T, P)]


def as_strided_float64():
    return [np.repeat(x.astype(np.float64), 3, axis=1)[:, ::3] for x in (S, T, P)]


def check_plain(result, expected):
    assert type(result) is np.ndarray and result.dtype == np.float32
    assert_same_floats(result, expected)


CONTAINERS = {
    "masked": (as_masked, check_masked),
    "series": (as_series, check_series),
    "nullable-series": (as_nullable_series, check_nullable_series),
    "object-with-na": (as_object_with_na, check_object_with_na),
    "data-array": (as_data_array, check_data_array),
    "dask": (as_dask, check_dask),
    "float64-fortran": (as_float64_fortran, check_plain),
    "float64-strided": (as_strided_float64, check_plain),
}


@pytest.mark.parametrize("kind", CONTAINERS)
@pytest.mark.parametrize("function, keywords", FUNCTIONS)
def test_containers_pass_through_with_the_bits_of_plain_arrays(kind, function, keywords):
    make, check = CONTAINERS[kind]
    expected = call(function, keywords, S, T, P)
    check(call(function, keywords, *make()), expected)


def test_xarray_results_carry_units_names_and_cf_standard_names():
    level = xr.DataArray([0.0, 1000.0], dims="level")
    for function, standard_name, units in [
        (nerlo.density, "sea_water_density", "kg m-3"),
        (nerlo.sound_speed, "speed_of_sound_in_sea_water", "m s-1"),
        (nerlo.potential_temperature, "sea_water_potential_temperature", "degC"),
        (nerlo.potential_density, "sea_water_potential_density", "kg m-3"),
    ]:
        result = function(35, 10, level)
        assert result.attrs["standard_name"] == standard_name and result.attrs["units"] == units
    assert "standard_name" not in nerlo.bulk_modulus(35, 10, level).attrs


def test_dask_stays_lazy_until_computed():
    computed = []

    def load(block):
        computed.append(block.shape)
        return block

    lazy_S = da.from_array(S, chunks=2).map_blocks(load, dtype=np.float32)
    result = nerlo.density(lazy_S, 10, 1000)
    assert isinstance(result, da.Array) and all(0 in shape for shape in computed)  # dask's meta: empty blocks
    assert_same_floats(result.compute(), nerlo.density(S, 10, 1000))


def test_every_function_is_a_ufunc_with_float32_and_float64_loops():
    for name in nerlo.__all__:
        function = getattr(nerlo, name)
        if hasattr(function, "ufunc"):
            assert isinstance(function.ufunc, np.ufunc) and getattr(nerlo.ufuncs, name) is function.ufunc
            assert {types.split("->")[1] for types in function.ufunc.types} == {"f"}
            assert {types[0] for types in function.ufunc.types} == {"f", "d"}
    assert_same_floats(nerlo.ufuncs.sound_speed(S, T, P, 3, 0), nerlo.sound_speed(S, T, P, method="chen-millero"))


def test_float64_inputs_give_the_bits_of_their_float32_roundings():
    values = rng.uniform(-5, 12000, (3, 1000))
    values[:, :5] = [[42 + 1e-7, 0.1, 1 / 3, 40 + 1e-6, -3 - 1e-7]] * 3
    rounded = values.astype(np.float32)
    for function, keywords in [(nerlo.density, {}), (nerlo.sound_speed, {"method": "wilson"})]:
        assert_same_floats(function(*values, **keywords), function(*rounded, **keywords))
        assert_same_floats(function(*values.T.copy().T, **keywords), function(*rounded, **keywords))
        mixed = function(values[0], rounded[1], values[2].tolist(), **keywords)
        assert_same_floats(mixed, function(*rounded, **keywords))


def test_out_and_where():
    out = np.full(S.shape, -1.0, dtype=np.float32)
    assert nerlo.density(S, T, P, out=out) is out
    assert_same_floats(out, nerlo.density(S, T, P))
    out[:] = -1
    nerlo.density(S, T, P, out=out, where=MASK)
    assert_same_floats(out, np.where(MASK, nerlo.density(S, T, P), np.float32(-1)))
    with pytest.raises(TypeError):
        nerlo.density(S, T, P, out=np.empty(S.shape, dtype=np.int32))


def test_method_operands_may_be_arrays_of_method_numbers():
    words = list(nerlo._METHOD_CHOICES["sound_speed"].words.items())
    numbers = np.array([number for _, number in words] * 3)
    S_, T_, P_ = (np.resize(x.ravel(), numbers.size) for x in (S, T, P))
    expected = [nerlo.sound_speed(S_[i], T_[i], P_[i], method=words[i % len(words)][0]) for i in range(numbers.size)]
    assert_same_floats(nerlo.ufuncs.sound_speed(S_, T_, P_, numbers, 0), expected)


# Every function that takes a temperature or gives one, with its other inputs.
TAKING_T = [
    name
    for name in nerlo.__all__
    if hasattr(getattr(nerlo, name), "ufunc")
    and "temperature_scale" in getattr(nerlo, name).__signature__.parameters
]
# The properties whose result is a temperature: it comes back on the scale the caller chose.
GIVING_T = {"potential_temperature", "freezing_temperature", "max_density_temperature"}


@pytest.mark.parametrize("name", TAKING_T)
def test_its90_temperatures_go_in_and_come_out_on_ipts68_inside(name):
    function = getattr(nerlo, name)
    T90 = np.array([-2.99, -1.5, 0, 0.1, 4, 10, 25.3, 39.99], dtype=np.float32)
    T68 = (np.float64(np.float32(1.00024)) * T90).astype(np.float32)
    S_, P_ = np.float32(35), np.float32(3000)
    given = call(function, {"temperature_scale": "its90"}, S_, T90, P_)
    expected = call(function, {}, S_, T68, P_)
    if name in GIVING_T:  # T90 = T68 / 1.00024, rounded
        expected = (expected.astype(np.float64) / np.float64(np.float32(1.00024))).astype(np.float32)
        assert_same_floats(expected, nerlo.t90_from_t68(call(function, {}, S_, T68, P_)))
    assert_same_floats(given, expected)
    # The limits hold for the temperature as given: 40 on ITS-90 is 40.0096 on IPTS-68.
    if function.__signature__.parameters["T"].kind.name == "POSITIONAL_OR_KEYWORD":
        edges = call(function, {"temperature_scale": "its90"}, S_, np.array([-3, 40, -3.001, 40.001]), P_)
        assert np.isfinite(edges[:2]).all() and np.isnan(edges[2:]).all()
    assert_same_floats(call(function, {"temperature_scale": "IPTS68"}, S_, T90, P_), call(function, {}, S_, T90, P_))


def test_the_temperature_scale_is_where_a_temperature_enters_or_comes_out():
    for entry in nerlo.properties():
        assert (entry.function in TAKING_T) == ("T" in entry.inputs or entry.function in GIVING_T), entry.name
    assert GIVING_T <= set(TAKING_T)
    with pytest.raises(ValueError, match="ipts68, its90"):
        nerlo.density(35, 10, 0, temperature_scale="t90")
    # The Python result names its scale; the values are those of the formula, then converted.
    level = xr.DataArray([0.0, 400.0], dims="level")
    for name in GIVING_T:
        for scale, text in (("its90", "ITS-90"), ("ipts68", "IPTS-68")):
            result = call(getattr(nerlo, name), {"temperature_scale": scale}, 35, 10, level)
            assert result.attrs["temperature_scale"] == text and result.attrs["units"] == "degC"
            assert result.name == name
    assert nerlo.freezing_temperature(35, 0, temperature_scale="its90") == nerlo.t90_from_t68(
        nerlo.freezing_temperature(35, 0))
    assert nerlo.potential_temperature(35, 20, 0, temperature_scale="its90") == np.float32(20)


def test_reference_pressure_and_potential_density():
    theta = nerlo.potential_temperature(S, T, P)
    assert_same_floats(nerlo.potential_temperature(S, T, P, reference_pressure=0), theta)
    assert_same_floats(nerlo.potential_temperature(S, T, P, 0.0), theta)
    # The water brought to its own pressure keeps its temperature (to the integration's rounding).
    np.testing.assert_allclose(nerlo.potential_temperature(S, T, P, reference_pressure=P), T, atol=2e-6)
    for reference in (0, 2000, 4000, P):
        theta_r = nerlo.potential_temperature(S, T, P, reference_pressure=reference)
        assert_same_floats(
            nerlo.potential_density(S, T, P, reference_pressure=reference),
            nerlo.density(S, theta_r, np.broadcast_to(np.float32(reference), S.shape)),
        )
    assert np.isnan(nerlo.potential_density(35, 10, 1000, reference_pressure=-1))
    assert np.isnan(nerlo.potential_temperature(35, 10, 1000, reference_pressure=11000.5))
    with pytest.raises(TypeError, match="unexpected keyword argument 'pr'"):
        nerlo.potential_temperature(35, 10, 4000, pr=1000)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: nerlo.density(s=35, t=10, p=0), "unexpected keyword argument 's'; did you mean 'S'"),
        (lambda: nerlo.density(35, 10, 0, 5), "at most 3 positional arguments"),
        (lambda: nerlo.density(35, 10, S=0), "multiple values for argument 'S'"),
        (lambda: nerlo.freezing_temperature(35), "missing a required argument: 'P'"),
    ],
)
def test_argument_errors_name_the_argument(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_compute_reads_its_arguments_as_the_functions_do():
    assert nerlo.compute("freezing-temperature", 35, 1000) == nerlo.freezing_temperature(35, 1000)
    assert nerlo.compute("freezing-temperature", 35, 1000) == nerlo.freezing_temperature(35, P=1000)
    assert nerlo.compute("freezing-temperature", 35, 99, 1000) == nerlo.freezing_temperature(35, 99, 1000)
    assert nerlo.compute("potential-temperature", 35, 10, 4000, 1000, lapse_rate="bryden") == (
        nerlo.potential_temperature(35, 10, 4000, reference_pressure=1000, lapse_rate="bryden")
    )
    assert nerlo.compute(0, 35, 10, 0, temperature_scale="its90") == nerlo.adiabatic_lapse_rate(
        35, 10, 0, temperature_scale="its90"
    )


def test_the_namespace_is_the_packages_own():
    assert not [name for name in dir(nerlo) if name in ("np", "inspect", "textwrap", "typing", "operator")]
    assert set(dir(nerlo)) == set(nerlo.__all__) | {"__version__"}
    assert all(hasattr(nerlo, name) for name in nerlo.__all__)


def test_a_python_int_beyond_the_float_range_is_out_of_limits_like_a_float_there():
    for value in (10**40, 10**400, -(10**400)):
        assert np.isnan(nerlo.density(value, 10, 0))
        assert np.isnan(nerlo.density(35, 10, [0, value])[1])


def test_in_limits_reads_its_arguments_as_the_functions_do():
    assert nerlo.in_limits("freezing-temperature", 35, 1000) and not nerlo.in_limits("freezing-temperature", 35, 11000.5)
    assert nerlo.in_limits("freezing-temperature", 35, 99, 1000)  # S, T, P: T not taken
    np.testing.assert_array_equal(
        nerlo.in_limits("density", S, T, P=[[0], [1e5], [0]]), np.isfinite(nerlo.density(S, T, [[0], [1e5], [0]]))
    )


def test_values_outside_the_chosen_formulas_domain_are_counted_once_per_call():
    S_, T_, P_ = [35, 20, 35, 30], [10, 0, 31, 0], [1000, 0, 100, 9806]
    with pytest.warns(nerlo.DomainWarning) as caught:
        speeds = nerlo.sound_speed(S_, T_, P_, sound_speed="del-grosso")
    assert [str(w.message) for w in caught] == [
        "2 of 4 values lie outside the domain of sound speed by Del Grosso's NRL II (Del Grosso 1974: "
        "T 0 to 30 °C, S 30 to 40, P 0 to 1000 kg/cm²)"
    ]
    assert np.all(np.isfinite(speeds))  # computed all the same
    # ITS-90 temperatures are compared in IPTS-68; where= and masked elements are not counted.
    with pytest.warns(nerlo.DomainWarning, match="^1 of 1 values"):
        nerlo.sound_speed(35, 29.995, 0, sound_speed="del-grosso", temperature_scale="its90")
    with pytest.warns(nerlo.DomainWarning, match="^1 of 3 values"):
        nerlo.sound_speed(S_, T_, P_, sound_speed="del-grosso", where=[True, True, False, True])
    with pytest.warns(nerlo.DomainWarning, match="^1 of 3 values"):
        nerlo.sound_speed(np.ma.masked_array(S_, [0, 0, 1, 0]), T_, P_, sound_speed="del-grosso")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        nerlo.sound_speed(S_, T_, P_, sound_speed="chen-millero")
        nerlo.density(S_, T_, P_)
        nerlo.sound_speed(da.from_array(np.array(S_, np.float32)), T_, P_, sound_speed="del-grosso")
