"""Writes the package's type stubs (__init__.pyi, ufuncs.pyi) from the functions themselves, so that type
checkers and editors see every function, its arguments and its method words. Run by the build after the
compiled module: write_stubs.py PACKAGE_FOLDER (with the package on PYTHONPATH)"""

import inspect
import pathlib
import sys

# The package of PYTHONPATH, the one just built, not the sources beside this script.
sys.path = [entry for entry in sys.path if pathlib.Path(entry or ".").resolve() != pathlib.Path(__file__).parent]
import nerlo  # noqa: E402

HEADER = '''# The type stubs of nerlo, written by nerlo._stubs from the package's own functions.
import os
from typing import Any, Literal, NamedTuple, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

from . import ufuncs as ufuncs

__version__: str
__all__: list[str]

TemperatureScale = Literal["ipts68", "its90"]

class Property(NamedTuple):
    id: int
    name: str
    function: str
    russian_name: str
    unit: str
    definition: str
    inputs: Tuple[str, ...]
    method: Optional[str]

def properties() -> Tuple[Property, ...]: ...
def compute(prop: Union[int, str, Property], *args: Any, **kwargs: Any) -> Any: ...
def in_limits(
    prop: Union[int, str, Property],
    S: npt.ArrayLike,
    T: Optional[npt.ArrayLike] = ...,
    P: Optional[npt.ArrayLike] = ...,
) -> Any: ...
def result_text(value: npt.ArrayLike) -> Any: ...
def read_cnv(path: Union[str, os.PathLike[str]]) -> Any: ...
'''


def annotation(name, function):
    if name in ("S", "T", "P", "reference_pressure"):
        return "npt.ArrayLike" if function.__signature__.parameters[name].kind.name != "KEYWORD_ONLY" else (
            "Optional[npt.ArrayLike]"
        )
    if name == "method":  # another name of the function's own method keyword
        name = next(keyword for keyword in function.__signature__.parameters if keyword in nerlo._METHOD_CHOICES)
    if name in nerlo._METHOD_CHOICES:
        return "Optional[Literal[" + ", ".join(f'"{word}"' for word in nerlo._METHOD_CHOICES[name].words) + "]]"
    if name == "temperature_scale":
        return "TemperatureScale"
    if name == "out":
        return "Optional[npt.NDArray[np.float32]]"
    return "npt.ArrayLike"  # where


def function_stub(function):
    parameters = []
    keyword_only = False
    for name, parameter in function.__signature__.parameters.items():
        if parameter.kind is inspect.Parameter.KEYWORD_ONLY and not keyword_only:
            parameters.append("*")
            keyword_only = True
        default = "" if parameter.default is inspect.Parameter.empty else " = ..."
        parameters.append(f"{name}: {annotation(name, function)}{default}")
    summary = function.__doc__.split("\n\n")[0].replace("\n", " ").replace('"', "'")
    return f'def {function.__name__}({", ".join(parameters)}) -> Any:\n    """{summary}"""\n'


def main(folder):
    folder = pathlib.Path(folder)
    functions = [getattr(nerlo, name) for name in nerlo.__all__ if hasattr(getattr(nerlo, name), "ufunc")]
    text = HEADER + "".join(function_stub(function) for function in functions)
    (folder / "__init__.pyi").write_text(text, encoding="utf-8")
    ufuncs = "# The ufuncs behind nerlo's functions.\nimport numpy as np\n\n" + "".join(
        f"{function.__name__}: np.ufunc\n" for function in functions
    )
    (folder / "ufuncs.pyi").write_text(ufuncs, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv[1])
