"""The type stubs the build writes: every public name of the package is in them, and a script that
uses every one of them type-checks with mypy, while a wrong method or scale word is an error."""

import ast
import inspect
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import nerlo

PACKAGE = pathlib.Path(nerlo.__file__).parent

# A value for each argument a function may need, by name.
SAMPLES = {"S": "35.0", "T": "10.0", "P": "np.array([0.0, 100.0])", "C": "42.9", "R": "1.0", "z": "100.0",
           "latitude": "30.0", "T90": "10.0", "T68": "10.0", "path": '"cast.cnv"'}


def mypy_environment():
    """The package's folder for mypy to find it in, unless it is installed: mypy takes an installed
    package from the interpreter's site-packages and refuses that folder in MYPYPATH."""
    installed = PACKAGE.parent.name in ("site-packages", "dist-packages")
    return dict(os.environ) if installed else {**os.environ, "MYPYPATH": str(PACKAGE.parent)}


def stub_names(path):
    tree = ast.parse(path.read_text(encoding="utf-8"))
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.ImportFrom):
            names.update(alias.asname or alias.name for alias in node.names)
    return names


def test_every_public_name_has_a_stub():
    assert set(nerlo.__all__) <= stub_names(PACKAGE / "__init__.pyi")
    ufuncs = {name for name in nerlo.__all__ if hasattr(nerlo.ufuncs, name)}
    assert ufuncs <= stub_names(PACKAGE / "ufuncs.pyi")
    assert {"depth", "n2", "t68_from_t90", "salinity_from_conductivity"} <= ufuncs | set(nerlo.__all__)


def user_script():
    """Every name of nerlo.__all__ used, and every function whose arguments SAMPLES has called."""
    lines = ["import numpy as np", "import nerlo", ""]
    for name in nerlo.__all__:
        lines.append(f"used_{name} = nerlo.{name}")
        function = getattr(nerlo, name)
        if not inspect.isfunction(function):
            continue
        required = [parameter for parameter in inspect.signature(function).parameters.values()
                    if parameter.default is inspect.Parameter.empty
                    and parameter.kind is not parameter.VAR_KEYWORD and parameter.kind is not parameter.VAR_POSITIONAL]
        if all(parameter.name in SAMPLES for parameter in required):
            arguments = ", ".join(f"{parameter.name}={SAMPLES[parameter.name]}"
                                  if parameter.kind is parameter.KEYWORD_ONLY else SAMPLES[parameter.name]
                                  for parameter in required)
            lines.append(f"called_{name} = nerlo.{name}({arguments})")
    lines += [
        'theta = nerlo.potential_temperature(35, 10, 4000, 1000, lapse_rate="bryden", temperature_scale="its90")',
        'n2, p_mid = nerlo.n2([35.0, 35.1], [10.0, 9.0], [0.0, 10.0], axis=0)',
        'tf = nerlo.freezing_temperature(35, 0, temperature_scale="its90")',
    ]
    return "\n".join(lines) + "\n"


@pytest.mark.skipif(shutil.which("mypy") is None and not os.path.exists("/usr/bin/mypy"), reason="no mypy")
@pytest.mark.parametrize("wrong, message", [
    (None, None),
    ('nerlo.n2(35, 10, [0, 10], temperature_scale="t90")\n', "temperature_scale"),
    ('nerlo.mean_sound_speed(35, 10, [0, 10], 30, sound_speed="unesco")\n', "sound_speed"),
    ("nerlo.geopotential_anomlay(35, 10, [0, 10])\n", "has no attribute"),
])
def test_a_script_using_every_public_name_type_checks(tmp_path, wrong, message):
    script = tmp_path / "user.py"
    script.write_text(user_script() + (wrong or ""))
    run = subprocess.run(
        [sys.executable, "-m", "mypy", "--no-incremental", f"--cache-dir={tmp_path / 'cache'}",
         "--python-executable", sys.executable, str(script)],
        cwd=tmp_path, env=mypy_environment(), capture_output=True, text=True,
        timeout=300,
    )
    assert (run.returncode == 0) == (wrong is None), run.stdout + run.stderr
    if wrong:
        assert message in run.stdout and run.stdout.count("error:") == 1, run.stdout


def test_a_function_of_unknown_arguments_gets_a_stub_that_type_checks():
    # As a function another part of the package adds: its own annotations where they can be written, Any
    # where they name what the stubs do not import.
    import runpy
    import typing

    from conftest import PROJECT_DIR

    # The stub writer's functions, without running it as the build does.
    function_stub = runpy.run_path(str(PROJECT_DIR / "python" / "write_stubs.py"))["function_stub"]

    def bin_means(cast: "xarray.Dataset", size: float = 1.0, *rest, key: typing.Optional[str] = None,
                  frame: typing.Optional[typing.List["pandas.DataFrame"]] = None, **options) -> "xarray.Dataset":
        """Bin means of a cast.

        More."""

    assert function_stub(bin_means) == (
        "def bin_means(cast: Any, size: float = ..., *rest: Any, key: typing.Optional[str] = ..., "
        'frame: Any = ..., **options: Any) -> Any:\n    """Bin means of a cast."""\n')
