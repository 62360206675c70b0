"""Sea-water properties of EOS-80 and UNESCO 1983, bit for bit as the Nerlo calculator gives them.

One numpy function per property of the calculator's catalogue (``nerlo.properties()`` lists them), named
as ``nerlo-calc list`` names the property, with ``_`` for ``-``, and the potential density::

    >>> import numpy as np, nerlo
    >>> print(nerlo.density(35, np.linspace(0, 30, 4), 1000))
    [1032.8184 1031.4305 1029.0872 1025.9564]
    >>> print(nerlo.density(35, 10, 1000, temperature_scale="its90"))  # T given on ITS-90
    1031.43

The arguments are salinity ``S`` (practical salinity), temperature ``T`` (°C, IPTS-68 unless
``temperature_scale="its90"``) and pressure ``P`` (dbar, 0 at the sea surface), in that order, as scalars
or arrays that broadcast together. Each function is a numpy ufunc (``nerlo.ufuncs``) behind keywords: it
takes float32 and float64 arrays of any layout, ``out=`` and ``where=``, and masked arrays, pandas
Series, xarray DataArrays and dask arrays pass through. The results are float32, the calculator's own
single-precision values (a numpy float32 when every argument is a scalar).

An element whose inputs lie outside the limits of the calculator's fields (S 0 to 42, T -3 to 40 °C,
P 0 to 11000 dbar, both ends admitted), or are NaN, gives NaN; ``in_limits`` gives the mask.

The functions release the interpreter lock while they compute and can be called from many threads at
once; the method choice of one call never affects another. Ctrl-C stops a long call.
"""

import inspect as _inspect
import operator as _operator
import typing as _typing
import warnings as _warnings

import numpy as _np

from . import _nerlo
from . import _docs

__version__ = _nerlo.version

_INPUT_NAMES = ("S", "T", "P")


class Property(_typing.NamedTuple):
    """One entry of the calculator's catalogue."""

    id: int  # the PropertyId, the position in the calculator's list
    name: str  # the name nerlo-calc uses
    function: str  # the function of this package
    russian_name: str  # the name in the calculator's list, UTF-8
    unit: str  # the unit text of the calculator's help dialog ("" where it shows none)
    definition: str  # the definition text of the help dialog ("" where it shows none)
    inputs: _typing.Tuple[str, ...]  # the inputs the property takes, in the order S, T, P
    method: _typing.Optional[str]  # the keyword choosing its formula, if it has a choice


class _MethodChoice(_typing.NamedTuple):
    keyword: str
    words: _typing.Dict[str, int]  # nerlo-calc's words and the method numbers they stand for
    default: str


_METHOD_CHOICES = {
    keyword: _MethodChoice(keyword, {word: number for word, number, _, _ in words}, default)
    for keyword, words, _, default in _nerlo.method_table()
}
_METHOD_OF_PROPERTY = {
    property_id: keyword
    for keyword, _, property_ids, _ in _nerlo.method_table()
    for property_id in property_ids
}
_METHOD_DOMAINS = _nerlo.method_domains()
_TEMPERATURE_SCALES = dict(_nerlo.temperature_scales)
_DEFAULT_TEMPERATURE_SCALE = "ipts68"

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


def _unknown_property(prop):
    return f"unknown property {prop!r}; give an id 0 to {len(_PROPERTIES) - 1} or one of: {_property_names()}"


def _find_property(prop):
    """The catalogue entry of an id (its position in properties()) or a name (nerlo-calc's or the function's,
    any case)."""
    if isinstance(prop, Property):
        return _PROPERTIES[prop.id]
    if isinstance(prop, str):
        wanted = prop.strip().lower().replace("_", "-")
        for entry in _PROPERTIES:
            if entry.name == wanted:
                return entry
        raise ValueError(_unknown_property(prop))
    if not isinstance(prop, (bool, _np.bool_)):
        try:
            property_id = _operator.index(prop)
        except TypeError:
            pass
        else:
            if 0 <= property_id < len(_PROPERTIES):
                return _PROPERTIES[property_id]
    raise ValueError(_unknown_property(prop))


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


def _scale_number(word):
    if isinstance(word, str):
        number = _TEMPERATURE_SCALES.get(word.strip().lower().replace("-", ""))
        if number is not None:
            return number
    raise ValueError(f"{word!r} is not a temperature scale; choose one of {', '.join(_TEMPERATURE_SCALES)}")


