"""Arguments as numpy users give them: shapes that broadcast, views with any strides, other dtypes,
NaN and values outside the limits, and the errors of bad arguments."""

import numpy as np
import pytest

import nerlo
from conftest import assert_same_floats

# How many properties the catalogue holds.
PROPERTY_COUNT = len(nerlo.properties())

rng = np.random.default_rng(7)
S_GRID = rng.uniform(0, 42, size=(4, 5, 6)).astype(np.float32)
T_GRID = rng.uniform(-3, 40, size=(4, 5, 6)).astype(np.float32)
P_GRID = rng.uniform(0, 11000, size=(4, 5, 6)).astype(np.float32)


def elementwise(function, *arrays, **methods):
    """The function applied to one element at a time, as scalars."""
    shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
    arrays = [np.broadcast_to(np.asarray(a, dtype=np.float32), shape) for a in arrays]
    out = np.empty(shape, dtype=np.float32)
    for index in np.ndindex(shape):
        out[index] = function(*(a[index] for a in arrays), **methods)
    return out


@pytest.mark.parametrize(
    "S, T, P",
    [
        (S_GRID, T_GRID, P_GRID),  # C order
        (S_GRID[0], T_GRID[:, :1, :1], P_GRID[0, 0]),  # (5, 6), (4, 1, 1), (6,) broadcast to (4, 5, 6)
        (35, T_GRID, 1000),  # scalars
        (S_GRID[:, ::2, ::-1], T_GRID[::-1, 2:, :], P_GRID[:, :3, :]),  # strided and reversed views
        (np.asfortranarray(S_GRID), T_GRID.transpose(0, 1, 2).copy(order="F"), P_GRID.T.T),  # Fortran order
        (S_GRID.reshape(-1, 1), T_GRID.reshape(1, -1)[:, :7], P_GRID.ravel()[:7]),  # (120, 1) x (1, 7)
        (S_GRID[..., np.newaxis, :], T_GRID[:, :, :1, np.newaxis], 1000),  # inserted axes
    ],
    ids=["c-order", "broadcast", "scalars", "strided-reversed", "fortran", "outer", "new-axes"],
)
def test_shapes_and_strides_give_the_elementwise_values(S, T, P):
    expected = elementwise(nerlo.sound_speed, S, T, P)
    result = nerlo.sound_speed(S, T, P)
    assert result.dtype == np.float32
    assert result.flags.c_contiguous
    assert_same_floats(result, expected)


def test_a_property_of_two_inputs_broadcasts_what_it_is_given():
    S = S_GRID[:, :, 0]  # (4, 5)
    assert_same_floats(
        nerlo.freezing_temperature(S, P_GRID[0, 0, :1]),
        elementwise(nerlo.freezing_temperature, S, P_GRID[0, 0, :1]),
    )
    # An input the property does not take is ignored, but its shape broadcasts like the others.
    assert nerlo.freezing_temperature(35, 1000, T=np.zeros((2, 3))).shape == (2, 3)
    assert_same_floats(nerlo.surface_tension(S_GRID, T_GRID, P=-1e9), nerlo.surface_tension(S_GRID, T_GRID))


@pytest.mark.parametrize(
    "value",
    [35.5, np.float64(35.5), np.float32(35.5), np.float16(35.5), 35, np.int8(35), np.uint64(35), True],
    ids=["float", "float64", "float32", "float16", "int", "int8", "uint64", "bool"],
)
def test_scalar_inputs_of_any_numeric_type_give_a_float32_scalar(value):
    result = nerlo.density(value, 10, 1000)
    assert type(result) is np.float32
    assert result.view(np.uint32) == nerlo.density(np.float32(value), np.float32(10), np.float32(1000)).view(
        np.uint32
    )


def test_inputs_are_rounded_to_float32_first_as_the_calculator_reads_them():
    # 42 + 1e-7 is 42 in float32, so inside the limits; the float64 values round as the field reader's do.
    values = np.array([42 + 1e-7, 0.1, 1 / 3, 35.123456789], dtype=np.float64)
    assert_same_floats(nerlo.density(values, 10, 1000), nerlo.density(values.astype(np.float32), 10, 1000))
    assert not np.isnan(nerlo.density(42 + 1e-7, 10, 1000))


@pytest.mark.parametrize(
    "S",
    [
        [[30, 31.5], [32, 33]],
        ((30, 31.5), (32, 33)),
        np.array([[30, 31.5], [32, 33]], dtype=object),
        np.array([[30, 31.5], [32, 33]], dtype=">f8"),
        np.array([[30, 31.5], [32, 33]], dtype=">f4"),
        np.array([[30, 31], [32, 33]], dtype=np.int64),
    ],
    ids=["list", "tuple", "object", "big-endian-f8", "big-endian-f4", "int64"],
)
def test_lists_and_other_dtypes_convert_to_float32(S):
    expected = nerlo.density(np.asarray(np.asarray(S, dtype=np.float64), dtype=np.float32), 10, 1000)
    assert_same_floats(nerlo.density(S, 10, 1000), expected)


