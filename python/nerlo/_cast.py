"""The functions of a CTD cast: practical salinity (PSS-78) from conductivity and back, depth and pressure,
and the quantities along a cast (N², geopotential anomaly, mean sound speed).

The element-wise ones are numpy ufuncs (``nerlo.ufuncs.depth`` and so on): arrays of any shape broadcast,
masked arrays, pandas and xarray objects pass through, float64 inputs are rounded to float32 element by
element and the results are float32. The cast quantities work along one axis of pressure levels
(``axis=0`` by default, pressure first, as GSW), the levels in increasing pressure; dask arrays stay lazy,
chunked along the other axes; xarray DataArrays come back as DataArrays with their coordinates (N² at the
midpoints of the levels)."""

import operator as _operator
import textwrap as _textwrap

import numpy as _np

from . import _nerlo
from . import ufuncs as _ufuncs

_UFUNCS = {name: ufunc for name, _inputs, _options, ufunc in _nerlo.cast_functions}
_OPERAND_NAMES = {name: inputs for name, inputs, _options, _ufunc in _nerlo.cast_functions}
for _name, _ufunc in _UFUNCS.items():
    setattr(_ufuncs, _name, _ufunc)
del _name, _ufunc

# The conductivity units by operand number, in any letter case (the readers' column schema: mS/cm, S/m, uS/cm).
_CONDUCTIVITY_UNITS = {word.lower(): number for word, number in _nerlo.conductivity_units.items()}
_CONDUCTIVITY_UNIT_NAMES = {number: word for word, number in reversed(list(_nerlo.conductivity_units.items()))}

_SCALE_NOTE = """temperature_scale : {"ipts68", "its90"}
        The scale of T: "ipts68" (the default, as UNESCO 1983's formulas take it) or "its90" (CTD
        temperatures; T68 = 1.00024 T90, rounded to float32, before the formulas)."""

_PSS78_NOTE = """PSS-78 holds for practical salinities 2 to 42 and temperatures -2 to 35 °C (IPTS-68); it is computed
    for 0 to 42 and -3 to 40 °C, below S 2 by the extension of Hill, Dauphinee and Woods (1986) scaled to meet
    PSS-78 at S 2 (as TEOS-10's SP_from_C). Outside that (a salinity given or found, or the temperature) the
    result is NaN. C(35, 15, 0) = 42.914 mS/cm."""




def _scale(word):
    from . import _scale_number, _DEFAULT_TEMPERATURE_SCALE

    return _np.int_(_scale_number(word if word is not None else _DEFAULT_TEMPERATURE_SCALE))


def _unit(word):
    if isinstance(word, str):
        number = _CONDUCTIVITY_UNITS.get(word.strip().lower())
        if number is not None:
            return _np.int_(number)
    raise ValueError(f"{word!r} is not a conductivity unit; choose mS/cm, S/m or uS/cm")


def _method(keyword, word):
    from . import _method_number

    return _method_number(keyword, word)


_SALINITY = {"long_name": "Practical salinity", "units": "1", "standard_name": "sea_water_practical_salinity"}
_CONDUCTIVITY = {"long_name": "Conductivity", "standard_name": "sea_water_electrical_conductivity"}
_RATIO = {"long_name": "Conductivity ratio", "units": "1"}
_DEPTH = {"long_name": "Depth", "units": "m", "standard_name": "depth"}
_PRESSURE = {"long_name": "Pressure", "units": "dbar", "standard_name": "sea_water_pressure"}
_TEMPERATURE = {"long_name": "Temperature", "units": "degC", "standard_name": "sea_water_temperature"}
# The limits of a cast's inputs: the calculator's, but pressures and depths from the deck and surface scans
# above the sea surface down, as nerlo-calc's tables take them.
_LIMITS = {**_nerlo.field_limits()}
for _letter in ("P", "z"):
    _LIMITS[_letter] = (-_nerlo.above_surface_limit, _LIMITS[_letter][1])
del _letter


def _apply(ufunc, operands, options, out, where, attributes):
    """The ufunc, its inputs checked and Series aligned as the property functions do; a pandas or xarray
    result is named by its quantity and an xarray one described by attributes."""
    from . import _aligned_series, _described, _operand, _pandas_result

    operands = [_operand(name, value) for name, value in zip(_OPERAND_NAMES[ufunc.__name__], operands)]
    extra = {} if out is None else {"out": out}
    if where is not True:
        extra["where"] = where
    result = _pandas_result(ufunc(*_aligned_series(operands), *options, **extra), operands)
    return _described(result, ufunc.__name__, attributes)


