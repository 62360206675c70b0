"""Sea-water properties of EOS-80 and UNESCO 1983, bit for bit as the Nerlo calculator gives them.

One numpy function per property of the calculator's catalogue (``nerlo.properties()`` lists them), named
as ``nerlo-calc list`` names the property, with ``_`` for ``-``::

    >>> import numpy as np, nerlo
    >>> print(nerlo.density(35, np.linspace(0, 30, 4), 1000))
    [1032.8184 1031.4305 1029.0872 1025.9564]

The arguments are salinity ``S`` (practical salinity), temperature ``T`` (°C) and pressure ``P`` (dbar,
0 at the sea surface), in that order, as scalars or arrays of any shape that broadcast together as
numpy's ufuncs do. They are converted to float32, as the calculator reads floats, and the results are
float32 arrays of the broadcast shape (a numpy float32 when every argument is a scalar).

An element whose inputs lie outside the limits of the calculator's fields (S 0 to 42, T -3 to 40 °C,
P 0 to 11000 dbar, both ends admitted), or are NaN, gives NaN; ``in_limits`` gives the mask. Inputs a
property does not take are optional and ignored (they still broadcast).

The functions release the interpreter lock while they compute and can be called from many threads at
once; the method choice of one call never affects another. They work on the chunks of xarray and Dask
as they are::

    xr.apply_ufunc(nerlo.density, ds.S, ds.T, ds.P, dask="parallelized", output_dtypes=[np.float32])
"""

import inspect
import operator
import textwrap
import typing

import numpy as np

from . import _nerlo

__version__ = _nerlo.version

_INPUT_NAMES = ("S", "T", "P")


class Property(typing.NamedTuple):
    """One entry of the calculator's catalogue."""

    id: int  # the PropertyId, the position in the calculator's list
    name: str  # the name nerlo-calc uses
    function: str  # the function of this package
    russian_name: str  # the name in the calculator's list, UTF-8
    unit: str  # the unit text of the calculator's help dialog ("" where it shows none)
    definition: str  # the definition text of the help dialog ("" where it shows none)
    inputs: typing.Tuple[str, ...]  # the inputs the property takes, in the order S, T, P
    method: typing.Optional[str]  # the keyword choosing its formula, if it has a choice


class _MethodChoice(typing.NamedTuple):
    keyword: str
    words: typing.Dict[str, int]  # nerlo-calc's words and the method numbers they stand for
    default: str


_METHOD_CHOICES = {
    keyword: _MethodChoice(keyword, dict(words), default)
    for keyword, words, _, default in _nerlo.method_table()
}
_METHOD_OF_PROPERTY = {
    property_id: keyword
    for keyword, _, property_ids, _ in _nerlo.method_table()
    for property_id in property_ids
}
_FIELD_LIMITS = _nerlo.field_limits()

_PROPERTIES = tuple(
    Property(
        id=property_id,
        name=name,
        function=name.replace("-", "_"),
        russian_name=russian_name,
        unit=unit,
        definition=definition,
        inputs=tuple(inputs),
        method=_METHOD_OF_PROPERTY.get(property_id),
    )
    for property_id, name, russian_name, unit, definition, inputs in _nerlo.catalogue()
)


def properties():
    """The catalogue: a tuple of ``Property`` (id, name, function, Russian name, unit, definition,
    inputs, method keyword), in the order of the calculator's list.

    >>> p = nerlo.properties()[13]
    >>> print(p.id, p.name, p.russian_name, p.unit, p.inputs, p.method)
    13 sound-speed Скорость звука м/с ('S', 'T', 'P') sound_speed
    """
    return _PROPERTIES


def _property_names():
    return ", ".join(p.name for p in _PROPERTIES)