def _float_or_nan(value):
    """An element of an object array as a float: pandas' NA and None are NaN, an int beyond the float
    range is infinite (so out of limits), like a float there."""
    if value is None or type(value).__name__ == "NAType":
        return _np.nan
    try:
        return float(value)
    except OverflowError:
        return _np.inf if value > 0 else -_np.inf


_object_to_float = _np.frompyfunc(_float_or_nan, 1, 1)


def _operand(name, value):
    """An input as the ufunc takes it: numeric arrays and the containers that handle ufuncs themselves
    (masked arrays, pandas, xarray, dask) as they are; anything else through numpy."""
    if _is_data_frame(value):
        for column, dtype in value.dtypes.items():
            if getattr(dtype, "kind", "O") not in "biuf":
                raise TypeError(f"{name} must be numeric, not {dtype} (column {column!r})")
        return value
    dtype = getattr(value, "dtype", None)
    if dtype is None or not hasattr(value, "__array_ufunc__"):
        value = _np.asarray(value)
        dtype = value.dtype
    kind = getattr(dtype, "kind", "O")
    if kind in "biuf":
        return value
    if kind == "O" and isinstance(value, _np.ndarray):
        try:
            # asarray: of a 0-d array (10**400 alone) the ufunc gives a Python float
            return _np.asarray(_object_to_float(value), dtype=_np.float64)
        except (TypeError, ValueError) as error:
            raise TypeError(f"{name} must be numeric: {error}") from error
    raise TypeError(f"{name} must be numeric, not {dtype}")


def _is_data_array(value):
    return type(value).__name__ == "DataArray" and type(value).__module__.startswith("xarray")


def _is_series(value):
    return type(value).__name__ == "Series" and type(value).__module__.startswith("pandas")


def _is_data_frame(value):
    return type(value).__name__ == "DataFrame" and type(value).__module__.startswith("pandas")


def _scale_name(word):
    """The scale's name as a result's attributes give it (read_cnv's spelling)."""
    return ("IPTS-68", "ITS-90")[_scale_number(word or _DEFAULT_TEMPERATURE_SCALE)]


def _described(result, name, attributes):
    """A result named by its quantity, not after its first input: a Series by name, a DataArray by name
    and attributes (those of its first input cleared)."""
    if _is_series(result):
        result.name = name
    elif _is_data_array(result):
        result.name = name
        result.attrs.clear()
        result.attrs.update(attributes)
    return result


def _aligned_series(operands):
    """pandas aligns the Series (or DataFrames) among a ufunc's inputs only when nothing else is among
    them: here they are aligned on the union of their indexes (and columns) as pandas would, and all but
    the first handed over as their values. pandas' nullable floats in a DataFrame are handed over as
    floats with NaN for pd.NA (see _nullable_frame)."""
    frames = [operand for operand in operands if _is_data_frame(operand)]
    if frames:
        if any(_is_series(operand) for operand in operands):
            raise TypeError("give DataFrames, or Series, not both: pandas pairs a Series with a DataFrame's "
                            "columns, not its rows")
        frame = frames[0]
        for other in frames[1:]:
            frame, _ = frame.align(other, join="outer")
        aligned = []
        for operand in operands:
            if _is_data_frame(operand):
                operand = operand.reindex(index=frame.index, columns=frame.columns)
                operand = operand if operand is frames[0] and not _nullable_frame(operand) else (
                    operand.to_numpy(dtype=_np.float64, na_value=_np.nan))
            aligned.append(operand)
        first = next(i for i, operand in enumerate(operands) if _is_data_frame(operand))
        if not _is_data_frame(aligned[first]):
            aligned[first] = _frame_like(frame, aligned[first])
        return aligned
    series = [operand for operand in operands if _is_series(operand)]
    if len(series) < 2:
        return operands
    index = series[0].index
    for other in series[1:]:
        if not other.index.equals(index):
            index = index.union(other.index)
    first = next(i for i, operand in enumerate(operands) if _is_series(operand))
    aligned = []
    for i, operand in enumerate(operands):
        if _is_series(operand):
            if not operand.index.equals(index):
                operand = operand.reindex(index)
            if i != first:
                # numpy's values as they are; pandas' own arrays (nullable) keep their mask
                operand = operand.array if hasattr(operand.dtype, "na_value") else operand.to_numpy()
        aligned.append(operand)
    return aligned


def _nullable_frame(frame):
    return any(hasattr(dtype, "na_value") for dtype in frame.dtypes)


def _frame_like(frame, values):
    """A DataFrame of frame's index and columns holding values (float64, NaN for pd.NA)."""
    return type(frame)(values, index=frame.index, columns=frame.columns)