def salinity_from_conductivity(C, T, P, *, conductivity_unit="mS/cm", temperature_scale=None, out=None, where=True):
    """Practical salinity (PSS-78, UNESCO 1983) of a conductivity.

    Parameters
    ----------
    C : array_like
        Conductivity, in conductivity_unit.
    T : array_like
        Temperature, °C.
    P : array_like
        Pressure, dbar.
    conductivity_unit : {"mS/cm", "S/m", "uS/cm"}
        1 S/m = 10 mS/cm, 1 uS/cm = 0.001 mS/cm.
    {scale}

    Returns
    -------
    float32 array
        Practical salinity. {pss78}

    >>> print(nerlo.salinity_from_conductivity(42.914, 15, 0))
    35.0
    """
    return _apply(_UFUNCS["salinity_from_conductivity"], (C, T, P),
                  (_unit(conductivity_unit), _scale(temperature_scale)), out, where, _SALINITY)


def conductivity_from_salinity(S, T, P, *, conductivity_unit="mS/cm", temperature_scale=None, out=None, where=True):
    """The conductivity of a practical salinity (PSS-78 inverted by Newton's method, as UNESCO 1983).

    Parameters
    ----------
    S : array_like
        Practical salinity.
    T : array_like
        Temperature, °C.
    P : array_like
        Pressure, dbar.
    conductivity_unit : {"mS/cm", "S/m", "uS/cm"}
        The unit of the result.
    {scale}

    Returns
    -------
    float32 array
        Conductivity. {pss78}

    >>> print(nerlo.conductivity_from_salinity(35, 15, 0))
    42.914
    """
    unit = _unit(conductivity_unit)
    return _apply(_UFUNCS["conductivity_from_salinity"], (S, T, P), (unit, _scale(temperature_scale)), out, where,
                  {**_CONDUCTIVITY, "units": _CONDUCTIVITY_UNIT_NAMES[int(unit)]})


def salinity_from_ratio(R, T, P, *, temperature_scale=None, out=None, where=True):
    """Practical salinity (PSS-78) of the conductivity ratio R = C(S, T, P) / C(35, 15, 0).

    Parameters
    ----------
    R : array_like
        Conductivity ratio.
    T : array_like
        Temperature, °C.
    P : array_like
        Pressure, dbar.
    {scale}

    Returns
    -------
    float32 array
        Practical salinity. {pss78}

    >>> print(nerlo.salinity_from_ratio(1.2, 20, 2000))
    37.24563
    """
    return _apply(_UFUNCS["salinity_from_ratio"], (R, T, P), (_scale(temperature_scale),), out, where, _SALINITY)


def conductivity_ratio(S, T, P, *, temperature_scale=None, out=None, where=True):
    """The conductivity ratio R = C(S, T, P) / C(35, 15, 0) of a practical salinity.

    Parameters
    ----------
    S : array_like
        Practical salinity.
    T : array_like
        Temperature, °C.
    P : array_like
        Pressure, dbar.
    {scale}

    Returns
    -------
    float32 array
        Conductivity ratio. {pss78}

    >>> print(nerlo.conductivity_ratio(35, 15, 0))
    1.0
    """
    return _apply(_UFUNCS["conductivity_ratio"], (S, T, P), (_scale(temperature_scale),), out, where, _RATIO)


def depth(P, latitude, *, out=None, where=True):
    """Depth, m (positive down), of a pressure at a latitude (Saunders and Fofonoff 1976, UNESCO 1983).
    gsw's ``z_from_p`` is its negative (height, up) on TEOS-10's own formula.

    Parameters
    ----------
    P : array_like
        Pressure, dbar, {pressure} (from the deck and surface scans above the sea surface down, whose
        depths are negative, as nerlo-calc's tables take them); NaN outside.
    latitude : array_like
        Degrees north; NaN beyond ±90.

    >>> print(nerlo.depth(10000, 30))
    9712.653
    """
    return _apply(_UFUNCS["depth"], (P, latitude), (), out, where, _DEPTH)