def _find_property(prop):
    """The catalogue entry of an id (0 to 25) or a name (nerlo-calc's or the function's, any case)."""
    if isinstance(prop, Property):
        return _PROPERTIES[prop.id]
    if isinstance(prop, str):
        wanted = prop.strip().lower().replace("_", "-")
        for entry in _PROPERTIES:
            if entry.name == wanted:
                return entry
        raise ValueError(f"unknown property {prop!r}; give an id 0 to 25 or one of: {_property_names()}")
    if not isinstance(prop, (bool, np.bool_)):
        try:
            property_id = operator.index(prop)
        except TypeError:
            pass
        else:
            if 0 <= property_id < len(_PROPERTIES):
                return _PROPERTIES[property_id]
    raise ValueError(f"unknown property {prop!r}; give an id 0 to 25 or one of: {_property_names()}")


def _method_number(keyword, word):
    choice = _METHOD_CHOICES[keyword]
    if word is None:
        word = choice.default
    if isinstance(word, str):
        number = choice.words.get(word.strip().lower().replace("_", "-"))
        if number is not None:
            return number
    raise ValueError(f"{word!r} is not a {keyword} method; choose one of {', '.join(choice.words)}")


def _method_numbers(entry, method, chosen):
    """The method numbers of one call by keyword: the words given, the defaults for the others."""
    if method is not None:
        if entry.method is None:
            raise ValueError(f"{entry.name} has no choice of method")
        if chosen.get(entry.method) is not None:
            raise TypeError(f"give either method= or {entry.method}=, not both")
        chosen = {**chosen, entry.method: method}
    return {keyword: _method_number(keyword, chosen.get(keyword)) for keyword in _METHOD_CHOICES}


def _int_beyond_double_as_infinite(value):
    try:
        return float(value)
    except OverflowError:
        return np.inf if value > 0 else -np.inf


def _as_float32(name, value):
    array = np.asarray(value)
    if array.dtype.kind not in "biufO":
        raise TypeError(f"{name} must be numeric, not {array.dtype}")
    try:
        # Values beyond the float range become infinite, so out of limits: no warning for them.
        with np.errstate(over="ignore", invalid="ignore"):
            array = np.asarray(array, dtype=np.float32)
    except OverflowError:
        # An int beyond even the double range (10**400): infinite, as a float beyond the float range is.
        array = np.vectorize(_int_beyond_double_as_infinite, otypes=[np.float32])(array)
    except (TypeError, ValueError) as error:
        raise TypeError(f"{name} must be numeric: {error}") from error
    if not array.flags.aligned:
        array = array.copy()
    return array


_ABSENT = np.zeros((), dtype=np.float32)  # stands in for an input the property does not take


def _broadcast_inputs(entry, values):
    for name, value in zip(_INPUT_NAMES, values):
        if value is None and name in entry.inputs:
            raise TypeError(f"{entry.function} needs {name}")
    arrays = [
        _ABSENT if value is None else _as_float32(name, value) for name, value in zip(_INPUT_NAMES, values)
    ]
    shape = np.broadcast_shapes(*(array.shape for array in arrays))
    return [np.broadcast_to(array, shape) for array in arrays], shape


def _scalar_or_array(result):
    return result[()] if result.ndim == 0 else result


def compute(prop, S, T=None, P=None, *, lapse_rate=None, sound_speed=None, max_density=None, method=None):
    """The property ``prop`` (an id 0 to 25 or a name such as "specific-volume") at S, T, P.

    ``method`` chooses the formula of a property that has a choice; ``lapse_rate``, ``sound_speed`` and
    ``max_density`` name the choices as nerlo-calc's options do and apply to the properties that read
    them. Everything else is as for the property's own function.

    >>> print(nerlo.compute("sound-speed", 35, 10, 1000, method="chen-millero"))
    1506.3381
    """
    entry = _find_property(prop)
    methods = _method_numbers(
        entry, method, {"lapse_rate": lapse_rate, "sound_speed": sound_speed, "max_density": max_density}
    )
    inputs, shape = _broadcast_inputs(entry, (S, T, P))
    result = np.empty(shape, dtype=np.float32)
    _nerlo.compute(entry.id, *inputs, result, **methods)
    return _scalar_or_array(result)