def _pandas_result(result, operands):
    """A DataFrame result of nullable inputs as nullable float32, <NA> where the result is NaN."""
    if _is_data_frame(result) and any(_is_data_frame(x) and _nullable_frame(x) for x in operands):
        return result.astype("Float32").mask(result.isna())
    return result


class _Function(_typing.NamedTuple):
    """How a function of the package reads its arguments and calls its ufunc."""

    name: str
    ufunc: _np.ufunc
    masked_ufunc: _np.ufunc  # with a mask operand after the options
    inputs: _typing.Tuple[str, ...]  # the ufunc's float operands
    positional: _typing.Tuple[str, ...]  # what positional arguments stand for
    ignored: _typing.Tuple[str, ...]  # S, T or P where the function does not take it
    method: _typing.Optional[str]  # its method keyword
    temperature: bool  # whether it takes T or gives a temperature, and so temperature_scale
    gives_temperature: bool  # a result in °C, on the scale of temperature_scale
    defaults: _typing.Dict[str, object]
    attributes: _typing.Dict[str, str]  # of an xarray result

    @property
    def keywords(self):
        return self.positional + self.ignored + (("method", self.method) if self.method else ()) + (
            ("temperature_scale",) if self.temperature else ()
        ) + ("out", "where")


def _bind(function, args, kwargs):
    """The arguments by name. Positional arguments are the function's inputs in order (and a reference
    pressure after them); three of them for a property of two inputs are S, T and P."""
    positional = function.positional
    if len(args) == 3 and len(function.inputs) == 2:
        positional = _INPUT_NAMES
    if len(args) > len(positional):
        raise TypeError(
            f"{function.name}() takes at most {len(positional)} positional arguments "
            f"({', '.join(positional)}) but {len(args)} were given"
        )
    values = dict(zip(positional, args))
    accepted = function.keywords
    for keyword, value in kwargs.items():
        if keyword not in accepted:
            near = [name for name in accepted if name.lower() == keyword.lower()]
            hint = f"; did you mean {near[0]!r}?" if near else ""
            raise TypeError(
                f"{function.name}() got an unexpected keyword argument {keyword!r}{hint} "
                f"(it takes {', '.join(accepted)})"
            )
        if keyword in values:
            raise TypeError(f"{function.name}() got multiple values for argument {keyword!r}")
        values[keyword] = value
    for name in function.inputs:
        if values.get(name) is None and name not in function.defaults:
            raise TypeError(
                f"{function.name}() missing a required argument: {name!r} ({function.name} needs {name})"
            )
    return values


def _call(function, values):
    operands = [
        _operand(name, values[name] if values.get(name) is not None else function.defaults[name])
        for name in function.inputs
    ]
    options = []
    if function.method:
        entry_method = values.get("method")
        chosen = values.get(function.method)
        if entry_method is not None and chosen is not None:
            raise TypeError(f"give either method= or {function.method}=, not both")
        options.append(_np.int_(_method_number(function.method, entry_method if chosen is None else chosen)))
    if function.temperature:
        options.append(_np.int_(_scale_number(values.get("temperature_scale") or _DEFAULT_TEMPERATURE_SCALE)))
    out = values.get("out")
    where = values.get("where", True)
    ignored = [
        _operand(name, values[name]) for name in function.ignored if values.get(name) is not None
    ]
    if function.method:
        its90 = function.temperature and int(options[-1]) != _TEMPERATURE_SCALES["ipts68"]
        count = lambda: _warn_outside_domain(function.method, options[0], operands, its90, where)
    else:
        count = lambda: None
    if any(isinstance(operand, _np.ma.MaskedArray) for operand in operands):
        result = _call_masked(function, operands, options, out, where)
        count()
        return result
    extra = {}
    if where is not True:
        extra["where"] = where
    if out is None and ignored and all(isinstance(value, _np.ndarray) for value in operands + ignored):
        # An input the property does not take is not looked at, but it broadcasts like the others.
        out = _np.empty(_np.broadcast_shapes(*(value.shape for value in operands + ignored)), _np.float32)
    if out is not None:
        extra["out"] = out
    result = _pandas_result(function.ufunc(*_aligned_series(operands), *options, **extra), operands)
    count()
    attributes = function.attributes
    if function.gives_temperature:
        attributes = {**attributes, "temperature_scale": _scale_name(values.get("temperature_scale"))}
    return _described(result, function.name, attributes)


class DomainWarning(UserWarning):
    """Some values were computed outside the published domain of the chosen formula (Del Grosso's sound
    speed above 30 °C, say): they are computed all the same, and this says how many, once per call."""