def pressure_from_depth(z, latitude, *, out=None, where=True):
    """Pressure, dbar, at a depth: the inverse of :func:`depth` (its depth is z within a float ulp), not
    Saunders' 1981 approximation. gsw's ``p_from_z`` takes the height, ``-z``.

    Parameters
    ----------
    z : array_like
        Depth, m, positive down, {depth} (negative above the sea surface); NaN outside, and where the
        pressure there lies beyond {pressure} dbar (as nerlo-calc's tables refuse them).
    latitude : array_like
        Degrees north; NaN beyond ±90.

    >>> print(nerlo.pressure_from_depth(9712.653, 30))
    10000.0
    """
    return _apply(_UFUNCS["pressure_from_depth"], (z, latitude), (), out, where, _PRESSURE)


def t68_from_t90(T90, *, out=None, where=True):
    """The IPTS-68 temperature, °C, of an ITS-90 one: T68 = 1.00024 T90 (the float nearest 1.00024, the
    product rounded to float32), the conversion temperature_scale="its90" makes. Any value is converted
    (a change of scale has no limits).

    >>> print(nerlo.t68_from_t90(0.5))
    0.50012
    """
    return _apply(_UFUNCS["t68_from_t90"], (T90,), (), out, where, {**_TEMPERATURE, "temperature_scale": "IPTS-68"})


def t90_from_t68(T68, *, out=None, where=True):
    """The ITS-90 temperature, °C, of an IPTS-68 one: T90 = T68 / 1.00024, rounded to float32, as the
    functions that give a temperature do with temperature_scale="its90" (gsw's ``t90_from_t68``, in
    double precision there).

    >>> print(nerlo.t90_from_t68(nerlo.t68_from_t90(20)))
    20.0
    """
    return _apply(_UFUNCS["t90_from_t68"], (T68,), (), out, where, {**_TEMPERATURE, "temperature_scale": "ITS-90"})


_ABSORPTION_METHODS = {"francois-garrison": 1, "fisher-simmons": 2, "ainslie-mccolm": 3}
_ABSORPTION = {"long_name": "Sound absorption", "units": "dB km-1"}


def sound_absorption(S, T, P, frequency, latitude, ph=8.0, method="francois-garrison", *, temperature_scale=None,
                     out=None, where=True):
    """Sound absorption in sea water, dB/km: the relaxations of boric acid and magnesium sulphate and the
    viscous absorption of pure water, at the depth of P at the latitude (as :func:`depth`).

    Parameters
    ----------
    S, T, P : array_like
        Practical salinity, temperature (°C), pressure (dbar).
    frequency : array_like
        kHz, {frequency}.
    latitude : array_like
        Degrees north, for the depth.
    ph : array_like
        pH of the sea water, {ph}.
    method : {{"francois-garrison", "fisher-simmons", "ainslie-mccolm"}}
        Francois and Garrison, J. Acoust. Soc. Am. 72, 896 and 1879 (1982), the default; Fisher and
        Simmons, J. Acoust. Soc. Am. 62, 558 (1977), for S 35 and pH 8 whatever S and ph are; Ainslie and
        McColm, J. Acoust. Soc. Am. 103, 1671 (1998), within 10 % of Francois and Garrison.
    {scale}

    Returns
    -------
    float32 array
        dB/km; NaN where an input is outside its limits.

    >>> print(nerlo.sound_absorption(35, 10, 0, 100, 45))
    33.630318
    """
    number = _ABSORPTION_METHODS.get(method.strip().lower() if isinstance(method, str) else None)
    if number is None:
        raise ValueError(f"{method!r} is not an absorption method; choose one of {', '.join(_ABSORPTION_METHODS)}")
    return _apply(_UFUNCS["sound_absorption"], (S, T, P, frequency, latitude, ph),
                  (_np.int_(number), _scale(temperature_scale)), out, where, _ABSORPTION)


sound_absorption.__doc__ = sound_absorption.__doc__.replace("{{", "{").replace("}}", "}").replace(
    "{frequency}", "{0:g} to {1:g}".format(*_LIMITS["f"])).replace("{ph}", "{0:g} to {1:g}".format(*_LIMITS["pH"]))

for _function in (salinity_from_conductivity, conductivity_from_salinity, salinity_from_ratio, conductivity_ratio,
                  sound_absorption):
    _function.__doc__ = _function.__doc__.replace("{scale}", _SCALE_NOTE).replace("{pss78}", _PSS78_NOTE)
for _function in (depth, pressure_from_depth):
    _function.__doc__ = _function.__doc__.replace("{pressure}", "{0:g} to {1:g}".format(*_LIMITS["P"])).replace(
        "{depth}", "{0:g} to {1:g}".format(*_LIMITS["z"]))
