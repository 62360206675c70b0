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
    """The version the build of that source tree takes (2.2, 2.2+3.gabc1234 or 2.2+dev)."""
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


PRINT_BITS = """
import numpy as np, nerlo
S, T, P = (np.linspace(lo, hi, 50, dtype=np.float32) for lo, hi in ((0, 42), (-3, 40), (0, 11000)))
print(nerlo.__file__)
for p in nerlo.properties():
    print(p.name, nerlo.compute(p.id, S, T, P).view(np.uint32).tolist())
"""


def test_pip_install_of_the_folder_gives_the_bits_of_the_build_tree(source_copy, tmp_path):
    subprocess.run(
        [sys.executable, "-m", "venv", "--system-site-packages", str(tmp_path / "venv")],
        check=True,
        timeout=300,
    )
    python = str(tmp_path / "venv" / "bin" / "python")
    pip("install", "./python", python=python, cwd=source_copy)
    environment = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    build_tree = {**environment, "PYTHONPATH": str(pathlib.Path(nerlo.__file__).parents[1])}
    installed, here = (
        subprocess.run(
            [interpreter, "-c", PRINT_BITS],
            cwd=tmp_path,
            env=variables,
            capture_output=True,
            text=True,
            timeout=300,
            check=True,
        )
        for interpreter, variables in ((python, environment), (sys.executable, build_tree))
    )
    installed_lines, here_lines = installed.stdout.splitlines(), here.stdout.splitlines()
    assert installed_lines[0].startswith(str(tmp_path / "venv")), installed_lines[0]
    assert installed_lines[1:] == here_lines[1:]


def test_the_version_is_the_projects():
    # VERSION's on the release commit, with what follows it (+3.gabc1234, +dev) on any other.
    number = (PROJECT_DIR / "VERSION").read_text().strip()
    assert re.fullmatch(re.escape(number) + r"(\+[0-9a-z.]+)?", nerlo.__version__), nerlo.__version__