def _as_float64(operand):
    """The values, as a view where they are already an array; masked or missing elements as NaN."""
    if isinstance(operand, _np.ma.MaskedArray):
        return _np.ma.filled(operand.astype(_np.float64), _np.nan)
    try:
        values = _np.asarray(operand)
    except (TypeError, ValueError):  # a pandas nullable array with missing values
        return operand.to_numpy(dtype=_np.float64, na_value=_np.nan)
    if values.dtype == object:  # None, pandas.NA and numbers
        return _np.vectorize(_float_or_nan, otypes=[_np.float64])(values)
    return values


def _warn_outside_domain(keyword, number, operands, its90, where):
    """Counts the elements computed whose S, T and P lie outside the domain of the chosen method, and
    says so once. It runs after the computation, in small buffers (no copy of the inputs); lazy (dask)
    inputs are not looked at, so as not to compute them."""
    domain = _METHOD_DOMAINS.get((keyword, int(number)))
    if domain is None or len(operands) != 3 or any(hasattr(op, "__dask_graph__") for op in operands):
        return
    t_min, t_max, s_min, s_max, p_min, p_max, text = domain
    if its90:
        t_min, t_max = t_min / 1.00024, t_max / 1.00024  # the domains are in IPTS-68
    arrays = [_as_float64(op) for op in operands]
    arrays.append(_np.asarray(True if where is None else where, dtype=bool))
    computed = outside = 0
    with _np.errstate(invalid="ignore"):
        for S, T, P, chosen in _np.nditer(
            arrays, flags=["external_loop", "buffered", "zerosize_ok"], buffersize=1 << 16
        ):
            known = chosen & _np.isfinite(S) & _np.isfinite(T) & _np.isfinite(P)
            inside = (S >= s_min) & (S <= s_max) & (T >= t_min) & (T <= t_max) & (P >= p_min) & (P <= p_max)
            computed += int(_np.count_nonzero(known))
            outside += int(_np.count_nonzero(known & ~inside))
    if outside:
        _warnings.warn(
            f"{outside} of {computed} values lie outside the domain of {text}", DomainWarning, stacklevel=4
        )


def _call_masked(function, operands, options, out, where):
    """Masked arrays: the result is masked where any input is, and those elements are not computed."""
    shape = _np.broadcast_shapes(*(_np.shape(operand) for operand in operands))
    mask = _np.zeros(shape, dtype=bool)
    for operand in operands:
        mask |= _np.ma.getmaskarray(operand)
    data = [_np.ma.getdata(operand) for operand in operands]
    result = _np.ma.getdata(out) if out is not None else None
    if where is True:
        result = function.masked_ufunc(*data, *options, mask, out=result)
    else:
        if result is None:
            result = _np.full(shape, _np.nan, dtype=_np.float32)
        function.ufunc(*data, *options, out=result, where=~mask & _np.asarray(where, dtype=bool))
    if isinstance(out, _np.ma.MaskedArray):
        out.mask = mask
        return out
    return _np.ma.MaskedArray(result, mask=mask)


def _signature(function):
    parameter = _inspect.Parameter
    parameters = [
        parameter(name, parameter.POSITIONAL_OR_KEYWORD, default=function.defaults.get(name, parameter.empty))
        for name in function.positional
    ]
    parameters += [parameter(name, parameter.KEYWORD_ONLY, default=None) for name in function.ignored]
    if function.method:
        parameters += [parameter(name, parameter.KEYWORD_ONLY, default=None) for name in ("method", function.method)]
    if function.temperature:
        parameters.append(parameter("temperature_scale", parameter.KEYWORD_ONLY, default=_DEFAULT_TEMPERATURE_SCALE))
    parameters += [
        parameter("out", parameter.KEYWORD_ONLY, default=None),
        parameter("where", parameter.KEYWORD_ONLY, default=True),
    ]
    return _inspect.Signature(parameters)


def _make_function(name, inputs, options, ufunc, masked_ufunc):
    described = _docs.DESCRIBED[name]
    reader = _Function(
        name=name,
        ufunc=ufunc,
        masked_ufunc=masked_ufunc,
        inputs=tuple(inputs),
        positional=tuple(inputs),
        ignored=tuple(n for n in _INPUT_NAMES if n not in inputs),
        method=next((option for option in options if option in _METHOD_CHOICES), None),
        temperature="temperature_scale" in options,
        gives_temperature=described.attributes(name)["units"] == "degC",
        defaults={"reference_pressure": 0.0},
        attributes=described.attributes(name),
    )

    def function(*args, **kwargs):
        return _call(reader, _bind(reader, args, kwargs))

    function.__name__ = function.__qualname__ = name
    function.__module__ = __name__
    function.__signature__ = _signature(reader)
    function.ufunc = ufunc
    _READERS[name] = reader
    return function