del _function


def _is_dask(value):
    return type(value).__module__.split(".")[0] == "dask"


def _axis_number(axis, ndim):
    if not -ndim <= axis < ndim:
        raise getattr(_np, "exceptions", _np).AxisError(axis, ndim)
    return axis % ndim


class _Quantity:
    """A quantity along the levels of casts: compute(stacks, excluded) over (profiles, levels) float32
    stacks of its inputs and None or a bool stack of the levels left out, giving one (profiles, m) array
    per result, m the levels or (between) one fewer; results names and describes each [(name, attrs)]."""

    def __init__(self, compute, results, between=False):
        self.compute = compute
        self.results = results
        self.between = between

    def levels_out(self, n):
        return max(n - 1, 0) if self.between else n

    def wrap(self, outputs):
        return outputs if len(outputs) > 1 else outputs[0]


def _along_axis(quantity, arrays, axis):
    """The quantity over numpy or dask arrays broadcast together, the levels on axis. A masked element
    leaves its level out, and the results are masked arrays, masked where they hold no value."""
    if any(_is_dask(array) for array in arrays):
        import dask.array as da

        arrays = da.broadcast_arrays(*(da.asarray(array) for array in arrays))
        if arrays[0].ndim == 0:
            raise ValueError("a cast needs at least one axis of levels")
        axis = _axis_number(axis, arrays[0].ndim)
        arrays = [da.moveaxis(array, axis, -1) for array in arrays]
        arrays = [array.rechunk({array.ndim - 1: -1}) for array in arrays]
        outputs = len(quantity.results)

        def block(*blocks):
            return _along_axis(quantity, blocks, -1)

        results = da.apply_gufunc(
            block, ",".join(["(n)"] * len(arrays)) + "->" + ",".join(["(m)"] * outputs), *arrays,
            output_dtypes=[_np.float32] * outputs, output_sizes={"m": quantity.levels_out(arrays[0].shape[-1])},
            allow_rechunk=False, vectorize=False,
        )
        results = results if isinstance(results, tuple) else (results,)
        return quantity.wrap(tuple(da.moveaxis(result, -1, axis) for result in results))
    masked = any(isinstance(array, _np.ma.MaskedArray) for array in arrays)
    with _np.errstate(over="ignore", invalid="ignore"):
        data = _np.broadcast_arrays(*(_np.asarray(_np.ma.getdata(array), dtype=_np.float32) for array in arrays))
    if data[0].ndim == 0:
        raise ValueError("a cast needs at least one axis of levels")
    axis = _axis_number(axis, data[0].ndim)
    shape = _np.moveaxis(data[0], axis, -1).shape
    profiles = int(_np.prod(shape[:-1]))

    def stack(array):
        return _np.ascontiguousarray(_np.moveaxis(array, axis, -1).reshape(profiles, shape[-1]))

    excluded = None
    if masked:
        excluded = _np.zeros(data[0].shape, dtype=bool)
        for array in arrays:
            excluded |= _np.ma.getmaskarray(array)
        excluded = stack(excluded)
    results = quantity.compute([stack(array) for array in data], excluded)
    shaped = []
    for result in results:
        result = _np.moveaxis(result.reshape(shape[:-1] + (result.shape[-1],)), -1, axis)
        shaped.append(_np.ma.MaskedArray(result, mask=_np.isnan(result)) if masked else result)
    return quantity.wrap(tuple(shaped))


def _midpoints(variable, dim):
    """A coordinate between neighbouring levels: the mean of each two (float64)."""
    return (variable.isel({dim: slice(None, -1)}).astype(_np.float64)
            + variable.isel({dim: slice(1, None)}).astype(_np.float64)) / 2


