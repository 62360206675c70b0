"""Writes the package's type stubs (__init__.pyi, ufuncs.pyi) from the functions themselves, so that type
checkers and editors see every function of nerlo.__all__, its arguments and its method words. Run by the
build after the compiled module: write_stubs.py PACKAGE_FOLDER (with the package on PYTHONPATH)"""

import inspect
import pathlib
import re
import sys

# The package of PYTHONPATH, the one just built, not the sources beside this script.
sys.path = [entry for entry in sys.path if pathlib.Path(entry or ".").resolve() != pathlib.Path(__file__).parent]
import nerlo  # noqa: E402
import numpy as np  # noqa: E402

HEADER = '''# The type stubs of nerlo, written by write_stubs.py from the package's own functions.
import os
import typing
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

class DomainWarning(UserWarning): ...

def properties() -> Tuple[Property, ...]: ...
def compute(prop: Union[int, str, Property], *args: Any, **kwargs: Any) -> Any: ...
def in_limits(
    prop: Union[int, str, Property],
    S: npt.ArrayLike,
    T: Optional[npt.ArrayLike] = ...,
    P: Optional[npt.ArrayLike] = ...,
) -> Any: ...
def result_text(value: npt.ArrayLike) -> Any: ...
'''

# The functions whose stubs HEADER writes by hand; every other function of nerlo.__all__ is written from
# its signature.
WRITTEN_BY_HAND = {"properties", "compute", "in_limits", "result_text"}

# The types of arguments by name, wherever they appear; an argument of another name takes its own
# annotation, or Any.
ARRAYS = {"S", "T", "P", "C", "R", "z", "latitude", "T90", "T68", "reference_pressure", "where", "frequency", "ph"}
BY_NAME = {
    "axis": "Union[int, str]",
    "conductivity_unit": "str",
    "out": "Optional[npt.NDArray[np.float32]]",
    "path": "Union[str, os.PathLike[str]]",
}
# What a function gives back where it is not one array-like result.
RETURNS = {"n2": "Tuple[Any, Any]", "write_svp": "str"}


# The names a stub may write as they are: the builtin types and typing's forms (the stubs import typing).
PLAIN_TYPES = {"int", "float", "str", "bool", "bytes", "complex", "object", "None", "list", "dict", "tuple", "set"}


def written(annotation):
    """An annotation as the stub file spells it: builtin types and typing's forms of them as they are,
    anything naming another module's class (which the stubs do not import) as Any."""
    if isinstance(annotation, type):
        return annotation.__name__ if annotation.__module__ == "builtins" else "Any"
    text = annotation if isinstance(annotation, str) else repr(annotation)  # typing.Optional[str]
    names = re.findall(r"[A-Za-z_][\w.]*", text)
    return text if all(name in PLAIN_TYPES or name.startswith("typing.") for name in names) else "Any"


def annotation(name, parameter, function):
    optional = parameter.default is None
    if name == "method" and function is nerlo.sound_absorption:  # its formulas, not a dialog's choice
        return "Literal[" + ", ".join(f'"{word}"' for word in nerlo._cast._ABSORPTION_METHODS) + "]"
    if name == "method":  # another name of the function's own method keyword
        name = next(keyword for keyword in inspect.signature(function).parameters if keyword in nerlo._METHOD_CHOICES)
    if name in nerlo._METHOD_CHOICES:
        return "Optional[Literal[" + ", ".join(f'"{word}"' for word in nerlo._METHOD_CHOICES[name].words) + "]]"
    if name == "temperature_scale":
        text = "TemperatureScale"
    elif name in ARRAYS:
        text = "npt.ArrayLike"
    elif name in BY_NAME:
        text = BY_NAME[name]
    elif parameter.annotation is not inspect.Parameter.empty:
        text = written(parameter.annotation)
    else:
        return "Any"
    already = text.startswith(("Optional", "typing.Optional")) or text in ("Any", "None")
    return f"Optional[{text}]" if optional and not already else text


def function_stub(function):
    kinds = inspect.Parameter
    parameters = []
    keyword_only = positional_only = False
    for name, parameter in inspect.signature(function).parameters.items():
        if positional_only and parameter.kind is not kinds.POSITIONAL_ONLY:
            parameters.append("/")
        positional_only = parameter.kind is kinds.POSITIONAL_ONLY
        if parameter.kind is kinds.VAR_POSITIONAL:
            parameters.append(f"*{name}: Any")
            keyword_only = True
            continue
        if parameter.kind is kinds.VAR_KEYWORD:
            parameters.append(f"**{name}: Any")
            continue
        if parameter.kind is kinds.KEYWORD_ONLY and not keyword_only:
            parameters.append("*")
            keyword_only = True
        default = "" if parameter.default is kinds.empty else " = ..."
        parameters.append(f"{name}: {annotation(name, parameter, function)}{default}")
    if positional_only:
        parameters.append("/")
    returns = RETURNS.get(function.__name__, "Any")
    summary = (function.__doc__ or "").split("\n\n")[0].replace("\n", " ").replace("\\", "").replace('"', "'")
    return f'def {function.__name__}({", ".join(parameters)}) -> {returns}:\n    """{summary}"""\n'


def public_functions():
    """The functions among nerlo.__all__ (not the classes, nor the module of ufuncs)."""
    return [
        getattr(nerlo, name)
        for name in nerlo.__all__
        if inspect.isroutine(getattr(nerlo, name)) and name not in WRITTEN_BY_HAND
    ]


def main(folder):
    folder = pathlib.Path(folder)
    text = HEADER + "".join(function_stub(function) for function in public_functions())
    (folder / "__init__.pyi").write_text(text, encoding="utf-8")
    ufunc_names = [name for name in nerlo.__all__ if isinstance(getattr(nerlo.ufuncs, name, None), np.ufunc)]
    ufuncs = "# The ufuncs behind nerlo's functions.\nimport numpy as np\n\n" + "".join(
        f"{name}: np.ufunc\n" for name in ufunc_names
    )
    (folder / "ufuncs.pyi").write_text(ufuncs, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv[1])
