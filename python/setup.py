"""Builds the compiled module with the project's own CMake build, so that the wheel's numbers come from
the same sources and the same compiler options as the calculator's."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SETUP_DIR = pathlib.Path(__file__).resolve().parent
# In the source tree this file is python/setup.py; in the source distribution (scripts/release) it sits
# at the top of the project's sources, which hold python/ beside the library.
PROJECT_DIR = SETUP_DIR if (SETUP_DIR / "VERSION").is_file() else SETUP_DIR.parent
PACKAGE_SOURCE_DIR = (PROJECT_DIR / "python" / "nerlo").relative_to(SETUP_DIR)


def project_version():
    """The version CMake gives the build: 2.2 on the release commit, 2.3.dev0+gabc1234 after it."""
    return subprocess.run(
        ["cmake", f"-DNERLO_SOURCE_DIR={PROJECT_DIR}", "-P", str(PROJECT_DIR / "cmake" / "NerloVersion.cmake")],
        check=True,
        capture_output=True,
        text=True,
    ).stdout.strip()


def wheel_platforms():
    """Which systems a wheel built here runs on, for its metadata: this processor and this Python, and a
    C library no older than this one's (the module takes its symbols from the one it is built against)."""
    import platform
    import sysconfig

    libc, libc_version = platform.libc_ver()
    system = f"{platform.system()} {platform.machine()}"
    if libc == "glibc" and libc_version:
        system += f" with glibc {libc_version} or later"
    python = f"{platform.python_implementation()} {sys.version_info[0]}.{sys.version_info[1]}"
    return [f"{system}, {python} ({sysconfig.get_platform()})"]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake",
            "-S",
            str(PROJECT_DIR),
            "-B",
            str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DNERLO_PYTHON_MODULE_ONLY=ON",
            "-DNERLO_BUILD_TESTS=OFF",
            "-DNERLO_WERROR=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake finds a system-wide pybind11 by itself
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 8))
        subprocess.run(configure, check=True)
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "nerlo_python", "nerlo_python_stubs", "-j", jobs], check=True
        )
        built = next((build_dir / "python" / "nerlo").glob("_nerlo*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        for stub in (build_dir / "python" / "nerlo").glob("*.pyi"):  # written by the build from the module
            shutil.copyfile(stub, target.parent / stub.name)


building_wheel = "bdist_wheel" in sys.argv
setup(
    version=project_version(),
    package_dir={"nerlo": str(PACKAGE_SOURCE_DIR)},
    # A wheel holds a compiled module for one system, which its metadata names; the source
    # distribution builds wherever CMake, a C++20 compiler, pybind11 and numpy are.
    platforms=wheel_platforms() if building_wheel else ["any with CMake 3.25, a C++20 compiler, pybind11 and numpy"],
    ext_modules=[Extension("nerlo._nerlo", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