def _along_data_arrays(quantity, arrays, axis):
    """_along_axis with xarray DataArrays among the arrays: they are broadcast (and aligned) together,
    axis may name their dimension, and each result comes back as a DataArray over their dimensions and
    coordinates. A result one level shorter (N²) sits between the levels: a numeric coordinate along them
    is taken at the midpoints, another dropped."""
    from . import _is_data_array
    import xarray as xr

    broadcast = iter(xr.broadcast(*(array for array in arrays if _is_data_array(array))))
    arrays = [next(broadcast) if _is_data_array(array) else array for array in arrays]
    template = next(array for array in arrays if _is_data_array(array))
    if template.ndim == 0:
        raise ValueError("a cast needs at least one axis of levels")
    axis = template.get_axis_num(axis) if isinstance(axis, str) else _axis_number(axis, template.ndim)
    dim = template.dims[axis]
    outputs = _along_axis(quantity, [array.data if _is_data_array(array) else array for array in arrays], axis)
    outputs = outputs if isinstance(outputs, tuple) else (outputs,)
    if outputs[0].ndim != template.ndim:  # a plain array added dimensions the DataArrays do not name
        return quantity.wrap(outputs)
    coords = {}
    for name, coordinate in template.coords.items():
        if not quantity.between or dim not in coordinate.dims:
            coords[name] = coordinate.variable
        elif _np.issubdtype(coordinate.dtype, _np.number):
            coords[name] = _midpoints(coordinate.variable, dim)
    return quantity.wrap(tuple(xr.DataArray(output, dims=template.dims, coords=coords, name=name, attrs=dict(attrs))
                               for output, (name, attrs) in zip(outputs, quantity.results)))


def _between(index):
    """The labels of the pairs of neighbouring levels: a numeric index at its midpoints, another as the
    positions of the pairs."""
    import pandas as pd

    if index.dtype.kind in "iuf" and len(index) > 0:
        values = index.to_numpy(dtype=_np.float64)
        return pd.Index((values[:-1] + values[1:]) / 2, name=index.name)
    return pd.RangeIndex(max(len(index) - 1, 0), name=index.name)


def _pandas_values(value, nullable):
    """The values of a Series or DataFrame as float (pd.NA as NaN); nullable[0] set where it has pd.NA."""
    from . import _is_data_frame

    dtypes = value.dtypes if _is_data_frame(value) else [value.dtype]
    if any(hasattr(dtype, "na_value") for dtype in dtypes):
        nullable[0] = True
        return value.to_numpy(dtype=_np.float64, na_value=_np.nan)
    return value.to_numpy()


def _along_pandas(quantity, arrays, axis):
    """_along_axis with pandas among the arrays. Series are aligned on their indexes and the results are
    Series over that index; DataFrames (the levels along axis, 0: the rows) are aligned on both axes and
    the results are DataFrames, a Series among them taken along the levels. A result between the levels
    (N²) has a numeric index at the midpoints. pandas' nullable arrays give nullable float32, <NA> where
    a result has no value."""
    import pandas as pd
    from . import _is_data_frame, _is_series

    if isinstance(axis, str):
        raise TypeError(f"axis must be an integer for pandas objects, not {axis!r}")
    frames = [array for array in arrays if _is_data_frame(array)]
    series = [array for array in arrays if _is_series(array)]
    nullable = [False]
    if frames:
        axis = _axis_number(axis, 2)
        frame = frames[0]
        for other in frames[1:]:
            frame, _ = frame.align(other, join="outer")
        levels, across = (frame.index, frame.columns) if axis == 0 else (frame.columns, frame.index)
        for other in series:
            levels = levels.union(other.index) if not other.index.equals(levels) else levels
        index, columns = (levels, across) if axis == 0 else (across, levels)
        values = []
        for array in arrays:
            if _is_data_frame(array):
                array = _pandas_values(array.reindex(index=index, columns=columns), nullable)
            elif _is_series(array):
                array = _pandas_values(array.reindex(levels), nullable)
                array = array[:, None] if axis == 0 else array[None, :]
            values.append(array)
        outputs = _along_axis(quantity, values, axis)
        outputs = outputs if isinstance(outputs, tuple) else (outputs,)
        if quantity.between:
            index, columns = (_between(index), columns) if axis == 0 else (index, _between(columns))
        results = []
        for output, (name, _attrs) in zip(outputs, quantity.results):
            result = pd.DataFrame(output, index=index, columns=columns)
            results.append(result.astype("Float32").mask(result.isna()) if nullable[0] else result)
        return quantity.wrap(tuple(results))
    index = series[0].index
    for other in series[1:]:
        if not other.index.equals(index):
            index = index.union(other.index)
    values = [_pandas_values(array.reindex(index), nullable) if _is_series(array) else array for array in arrays]
    outputs = _along_axis(quantity, values, axis)
    outputs = outputs if isinstance(outputs, tuple) else (outputs,)
    if outputs[0].ndim != 1:  # a plain array added dimensions the Series do not have
        return quantity.wrap(outputs)
    index = _between(index) if quantity.between else index
    results = []
    for output, (name, _attrs) in zip(outputs, quantity.results):
        data = pd.arrays.FloatingArray(output, _np.isnan(output)) if nullable[0] else output
        results.append(pd.Series(data, index=index, name=name))
    return quantity.wrap(tuple(results))


