"""Every property and formula gives the bits of the calculator: of the dialog's dispatch called one
element at a time, and of `nerlo-calc table` on the same states."""

import csv
import fractions
import io
import subprocess

import numpy as np
import pytest

import nerlo
from conftest import ALL_VARIANTS, assert_same_floats, reference_values, state_grid


@pytest.fixture(scope="module")
def grid():
    return state_grid()


@pytest.mark.parametrize("entry, methods", ALL_VARIANTS)
def test_property_equals_the_dispatch_over_the_whole_box(entry, methods, grid):
    S, T, P = grid
    function = getattr(nerlo, entry.function)
    arguments = {name: value for name, value in zip("STP", grid) if name in entry.inputs}
    assert_same_floats(function(**arguments, **methods), reference_values(entry, methods, S, T, P))
    assert_same_floats(
        nerlo.compute(entry.name, S, T, P, **methods), reference_values(entry, methods, S, T, P)
    )


def nearest_float32(text):
    """The float32 nearest to a decimal text, rounded once (numpy's float32(text) rounds via double)."""
    if text.lower() == "nan":
        return np.float32(np.nan)
    exact = fractions.Fraction(text)
    candidate = np.float32(float(exact))
    neighbours = [
        candidate,
        np.nextafter(candidate, np.float32(-np.inf)),
        np.nextafter(candidate, np.float32(np.inf)),
    ]
    best = min(
        neighbours,
        key=lambda f: (abs(fractions.Fraction(float(f)) - exact), int(np.float32(f).view(np.uint32)) & 1),
    )
    return np.float32(-0.0) if text.startswith("-") and best == 0 else best


# Four runs of nerlo-calc give every formula of every property.
CALC_METHOD_RUNS = [
    {"lapse_rate": "bryden", "sound_speed": "wilson", "max_density": "caldwell"},
    {"lapse_rate": "eos80", "sound_speed": "eos80", "max_density": "eos80"},
    {"lapse_rate": "bryden", "sound_speed": "chen-millero", "max_density": "caldwell"},
    {"lapse_rate": "eos80", "sound_speed": "chen-millero-li", "max_density": "eos80"},
]


@pytest.mark.parametrize("methods", CALC_METHOD_RUNS, ids=lambda m: "-".join(m.values()))
def test_every_property_equals_nerlo_calc_table(methods, grid, nerlo_calc):
    S, T, P = (column[::3] for column in grid)  # a third of the grid: every corner kind, less time
    table = "P,T,S\n" + "".join(f"{p},{t},{s}\n" for s, t, p in zip(S, T, P))
    options = [f"--{keyword.replace('_', '-')}={word}" for keyword, word in methods.items()]
    names = [entry.name for entry in nerlo.properties()]
    run = subprocess.run(
        [nerlo_calc, "table", *options, *names, "-"], input=table, capture_output=True, text=True, timeout=300
    )
    assert run.returncode in (0, 1), run.stderr  # 1: some rows are outside the limits
    rows = list(csv.DictReader(io.StringIO(run.stdout)))
    assert len(rows) == len(S)
    for entry in nerlo.properties():
        cells = [row[entry.name] for row in rows]
        expected = np.array(
            [np.nan if cell == "" else nearest_float32(cell) for cell in cells], dtype=np.float32
        )
        own = {keyword: word for keyword, word in methods.items() if keyword == entry.method}
        assert_same_floats(nerlo.compute(entry.id, S, T, P, **own), expected)
        outside = np.array([cell == "" for cell in cells])
        np.testing.assert_array_equal(~nerlo.in_limits(entry.id, S, T, P), outside)


@pytest.mark.parametrize("entry, methods", ALL_VARIANTS)
def test_short_runs_at_every_offset_equal_the_dispatch(entry, methods, grid):
    # Vectorised code has heads and tails: runs of 1 to 20 elements starting anywhere in a vector.
    S, T, P = (column[-40:] for column in grid)  # the random states at the end, inside the limits
    for start in range(0, 9):
        for length in range(1, 21):
            part = slice(start, start + length)
            expected = reference_values(entry, methods, S[part], T[part], P[part])
            assert_same_floats(nerlo.compute(entry.id, S[part], T[part], P[part], **methods), expected)