def in_limits(prop, S, T=None, P=None):
    """True where every input the property takes lies within the calculator's field limits (S 0 to 42,
    T -3 to 40 °C, P 0 to 11000 dbar, both ends admitted; NaN is outside): where the property's
    function gives a value rather than NaN for the limits' sake.

    >>> print(nerlo.in_limits("density", 35, [-3, 40.5], 1000))
    [ True False]
    """
    entry = _find_property(prop)
    inputs, shape = _broadcast_inputs(entry, (S, T, P))
    result = np.empty(shape, dtype=np.bool_)
    _nerlo.in_limits(entry.id, *inputs, result)
    return _scalar_or_array(result)


def result_text(value):
    """The text the calculator's result field shows for a value (rounded to float32 first): seven
    significant digits from 0.1 up to ten million, otherwise eight in exponent form. An array gives an
    array of texts of its shape.

    >>> print(nerlo.result_text(nerlo.sound_speed(35, 10, 1000)), nerlo.result_text(0.05))
    1506.292 5.0000001E-02
    """
    values = _as_float32("value", value)
    if values.ndim == 0:
        return _nerlo.result_text(values[()])
    texts = [_nerlo.result_text(v) for v in values.ravel().tolist()]
    return np.array(texts, dtype="U14").reshape(values.shape)


# What each property is, in English, and an example state (S, T, P) with its value as the calculator
# prints it: the docstrings. The catalogue's own texts are Russian.
_DESCRIPTIONS = {
    "adiabatic-lapse-rate": "Adiabatic temperature gradient, °C per dbar.",
    "adiabatic-compressibility": "Adiabatic compressibility, per dbar (always with the EOS-80 gradient).",
    "specific-volume-anomaly": (
        "Specific volume anomaly, m³ kg⁻¹: the specific volume (rounded to float) less that of the standard "
        "ocean (S = 35, T = 0 °C) at the same pressure."
    ),
    "isothermal-compressibility": "Isothermal compressibility, per dbar.",
    "thermohaline-derivative": (
        "Thermohaline derivative, unit of salinity per °C: the ratio of thermal expansion to haline "
        "contraction."
    ),
    "bulk-modulus": "Secant bulk modulus of EOS-80, bar (the calculator's unit text says дцб).",
    "dynamic-viscosity": "Dynamic viscosity, N s m⁻².",
    "osmotic-pressure": "Osmotic pressure, bar.",
    "sea-salt-density": "The share of sea salt in the in-situ density, kg m⁻³.",
    "pure-water-density": "The share of pure water in the in-situ density, kg m⁻³.",
    "density": "In-situ density of EOS-80, kg m⁻³.",
    "surface-tension": "Surface tension, N m⁻¹ (pressure does not enter).",
    "potential-temperature": "Potential temperature referred to the sea surface (0 dbar), °C.",
    "sound-speed": "Speed of sound, m s⁻¹.",
    "haline-contraction": "Haline contraction coefficient, per unit of salinity.",
    "freezing-temperature": "Freezing temperature, °C (temperature does not enter).",
    "max-density-temperature": (
        "Temperature of maximum density, °C (temperature does not enter). The EOS-80 iteration gives NaN "
        "where it does not converge."
    ),
    "thermal-expansion": "Thermal expansion coefficient, per °C.",
    "heat-capacity-p": "Specific heat capacity at constant pressure, J kg⁻¹ °C⁻¹.",
    "heat-capacity-v": "Specific heat capacity at constant volume, J kg⁻¹ °C⁻¹.",
    "specific-enthalpy": (
        "Specific enthalpy counted from pure water at the same temperature (zero at S = 0; the calculator "
        "shows no unit). Pressure does not enter."
    ),
    "specific-entropy": (
        "Specific entropy counted from pure water at the same temperature (zero at S = 0; the calculator "
        "shows no unit). Pressure does not enter."
    ),
    "sea-salt-specific-volume": "The share of sea salt in the specific volume, m³ kg⁻¹.",
    "pure-water-specific-volume": "The share of pure water in the specific volume, m³ kg⁻¹.",
    "specific-volume": "Specific volume 1/ρ, m³ kg⁻¹.",
    "conventional-specific-volume": (
        "Conventional specific volume (v - 0.0009)·10⁶ of the specific volume v rounded to float, "
        "dimensionless."
    ),
}