_CAST_INPUT_NAMES = ("S", "T", "P", "latitude")


def _along_levels(quantity, arrays, axis):
    """The quantity of casts over any container of the inputs (S, T, P and the latitude, in that order),
    each checked as the element-wise functions check theirs."""
    from . import _is_data_array, _is_data_frame, _is_series, _operand

    arrays = [_operand(name, array) for name, array in zip(_CAST_INPUT_NAMES, arrays)]
    if not isinstance(axis, str):
        try:
            axis = _operator.index(axis)
        except TypeError:
            raise TypeError(f"axis must be an integer, or a dimension's name for xarray, not {axis!r}") from None
    if any(_is_data_array(array) for array in arrays):
        return _along_data_arrays(quantity, arrays, axis)
    if any(_is_series(array) or _is_data_frame(array) for array in arrays):
        return _along_pandas(quantity, arrays, axis)
    if isinstance(axis, str):
        raise TypeError(f"axis may name a dimension only of xarray DataArrays, not of arrays ({axis!r})")
    return _along_axis(quantity, arrays, axis)


_LEVELS_NOTE = (
    "Levels are taken as nerlo-calc's tables take a cast's rows: a level with an input that is NaN (a bad "
    "flag), masked, pandas' NA or outside the limits (S {S}, T {T} °C as given, P {P} dbar{lat}), and a "
    "level whose pressure does not exceed that of the last level taken above it, are left out of the "
    "profile: their results are NaN (masked for masked inputs, <NA> for pandas' nullable ones) and the "
    "levels below are computed from the others, as if the level were not there."
)

# gsw's Nsquared without a latitude takes 9.7963 m s⁻²; the formula here needs depths too, so a latitude.
_DEFAULT_LATITUDE = 45.0


def n2(S, T, P, latitude=None, axis=0, *, lapse_rate=None, temperature_scale=None):
    """The Brunt–Väisälä frequency squared, s⁻², between neighbouring levels of casts (gsw's Nsquared).

    Both levels are brought adiabatically to their mean pressure (the potential temperature by
    lapse_rate) and their potential densities differenced there, in double precision; gravity is UNESCO
    1983's of the latitude at each level's depth, as python-seawater's bfrq.

    Parameters
    ----------
    S, T, P : array_like
        Practical salinity, temperature (°C), pressure (dbar), broadcast together; the levels along axis
        in increasing pressure.
    latitude : array_like, optional
        Degrees north, broadcast with them (one per cast, or per level). Without it, 45°: gravity
        {gravity} m s⁻² at the surface (UNESCO 1983's formula), the depths of that latitude; N² is then
        within 0.6 % of that at any latitude.
    axis : int or str
        The axis of the levels (0, pressure first, by default), or its dimension's name for xarray.
    lapse_rate : {"bryden", "eos80"}
        The adiabatic gradient of the potential temperature (the calculator's default, "eos80").
    {scale}

    Returns
    -------
    (N², mid pressures) : float32 arrays
        One level fewer than the casts along axis: element i belongs between level i + 1 and the level
        taken above it (level i, unless that was left out: then the N² spans the gap, and its mid
        pressure says so), NaN where level i + 1 is left out. DataArrays for DataArrays (named n2 and
        pressure, a numeric coordinate along the levels at its midpoints), Series or DataFrames for pandas
        (a numeric index at its midpoints).

    Notes
    -----
    {levels}
    """
    method = _np.int_(_method("lapse_rate", lapse_rate))
    scale = _scale(temperature_scale)
    quantity = _Quantity(
        lambda stacks, excluded: _nerlo.cast_n2(*stacks, excluded, method, scale),
        [("n2", {"long_name": "Brunt-Vaisala frequency squared", "units": "s-2",
                 "standard_name": "square_of_brunt_vaisala_frequency_in_sea_water"}),
         ("pressure", {"long_name": "Mean pressure of the neighbouring levels", "units": "dbar",
                       "standard_name": "sea_water_pressure"})],
        between=True)
    return _along_levels(quantity, [S, T, P, _DEFAULT_LATITUDE if latitude is None else latitude], axis)


