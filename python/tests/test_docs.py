"""The examples in the docstrings run and print what they say."""

import doctest

import numpy as np
import pytest

import nerlo

DOCUMENTED = [nerlo, nerlo.compute, nerlo.in_limits, nerlo.properties, nerlo.result_text] + [
    getattr(nerlo, entry.function) for entry in nerlo.properties()
]


@pytest.mark.parametrize("documented", DOCUMENTED, ids=lambda d: d.__name__)
def test_docstring_examples(documented):
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    tests = finder.find(documented, documented.__name__, globs={"nerlo": nerlo, "np": np})
    assert tests and tests[0].examples, "no example"
    for test in tests:
        runner.run(test)
    assert runner.failures == 0


def test_help_of_a_property_says_units_inputs_limits_and_methods():
    text = nerlo.sound_speed.__doc__
    for part in (
        "m s⁻¹",
        "Practical salinity, 0 to 42.",
        "Temperature, °C, -3 to 40.",
        "Pressure, dbar",
        "0 to 11000",
        '"chen-millero-li"',
        'sound_speed, method : str, default "eos80"',
        "Скорость звука",
    ):
        assert part in text
    assert "T : array_like, optional\n    Not used" in nerlo.freezing_temperature.__doc__
