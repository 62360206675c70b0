"""Shared helpers of the nerlo package's tests: float32 bit comparison and the method variants."""

import itertools
import os
import pathlib

import numpy as np
import pytest

import nerlo
from nerlo import _nerlo

PROJECT_DIR = pathlib.Path(__file__).resolve().parents[2]

# Every formula of every property: the method keywords a property reads, with each of their words.
METHOD_WORDS = {keyword: tuple(choice.words) for keyword, choice in nerlo._METHOD_CHOICES.items()}


def method_variants(entry):
    """(entry, {keyword: word}) for each formula of the property (one, without keywords, if it has no choice)."""
    if entry.method is None:
        return [{}]
    return [{entry.method: word} for word in METHOD_WORDS[entry.method]]


ALL_VARIANTS = [
    pytest.param(entry, methods, id=f"{entry.name}-{'-'.join(methods.values()) or 'only'}")
    for entry in nerlo.properties()
    for methods in method_variants(entry)
]


def method_numbers(methods):
    """{keyword: method number} of every choice: the words given, the defaults for the others."""
    return {keyword: nerlo._method_number(keyword, methods.get(keyword)) for keyword in METHOD_WORDS}


def assert_same_floats(actual, expected):
    """Equal float32 bit patterns element by element; any NaN matches any NaN."""
    actual = np.asarray(actual, dtype=np.float32)
    expected = np.asarray(expected, dtype=np.float32)
    assert actual.shape == expected.shape
    both_nan = np.isnan(actual) & np.isnan(expected)
    differ = (actual.view(np.uint32) != expected.view(np.uint32)) & ~both_nan
    if differ.any():
        where = np.argwhere(differ)[:5]
        shown = [(tuple(i), actual[tuple(i)], expected[tuple(i)]) for i in where]
        pytest.fail(f"{int(differ.sum())} of {actual.size} elements differ, first: {shown}")


def reference_values(entry, methods, S, T, P):
    """The dialog's dispatch one element at a time, with the limits applied as the calculator does."""
    numbers = method_numbers(methods)
    out = np.empty(np.broadcast_shapes(np.shape(S), np.shape(T), np.shape(P)), dtype=np.float32)
    S, T, P = (np.broadcast_to(np.asarray(x, dtype=np.float32), out.shape) for x in (S, T, P))
    limits = _nerlo.field_limits()
    for index in np.ndindex(out.shape):
        state = {"S": S[index], "T": T[index], "P": P[index]}
        inside = all(limits[name][0] <= state[name] <= limits[name][1] for name in entry.inputs)
        out[index] = (
            _nerlo.compute_one(entry.id, S[index], T[index], P[index], **numbers) if inside else np.nan
        )
    return out


def state_grid():
    """The corners and edges of the admitted box, values just inside and outside the limits, negative
    zero, the smallest subnormal, and uniformly random states: as flat float32 arrays S, T, P."""
    limits = _nerlo.field_limits()
    axes = []
    for name in ("S", "T", "P"):
        lower, upper = (np.float32(x) for x in limits[name])
        axes.append(
            [
                lower,
                np.nextafter(lower, np.float32(-np.inf)),
                np.nextafter(lower, np.float32(np.inf)),
                upper,
                np.nextafter(upper, np.float32(np.inf)),
                np.nextafter(upper, np.float32(-np.inf)),
                np.float32(-0.0),
                np.float32(1e-45),
                (lower + upper) / np.float32(2),
            ]
        )
    corners = np.array(list(itertools.product(*axes)), dtype=np.float32)
    rng = np.random.default_rng(20261222)
    random = np.column_stack(
        [rng.uniform(*limits[name], size=3000).astype(np.float32) for name in ("S", "T", "P")]
    )
    states = np.concatenate([corners, random])
    return states[:, 0].copy(), states[:, 1].copy(), states[:, 2].copy()


@pytest.fixture(scope="session")
def nerlo_calc():
    path = os.environ.get("NERLO_CALC") or str(PROJECT_DIR / "build" / "cli" / "nerlo-calc")
    if not os.access(path, os.X_OK):
        pytest.skip(f"nerlo-calc not built ({path})")
    return path