def geopotential_anomaly(S, T, P, axis=0, reference_pressure=None, *, temperature_scale=None):
    """The geopotential anomaly, m² s⁻² (J/kg), at every level of casts: the specific volume anomaly
    (against S = 35, T = 0 °C) integrated over pressure from the sea surface by the trapezoidal rule, the
    first level's taken as constant above it (python-seawater's gpan); with reference_pressure, integrated
    from that pressure instead (the dynamic height relative to it; gsw's geo_strf_dyn_height is its
    negative). NaN at every level of a cast whose last level is above the reference pressure.

    Parameters
    ----------
    S, T, P : array_like
        Practical salinity, temperature (°C), pressure (dbar); the levels along axis in increasing
        pressure.
    axis : int or str
        The axis of the levels, or its dimension's name for xarray.
    reference_pressure : float, optional
        dbar.
    {scale}

    Returns
    -------
    float32 array
        The shape of the casts (a DataArray, Series or DataFrame for such inputs, named
        geopotential_anomaly).

    Notes
    -----
    {levels}
    """
    scale = _scale(temperature_scale)
    reference = None if reference_pressure is None else float(reference_pressure)
    quantity = _Quantity(
        lambda stacks, excluded: (_nerlo.cast_geopotential_anomaly(*stacks, excluded, reference, scale),),
        [("geopotential_anomaly", {"long_name": "Geopotential anomaly", "units": "m2 s-2"})])
    return _along_levels(quantity, [S, T, P], axis)


def mean_sound_speed(S, T, P, latitude, axis=0, *, sound_speed=None, temperature_scale=None):
    """The mean sound speed, m/s, from the first level of casts to every level: the depth between them
    over the travel time (the trapezoidal rule over 1/c in depth), the hydrographers' average sound
    velocity; at the first level its own sound speed.

    Parameters
    ----------
    S, T, P : array_like
        Practical salinity, temperature (°C), pressure (dbar); the levels along axis in increasing
        pressure.
    latitude : array_like
        Degrees north, for the depths.
    axis : int or str
        The axis of the levels, or its dimension's name for xarray.
    sound_speed : {"wilson", "eos80", "chen-millero", "chen-millero-li", "del-grosso"}
        The sound speed formula (the calculator's default, "eos80").
    {scale}

    Returns
    -------
    float32 array
        The shape of the casts (a DataArray, Series or DataFrame for such inputs, named
        mean_sound_speed); from the first level taken.

    Notes
    -----
    {levels}
    """
    method = _np.int_(_method("sound_speed", sound_speed))
    scale = _scale(temperature_scale)
    quantity = _Quantity(
        lambda stacks, excluded: (_nerlo.cast_mean_sound_speed(*stacks, excluded, method, scale),),
        [("mean_sound_speed", {"long_name": "Mean sound speed from the first level", "units": "m s-1"})])
    return _along_levels(quantity, [S, T, P, latitude], axis)


def _gravity_at_surface(latitude):
    """UNESCO 1983's gravity at the sea surface, m s⁻², for the docstring."""
    sine_squared = _np.sin(_np.radians(latitude)) ** 2
    return 9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * sine_squared) * sine_squared)


def _limits_text(letter):
    return "{0:g} to {1:g}".format(*_LIMITS[letter])


for _function, _latitude in ((n2, True), (geopotential_anomaly, False), (mean_sound_speed, True)):
    _levels = _LEVELS_NOTE.format(S=_limits_text("S"), T=_limits_text("T"), P=_limits_text("P"),
                                  lat=", latitude " + _limits_text("lat") if _latitude else "")
    _levels = _textwrap.fill(_levels, width=100, initial_indent="    ", subsequent_indent="    ").strip()
    _function.__doc__ = _function.__doc__.replace("{scale}", _SCALE_NOTE).replace("{levels}", _levels).replace(
        "{gravity}", f"{_gravity_at_surface(_DEFAULT_LATITUDE):.4f}")
del _function, _latitude, _levels

NAMES = [
    "salinity_from_conductivity",
    "conductivity_from_salinity",
    "salinity_from_ratio",
    "conductivity_ratio",
    "depth",
    "pressure_from_depth",
    "t68_from_t90",
    "t90_from_t68",
    "n2",
    "geopotential_anomaly",
    "mean_sound_speed",
    "sound_absorption",
]