_READERS = {}  # how each function reads its arguments


_FUNCTIONS = {}
for _property_id, _name, _inputs, _options, _ufunc, _masked_ufunc in _nerlo.functions:
    _FUNCTIONS[_name] = globals()[_name] = _make_function(_name, _inputs, _options, _ufunc, _masked_ufunc)
del _property_id, _name, _inputs, _options, _ufunc, _masked_ufunc


def compute(prop, *args, **kwargs):
    """The property ``prop`` (an id, as properties() numbers them, or a name such as "specific-volume"): its
    function's value
    at the arguments, which are read as that function reads them.

    ``method`` chooses the formula of a property that has a choice; ``lapse_rate``, ``sound_speed`` and
    ``max_density`` name the choices as nerlo-calc's options do, and are ignored by the properties that
    do not read them.

    >>> print(nerlo.compute("sound-speed", 35, 10, 1000, method="chen-millero"))
    1506.3381
    """
    entry = _find_property(prop)
    chosen = {keyword: kwargs.pop(keyword, None) for keyword in _METHOD_CHOICES}
    method = kwargs.pop("method", None)
    numbers = _method_numbers(entry, method, chosen)
    if entry.method:
        kwargs[entry.method] = next(w for w, n in _METHOD_CHOICES[entry.method].words.items() if n == numbers[entry.method])
    return _FUNCTIONS[entry.function](*args, **kwargs)


def in_limits(prop, *args, **kwargs):
    """True where every input the property takes lies within the calculator's field limits (S 0 to 42,
    T -3 to 40 °C, P 0 to 11000 dbar, both ends admitted; NaN is outside): where the property's
    function gives a value rather than NaN for the limits' sake. The arguments are read as the
    property's function reads them.

    >>> print(nerlo.in_limits("density", 35, [-3, 40.5], 1000))
    [ True False]
    """
    entry = _find_property(prop)
    reader = _READERS[entry.function]
    values = _bind(reader, args, kwargs)
    arrays = [_as_float32(name, values.get(name)) for name in _INPUT_NAMES]
    shape = _np.broadcast_shapes(*(array.shape for array in arrays))
    result = _np.empty(shape, dtype=_np.bool_)
    _nerlo.in_limits(entry.id, *(_np.broadcast_to(array, shape) for array in arrays), result)
    return result[()] if result.ndim == 0 else result


_ABSENT = _np.zeros((), dtype=_np.float32)  # stands in for an input a property does not take


def _as_float32(name, value):
    if value is None:
        return _ABSENT
    array = _operand(name, value)
    # Values beyond the float range become infinite, so out of limits: no warning for them.
    with _np.errstate(over="ignore", invalid="ignore"):
        array = _np.asarray(array, dtype=_np.float32)
    return array if array.flags.aligned else array.copy()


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
    return _np.array(texts, dtype="U14").reshape(values.shape)


from . import ufuncs  # noqa: E402  (the ufuncs themselves, under the functions' names)

for _function in _FUNCTIONS.values():
    _function.__doc__ = _docs.docstring(_function, _FUNCTIONS, _PROPERTIES, _METHOD_CHOICES)
del _function

from . import _cast  # noqa: E402  (the functions of a CTD cast)
from ._cast import (  # noqa: E402
    conductivity_from_salinity,
    conductivity_ratio,
    depth,
    geopotential_anomaly,
    mean_sound_speed,
    n2,
    pressure_from_depth,
    salinity_from_conductivity,
    salinity_from_ratio,
    sound_absorption,
    t68_from_t90,
    t90_from_t68,
)

from ._cnv import read_cnv  # noqa: E402  (Sea-Bird .cnv files)
from ._svp import write_svp  # noqa: E402  (sound-velocity profile files)
from ._processing import bin_average, descent_rate, downcast, loop_edit, upcast  # noqa: E402  (a raw cast)

__all__ = [
    "DomainWarning",
    "Property",
    "bin_average",
    "compute",
    "descent_rate",
    "downcast",
    "in_limits",
    "loop_edit",
    "properties",
    "read_cnv",
    "result_text",
    "ufuncs",
    "upcast",
    "write_svp",
] + list(_FUNCTIONS) + _cast.NAMES


def __dir__():
    return sorted(__all__ + ["__version__"])
