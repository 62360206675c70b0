"""Builds the compiled module with the project's own CMake build, so that the wheel's numbers come from
the same sources and the same compiler options as the calculator's."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

PACKAGE_DIR = pathlib.Path(__file__).resolve().parent
PROJECT_DIR = PACKAGE_DIR.parent


def project_version():
    return (PROJECT_DIR / "VERSION").read_text(encoding="utf-8").strip()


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


setup(
    version=project_version(),
    ext_modules=[Extension("nerlo._nerlo", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