def test_read_only_and_misaligned_buffers():
    values = np.linspace(30, 40, 16, dtype=np.float32)
    read_only = values.copy()
    read_only.flags.writeable = False
    raw = np.zeros(values.nbytes + 1, dtype=np.uint8)
    misaligned = raw[1:].view(np.float32)
    misaligned[:] = values
    assert not misaligned.flags.aligned
    expected = nerlo.density(values, 10, 1000)
    assert_same_floats(nerlo.density(read_only, 10, 1000), expected)
    assert_same_floats(nerlo.density(misaligned, 10, 1000), expected)
    assert_same_floats(
        nerlo.density(35, 10, np.frombuffer(values.tobytes(), dtype=np.float32)),
        nerlo.density(35, 10, values),
    )


@pytest.mark.parametrize("shape", [(0,), (3, 0), (0, 4, 5)])
def test_empty_arrays_give_empty_results(shape):
    result = nerlo.heat_capacity_p(np.zeros(shape), 10, 1000)
    assert result.shape == shape and result.dtype == np.float32
    assert nerlo.in_limits("heat-capacity-p", np.zeros(shape), 10, 1000).shape == shape


def test_nan_and_out_of_limit_elements_are_nan_and_masked_out():
    S = np.array([35, np.nan, 35, 35, 42, 42.01, 0, -0.0, -1e-45, 35, 35, np.inf], dtype=np.float32)
    T = np.array([10, 10, np.nan, -3, 40, 10, 10, 10, 10, -3.01, 40.01, 10], dtype=np.float32)
    P = np.array([1000, 1000, 1000, 11000, 0, 1000, -0.0, 0, 0, 0, 0, 0], dtype=np.float32)
    admitted = np.array([1, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0], dtype=bool)
    result = nerlo.density(S, T, P)
    np.testing.assert_array_equal(nerlo.in_limits("density", S, T, P), admitted)
    np.testing.assert_array_equal(np.isnan(result), ~admitted)
    for i in np.flatnonzero(admitted):
        assert result[i] == nerlo.density(S[i], T[i], P[i])
    # Only the inputs a property takes are checked: a pressure out of range does not matter here.
    assert nerlo.in_limits("surface-tension", 35, 10, 1e6) and not np.isnan(
        nerlo.surface_tension(35, 10, P=1e6)
    )
    assert not nerlo.in_limits("freezing-temperature", 35, P=11000.5)
    # Values beyond the float range are simply outside the limits (and no warning for them).
    with np.errstate(all="raise"):
        assert np.isnan(nerlo.density(35, 10, 1e300))
        # So are ints, beyond even the double range.
        assert np.isnan(nerlo.density(35, 10, 10**400))
        np.testing.assert_array_equal(
            np.isnan(nerlo.density(35, [10, 10, 10], [10**400, -(10**400), 10])), [True, True, False]
        )
    assert type(nerlo.in_limits(10, 35, 10, 1000)) is np.bool_


def test_negative_zero_pressure_takes_the_surface_path_like_zero():
    assert nerlo.potential_temperature(35, 10, -0.0) == nerlo.potential_temperature(35, 10, 0.0)


