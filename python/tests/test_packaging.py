"""The package as pip builds it offline from python/ (the way the release builds its wheel): a wheel
that carries the MIT licence, and an installation that gives the bits of the build tree."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

import nerlo
from conftest import PROJECT_DIR

# Build folders, caches and checkouts of tools are left out of the copy the package is built from.
LEFT_OUT = {".git", "dist", "node_modules", "__pycache__", ".pytest_cache"}


def left_out(directory, names):
    top = pathlib.Path(directory) == PROJECT_DIR
    return [
        name
        for name in names
        if name in LEFT_OUT
        or name.endswith(".egg-info")
        or (top and (name.startswith("build") or name.startswith(".wine")))
        or (pathlib.Path(directory).name == "python" and name == "build")
    ]


@pytest.fixture(scope="module")
def source_copy(tmp_path_factory):
    # The tests may run from a copy of python/ alone, where the folder above would be anything (once
    # /tmp itself): copy only a tree that is the project's.
    if not ((PROJECT_DIR / "VERSION").is_file() and (PROJECT_DIR / "python" / "setup.py").is_file()):
        pytest.skip(f"{PROJECT_DIR} is not the project's source tree")
    copy = tmp_path_factory.mktemp("nerlo") / "source"
    shutil.copytree(PROJECT_DIR, copy, ignore=left_out, symlinks=True)
    return copy


def project_version(directory):
    """The version the build of that source tree takes (2.2, 2.2+dirty, 2.3.dev0+gabc1234 or 2.3.dev0)."""
    script = directory / "cmake" / "NerloVersion.cmake"
    run = subprocess.run(
        ["cmake", f"-DNERLO_SOURCE_DIR={directory}", "-P", str(script)], capture_output=True, text=True, check=True
    )
    return run.stdout.strip()


def pip(*arguments, python=sys.executable, cwd):
    environment = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    environment.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", "2")
    run = subprocess.run(
        [
            python,
            "-m",
            "pip",
            *arguments,
            "--no-build-isolation",
            "--no-deps",
            "--no-index",
            "--disable-pip-version-check",
        ],
        cwd=cwd,
        env=environment,
        capture_output=True,
        text=True,
        timeout=900,
    )
    assert run.returncode == 0, run.stdout[-3000:] + run.stderr[-3000:]


def test_the_wheel_carries_the_mit_licence_and_the_version(source_copy, tmp_path):
    pip("wheel", "-w", str(tmp_path), "./python", cwd=source_copy)
    version = project_version(source_copy)
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    wheels = list(tmp_path.glob(f"nerlo-{version}-{tag}-{tag}-linux_*.whl"))
    assert len(wheels) == 1, list(tmp_path.iterdir())
    with zipfile.ZipFile(wheels[0]) as wheel:
        names = wheel.namelist()
        licence = wheel.read(f"nerlo-{version}.dist-info/LICENSE")
        metadata = wheel.read(f"nerlo-{version}.dist-info/METADATA").decode()
    assert licence == (PROJECT_DIR / "LICENSE").read_bytes()
    assert b"MIT License" in licence and b"Copyright (c) 2026 The Nerlo developers" in licence
    assert "License: MIT" in metadata and "Classifier: License :: OSI Approved :: MIT License" in metadata
    assert "nerlo/__init__.py" in names and any(name.startswith("nerlo/_nerlo.") for name in names)
    # What type checkers and editors read
    assert {"nerlo/py.typed", "nerlo/__init__.pyi", "nerlo/ufuncs.pyi"} <= set(names)


PRINT_BITS = """
import numpy as np, nerlo
S, T, P = (np.linspace(lo, hi, 50, dtype=np.float32) for lo, hi in ((0, 42), (-3, 40), (0, 11000)))
print(nerlo.__file__)
for p in nerlo.properties():
    print(p.name, nerlo.compute(p.id, S, T, P).view(np.uint32).tolist())