_METHOD_NAMES = {
    "lapse_rate": {"bryden": "Bryden 1973", "eos80": "the thermodynamic formula of EOS-80"},
    "sound_speed": {
        "wilson": "Wilson",
        "eos80": "EOS-80",
        "chen-millero": "Chen and Millero",
        "chen-millero-li": "Chen, Millero and Li",
    },
    "max_density": {"caldwell": "Caldwell's closed formula", "eos80": "the EOS-80 fixed-point iteration"},
}

_INPUT_TEXTS = {
    "S": "Practical salinity, {0:g} to {1:g}.",
    "T": "Temperature, °C, {0:g} to {1:g}.",
    "P": "Pressure, dbar (0 at the sea surface), {0:g} to {1:g}.",
}

_EXAMPLE_STATE = {"S": 35, "T": 10, "P": 1000}


def _docstring(entry):
    """Numpy-style help: what the property is, its inputs with their limits, its methods, an example."""

    def wrap(text):
        return textwrap.fill(text, width=100, initial_indent="    ", subsequent_indent="    ")

    lines = [textwrap.fill(_DESCRIPTIONS[entry.name], width=100), "", "Parameters", "----------"]
    for name in _INPUT_NAMES:
        if name in entry.inputs:
            lines += [f"{name} : array_like", wrap(_INPUT_TEXTS[name].format(*_FIELD_LIMITS[name]))]
        else:
            lines += [
                f"{name} : array_like, optional",
                wrap("Not used: ignored, but broadcast like the others."),
            ]
    if entry.method:
        choice = _METHOD_CHOICES[entry.method]
        lines.append(f'{entry.method}, method : str, default "{choice.default}"')
        lines += [wrap(f'"{word}": {_METHOD_NAMES[entry.method][word]}.') for word in choice.words]
    unit = f'unit "{entry.unit}"' if entry.unit else "no unit text"
    lines += [
        "",
        "Returns",
        "-------",
        "numpy.ndarray of float32",
        wrap(
            "The broadcast shape of the arguments (a numpy float32 when all are scalars); NaN where an input"
            " the property takes is NaN or outside its limits (see in_limits)."
        ),
        "",
        wrap(f'The calculator\'s catalogue entry {entry.id}: "{entry.russian_name}", {unit}.').strip(),
    ]
    arguments = [_EXAMPLE_STATE[name] for name in entry.inputs]
    value = globals()[entry.function](*arguments)
    call = f"nerlo.{entry.function}({', '.join(map(str, arguments))})"
    lines += ["", "Examples", "--------", f">>> print({call})", str(value)]
    return "\n".join(lines)


def _make_function(entry):
    method_keywords = ("method", entry.method) if entry.method else ()
    parameters = [inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD) for name in entry.inputs]
    parameters += [
        inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=None)
        for name in _INPUT_NAMES
        if name not in entry.inputs
    ]
    parameters += [
        inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=None) for name in method_keywords
    ]
    signature = inspect.Signature(parameters)

    def function(*args, **kwargs):
        arguments = signature.bind(*args, **kwargs).arguments
        inputs = [arguments.get(name) for name in _INPUT_NAMES]
        chosen = {entry.method: arguments.get(entry.method)} if entry.method else {}
        methods = _method_numbers(entry, arguments.get("method"), chosen)
        broadcast, shape = _broadcast_inputs(entry, inputs)
        result = np.empty(shape, dtype=np.float32)
        _nerlo.compute(entry.id, *broadcast, result, **methods)
        return _scalar_or_array(result)

    function.__name__ = function.__qualname__ = entry.function
    function.__module__ = __name__
    function.__signature__ = signature
    return function


for _entry in _PROPERTIES:
    globals()[_entry.function] = _make_function(_entry)
for _entry in _PROPERTIES:
    globals()[_entry.function].__doc__ = _docstring(_entry)
del _entry

__all__ = ["Property", "compute", "in_limits", "properties", "result_text"] + [
    entry.function for entry in _PROPERTIES
]