def test_property_by_name_or_id_and_methods_by_word():
    assert nerlo.compute("specific-volume", 35, 10, 1000) == nerlo.specific_volume(35, 10, 1000)
    assert nerlo.compute("Specific_Volume", 35, 10, 1000) == nerlo.compute(24, 35, 10, 1000)
    assert nerlo.compute(np.int64(13), 35, 10, 1000, sound_speed="wilson") == nerlo.sound_speed(
        35, 10, 1000, method="wilson"
    )
    assert nerlo.sound_speed(35, 10, 1000, sound_speed="CHEN-MILLERO") == nerlo.sound_speed(
        35, 10, 1000, method="chen-millero"
    )
    assert nerlo.sound_speed(35, 10, 1000) == nerlo.sound_speed(35, 10, 1000, method="eos80")
    assert nerlo.sound_speed(35, 10, 1000, method="wilson") != nerlo.sound_speed(35, 10, 1000)
    assert nerlo.potential_temperature(35, 10, 5000, lapse_rate="bryden") != nerlo.potential_temperature(
        35, 10, 5000
    )
    # Choices the property does not read are accepted and change nothing, as with nerlo-calc's options.
    assert nerlo.compute("density", 35, 10, 1000, sound_speed="wilson") == nerlo.density(35, 10, 1000)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: nerlo.compute("densty", 35, 10, 1000), ValueError, "unknown property 'densty'.*sound-speed"),
        (lambda: nerlo.compute(PROPERTY_COUNT, 35, 10, 1000), ValueError, f"id 0 to {PROPERTY_COUNT - 1}"),
        (lambda: nerlo.compute(-1, 35, 10, 1000), ValueError, f"id 0 to {PROPERTY_COUNT - 1}"),
        (lambda: nerlo.compute(True, 35, 10, 1000), ValueError, "unknown property"),
        (lambda: nerlo.compute(2.0, 35, 10, 1000), ValueError, "unknown property"),
        (
            lambda: nerlo.sound_speed(35, 10, 1000, method="mackenzie"),
            ValueError,
            ", ".join(word for choice, methods, *_rest in nerlo._nerlo.method_table() if choice == "sound_speed"
                      for word, *_method in methods),
        ),
        (lambda: nerlo.potential_temperature(35, 10, 1000, lapse_rate=1), ValueError, "bryden, eos80"),
        (
            lambda: nerlo.compute("density", 35, 10, 1000, method="eos80"),
            ValueError,
            "density has no choice of method",
        ),
        (lambda: nerlo.compute("density", 35, 10, 1000, max_density="x"), ValueError, "caldwell, eos80"),
        (
            lambda: nerlo.sound_speed(35, 10, 1000, method="wilson", sound_speed="eos80"),
            TypeError,
            "not both",
        ),
        (lambda: nerlo.density(35, 10), TypeError, "missing a required argument: 'P'"),
        (lambda: nerlo.compute("density", 35, 10), TypeError, "density needs P"),
        (lambda: nerlo.density(35, 10, 1000, lapse_rate="bryden"), TypeError, "unexpected keyword"),
        (lambda: nerlo.density([1, 2, 3], [1, 2], 1000), ValueError, "broadcast"),
        (lambda: nerlo.density("35", 10, 1000), TypeError, "S must be numeric"),
        (lambda: nerlo.density(35, 10 + 1j, 1000), TypeError, "T must be numeric"),
        (lambda: nerlo.density(35, 10, np.array(["a"], dtype=object)), TypeError, "P must be numeric"),
        (lambda: nerlo.density(35, 10, np.datetime64("2026-01-01")), TypeError, "P must be numeric"),
    ],
    ids=lambda value: "" if callable(value) or isinstance(value, type) else value,
)
def test_bad_arguments_raise_clear_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_the_catalogue():
    entries = nerlo.properties()
    assert [p.id for p in entries] == list(range(PROPERTY_COUNT))
    assert len({p.name for p in entries}) == PROPERTY_COUNT
    assert (
        entries[11].russian_name == "Поверхностое натяжение"
        and entries[11].unit == ""
        and entries[11].inputs == ("S", "T")
    )
    assert entries[12].unit == "°С" and entries[0].unit == "°C/дцб"  # Cyrillic Es and Latin C, as shown
    assert entries[15].inputs == ("S", "P") and entries[16].method == "max_density"
    assert entries[1].definition.startswith(
        "Величина характеризующая относительное изменение объема  морской"
    )
    assert {p.method for p in entries} == {None, "lapse_rate", "sound_speed", "max_density"}
    assert [p.id for p in entries if p.method == "lapse_rate"] == [0, 12]
    for entry in entries:
        function = getattr(nerlo, entry.function)
        assert function.__name__ == entry.function and entry.function in nerlo.__all__
        assert list(function.__signature__.parameters)[: len(entry.inputs)] == list(entry.inputs)


def test_each_method_choice_changes_exactly_the_properties_that_read_it():
    S, T, P = np.float32([35, 20]), np.float32([10, 25]), np.float32([5000, 9000])
    for keyword, choice in nerlo._METHOD_CHOICES.items():
        for entry in nerlo.properties():
            results = {word: nerlo.compute(entry.id, S, T, P, **{keyword: word}) for word in choice.words}
            distinct = {tuple(result.view(np.uint32)) for result in results.values()}
            assert (len(distinct) == len(choice.words)) == (entry.method == keyword), (keyword, entry.name)


@pytest.mark.parametrize(
    "value, text",
    [
        (0.0, "0.0000000E+00"),
        (-0.0, "0.0000000E+00"),
        (np.nan, "NaN"),
        (np.inf, "Infinity"),
        (-np.inf, "-Infinity"),
        (25, "25.00000"),
        (-1.5, "-1.500000"),
        (0.1, "0.1000000"),
        (np.nextafter(np.float32(0.1), np.float32(0)), "9.9999994E-02"),
        (np.nextafter(np.float32(1e7), np.float32(0)), "9999999."),
        (1e7, "1.0000000E+07"),
        (0.05, "5.0000001E-02"),
        (-0.0025, "-2.4999999E-03"),
        (np.finfo(np.float32).max, "3.4028235E+38"),
        (np.float32(1e-45), "1.4012985E-45"),
    ],
)
def test_result_text_is_the_dialogs(value, text):
    assert nerlo.result_text(value) == text


def test_result_text_of_arrays_and_of_every_property_as_nerlo_calc_prints_it(nerlo_calc):
    import subprocess

    assert nerlo.result_text(np.float32([[1, 2], [3, 4]])).shape == (2, 2)
    for entry in nerlo.properties():
        options = [f"-{name.lower()}" for name in entry.inputs]
        state = {"S": "35", "T": "10", "P": "1000"}
        arguments = [part for name, option in zip(entry.inputs, options) for part in (option, state[name])]
        printed = subprocess.run(
            [nerlo_calc, entry.name, *arguments], capture_output=True, text=True, check=True, timeout=60
        ).stdout.strip()
        value = nerlo.compute(entry.id, 35, 10, 1000)
        assert nerlo.result_text(value) == printed, entry.name
