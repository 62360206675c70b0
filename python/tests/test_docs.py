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


def test_every_docstring_names_the_methods_references_the_scale_and_narrower_validity():
    for name in nerlo.__all__:
        function = getattr(nerlo, name)
        if not hasattr(function, "ufunc"):
            continue
        text = function.__doc__
        parameters = function.__signature__.parameters
        for keyword, words, _, _ in nerlo._nerlo.method_table():
            if keyword in parameters:
                for word, _, english_name, reference in words:
                    assert f'"{word}": {english_name}' in text and reference in text, (name, word)
        if "temperature_scale" in parameters:
            assert "IPTS-68" in text and "ITS-90" in text and "1.00024" in text, name
        assert "float32" in text and "Examples" in text, name
    assert "to 500 dbar" in nerlo.freezing_temperature.__doc__
    assert "UNESCO 1983 standard" in nerlo.sound_speed.__doc__


def test_the_reference_pages_build_from_the_docstrings_without_warnings(tmp_path):
    pytest.importorskip("sphinx")
    pytest.importorskip("numpydoc")
    import os
    import pathlib
    import subprocess
    import sys

    source = pathlib.Path(__file__).resolve().parents[1] / "docs"
    run = subprocess.run(
        [sys.executable, "-m", "sphinx", "-q", "-W", "-b", "html", "-d", str(tmp_path / "trees"), str(source), str(tmp_path / "html")],
        env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"},
        capture_output=True,
        text=True,
        timeout=600,
    )
    assert run.returncode == 0, run.stdout[-3000:] + run.stderr[-3000:]
    page = (tmp_path / "html" / "functions.html").read_text(encoding="utf-8")
    for name in nerlo.__all__:
        if hasattr(getattr(nerlo, name), "ufunc"):
            assert f'id="nerlo.{name}"' in page, name