"""


@pytest.fixture(scope="module")
def installed(source_copy, tmp_path_factory):
    """A fresh virtual environment (with Debian's numpy, pandas, xarray, dask) and nerlo installed in it
    by pip from the folder: its interpreter."""
    venv = tmp_path_factory.mktemp("venv") / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True, timeout=300)
    python = str(venv / "bin" / "python")
    pip("install", "./python", python=python, cwd=source_copy)
    return python


def without_pythonpath():
    return {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}


def test_pip_install_of_the_folder_gives_the_bits_of_the_build_tree(installed, tmp_path):
    environment = without_pythonpath()
    build_tree = {**environment, "PYTHONPATH": str(pathlib.Path(nerlo.__file__).parents[1])}
    installed_run, here = (
        subprocess.run(
            [interpreter, "-c", PRINT_BITS],
            cwd=tmp_path,
            env=variables,
            capture_output=True,
            text=True,
            timeout=300,
            check=True,
        )
        for interpreter, variables in ((installed, environment), (sys.executable, build_tree))
    )
    installed_lines, here_lines = installed_run.stdout.splitlines(), here.stdout.splitlines()
    assert installed_lines[0].startswith(str(pathlib.Path(installed).parents[1])), installed_lines[0]
    assert installed_lines[1:] == here_lines[1:]


def test_the_installed_wheel_passes_the_container_and_signal_tests(installed, tmp_path):
    tests = pathlib.Path(__file__).parent
    for name in ("conftest.py", "test_ufuncs_and_containers.py", "test_signals.py"):
        shutil.copy(tests / name, tmp_path / name)
    run = subprocess.run(
        [installed, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(tmp_path)],
        cwd=tmp_path,
        env=without_pythonpath(),
        capture_output=True,
        text=True,
        timeout=600,
    )
    assert run.returncode == 0, run.stdout[-3000:] + run.stderr[-3000:]
    assert " passed" in run.stdout and "skipped" not in run.stdout


USER_SCRIPT = """
import numpy as np
import nerlo

S = np.linspace(34, 35, 5)
rho = nerlo.density(S, 10.0, 1000.0, temperature_scale="its90")
c = nerlo.sound_speed(S, 10, 1000, method="chen-millero")
sigma2 = nerlo.potential_density(S, 10, 4000, reference_pressure=2000) - 1000
print(nerlo.ufuncs.density(S, 10, 1000, 0), nerlo.properties()[0].name, rho, c, sigma2)
"""


def test_type_checkers_and_editors_see_the_functions(installed, tmp_path):
    environment = without_pythonpath()
    if shutil.which("mypy"):
        script = tmp_path / "user.py"
        for text, clean in ((USER_SCRIPT, True), (USER_SCRIPT + 'nerlo.density(S, 10, 0, temperature_scale="t90")\n', False)):
            script.write_text(text)
            run = subprocess.run(
                ["mypy", "--no-incremental", "--cache-dir=/dev/null", "--python-executable", installed, str(script)],
                cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=300,
            )
            assert (run.returncode == 0) == clean, run.stdout + run.stderr
            if not clean:
                assert "temperature_scale" in run.stdout and "its90" in run.stdout
    completion = subprocess.run(
        [
            installed,
            "-c",
            "import jedi; print(*[c.name for c in jedi.Script('import nerlo\\nnerlo.dens').complete()])",
        ],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=300,
    )
    if "No module named 'jedi'" not in completion.stderr:
        assert completion.stdout.split() == ["density"], completion.stdout + completion.stderr


def test_the_version_is_the_projects():
    # VERSION's, with what follows it (+dirty, +gabc1234) on a modified tree or a development version.
    number = (PROJECT_DIR / "VERSION").read_text().strip()
    assert re.fullmatch(re.escape(number) + r"(\+[0-9a-z.]+)?", nerlo.__version__), nerlo.__version__
