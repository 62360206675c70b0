"""The functions of a CTD cast: practical salinity (PSS-78) from conductivity and back, depth and pressure,
and the quantities along a cast (N², geopotential anomaly, mean sound speed).

The element-wise ones are numpy ufuncs (``nerlo.ufuncs.depth`` and so on): arrays of any shape broadcast,
masked arrays, pandas and xarray objects pass through, float64 inputs are rounded to float32 element by
element and the results are float32. The cast quantities work along one axis of pressure levels
(``axis=0`` by default, pressure first, as GSW), the levels in increasing pressure; dask arrays stay lazy,
chunked along the other axes; xarray DataArrays come back as DataArrays with their coordinates (N² at the
midpoints of the levels)."""

import numpy as _np

from . import _nerlo
from . import ufuncs as _ufuncs

_UFUNCS = {name: ufunc for name, _inputs, _options, ufunc in _nerlo.cast_functions}
for _name, _ufunc in _UFUNCS.items():
    setattr(_ufuncs, _name, _ufunc)
del _name, _ufunc

_CONDUCTIVITY_UNITS = {"ms/cm": 0, "s/m": 1}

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
        number = _CONDUCTIVITY_UNITS.get(word.strip().lower().replace("µ", "u"))
        if number is not None:
            return _np.int_(number)
    raise ValueError(f"{word!r} is not a conductivity unit; choose mS/cm or S/m")


def _method(keyword, word):
    from . import _method_number

    return _method_number(keyword, word)


_SALINITY = {"long_name": "Practical salinity", "units": "1", "standard_name": "sea_water_practical_salinity"}
_CONDUCTIVITY = {"long_name": "Conductivity", "standard_name": "sea_water_electrical_conductivity"}
_RATIO = {"long_name": "Conductivity ratio", "units": "1"}
_DEPTH = {"long_name": "Depth", "units": "m", "standard_name": "depth"}
_PRESSURE = {"long_name": "Pressure", "units": "dbar", "standard_name": "sea_water_pressure"}


def _apply(ufunc, operands, options, out, where, attributes):
    """The ufunc; an xarray result describes itself by attributes, not by those of its first input."""
    from . import _is_data_array

    extra = {} if out is None else {"out": out}
    if where is not True:
        extra["where"] = where
    result = ufunc(*operands, *options, **extra)
    if _is_data_array(result):
        result.attrs.clear()
        result.attrs.update(attributes)
    return result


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
    conductivity_unit : {"mS/cm", "S/m"}
        1 S/m = 10 mS/cm.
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
    conductivity_unit : {"mS/cm", "S/m"}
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
                  {**_CONDUCTIVITY, "units": ["mS/cm", "S/m"][unit]})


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

    Parameters
    ----------
    P : array_like
        Pressure, dbar.
    latitude : array_like
        Degrees north; NaN beyond ±90.

    >>> print(nerlo.depth(10000, 30))
    9712.653
    """
    return _apply(_UFUNCS["depth"], (P, latitude), (), out, where, _DEPTH)


def pressure_from_depth(z, latitude, *, out=None, where=True):
    """Pressure, dbar, at a depth: the inverse of :func:`depth` (its depth is z within a float ulp), not
    Saunders' 1981 approximation.

    Parameters
    ----------
    z : array_like
        Depth, m, positive down.
    latitude : array_like
        Degrees north; NaN beyond ±90.

    >>> print(nerlo.pressure_from_depth(9712.653, 30))
    10000.0
    """
    return _apply(_UFUNCS["pressure_from_depth"], (z, latitude), (), out, where, _PRESSURE)


for _function in (salinity_from_conductivity, conductivity_from_salinity, salinity_from_ratio, conductivity_ratio):
    _function.__doc__ = _function.__doc__.replace("{scale}", _SCALE_NOTE).replace("{pss78}", _PSS78_NOTE)
del _function


def _is_dask(value):
    return type(value).__module__.split(".")[0] == "dask"


def _along_axis(compute, arrays, axis, levels_out):
    """compute(*stacks) over (profiles, levels) float32 stacks of the arrays broadcast, the levels on
    axis; levels_out(n) is the number of levels of each result."""
    if any(_is_dask(array) for array in arrays):
        import dask.array as da

        arrays = da.broadcast_arrays(*(da.asarray(array) for array in arrays))
        arrays = [da.moveaxis(array, axis, -1) for array in arrays]
        arrays = [array.rechunk({array.ndim - 1: -1}) for array in arrays]
        n = arrays[0].shape[-1]

        def block(*blocks):
            return _along_axis(compute, blocks, -1, levels_out)

        outputs = da.apply_gufunc(
            block, ",".join(["(n)"] * len(arrays)) + "->" + ",".join(["(m)"] * compute.outputs), *arrays,
            output_dtypes=[_np.float32] * compute.outputs, output_sizes={"m": levels_out(n)},
            allow_rechunk=False, vectorize=False,
        )
        outputs = outputs if isinstance(outputs, tuple) else (outputs,)
        moved = tuple(da.moveaxis(output, -1, axis) for output in outputs)
        return moved if compute.outputs > 1 else moved[0]
    with _np.errstate(over="ignore", invalid="ignore"):
        arrays = _np.broadcast_arrays(*(_np.asarray(array, dtype=_np.float32) for array in arrays))
    if arrays[0].ndim == 0:
        raise ValueError("a cast needs at least one axis of levels")
    moved = [_np.moveaxis(array, axis, -1) for array in arrays]
    shape = moved[0].shape
    stacks = [_np.ascontiguousarray(array.reshape(-1, shape[-1])) for array in moved]
    results = compute(*stacks)
    results = results if isinstance(results, tuple) else (results,)
    shaped = tuple(_np.moveaxis(result.reshape(shape[:-1] + (result.shape[-1],)), -1, axis) for result in results)
    return shaped if len(shaped) > 1 else shaped[0]


def _midpoints(variable, dim):
    """A coordinate between neighbouring levels: the mean of each two (float64)."""
    return (variable.isel({dim: slice(None, -1)}).astype(_np.float64)
            + variable.isel({dim: slice(1, None)}).astype(_np.float64)) / 2


def _along_levels(compute, arrays, axis, levels_out, results):
    """_along_axis, with xarray DataArrays among the arrays: they are broadcast (and aligned) together,
    axis may name their dimension, and each result comes back as a DataArray over their dimensions and
    coordinates, named and described by results [(name, attrs)]. A result one level shorter (N²) sits
    between the levels: a numeric coordinate along them is taken at the midpoints, another dropped."""
    from . import _is_data_array

    if not any(_is_data_array(array) for array in arrays):
        return _along_axis(compute, arrays, axis, levels_out)
    import xarray as xr

    broadcast = iter(xr.broadcast(*(array for array in arrays if _is_data_array(array))))
    arrays = [next(broadcast) if _is_data_array(array) else array for array in arrays]
    template = next(array for array in arrays if _is_data_array(array))
    if isinstance(axis, str):
        axis = template.get_axis_num(axis)
    dim = template.dims[axis]
    outputs = _along_axis(compute, [array.data if _is_data_array(array) else array for array in arrays], axis,
                          levels_out)
    outputs = outputs if isinstance(outputs, tuple) else (outputs,)
    if outputs[0].ndim != template.ndim:  # a plain array added dimensions the DataArrays do not name
        return outputs if len(outputs) > 1 else outputs[0]
    coords = {}
    between = outputs[0].shape[axis] != template.shape[axis]
    for name, coordinate in template.coords.items():
        if not between or dim not in coordinate.dims:
            coords[name] = coordinate.variable
        elif _np.issubdtype(coordinate.dtype, _np.number):
            coords[name] = _midpoints(coordinate.variable, dim)
    wrapped = tuple(xr.DataArray(output, dims=template.dims, coords=coords, name=name, attrs=dict(attrs))
                    for output, (name, attrs) in zip(outputs, results))
    return wrapped if len(wrapped) > 1 else wrapped[0]


class _Compute:
    def __init__(self, function, outputs):
        self.function = function
        self.outputs = outputs

    def __call__(self, *stacks):
        return self.function(*stacks)


def n2(S, T, P, latitude, axis=0, *, lapse_rate=None, temperature_scale=None):
    """The Brunt–Väisälä frequency squared, s⁻², between neighbouring levels of casts.

    Both levels are brought adiabatically to their mean pressure (the potential temperature by
    lapse_rate) and their potential densities differenced there, in double precision; gravity is UNESCO
    1983's of the latitude at each level's depth, as python-seawater's bfrq.

    Parameters
    ----------
    S, T, P : array_like
        Practical salinity, temperature (°C), pressure (dbar), broadcast together; the levels along axis
        in increasing pressure.
    latitude : array_like
        Degrees north, broadcast with them (one per cast, or per level).
    axis : int or str
        The axis of the levels (0, pressure first, by default), or its dimension's name for xarray.
    lapse_rate : {"bryden", "eos80"}
        The adiabatic gradient of the potential temperature (the calculator's default, "eos80").
    {scale}

    Returns
    -------
    (N², mid pressures) : float32 arrays
        One level fewer than the casts along axis. Where a pressure does not exceed the one above it,
        N² is NaN.
    """
    method = _np.int_(_method("lapse_rate", lapse_rate))
    scale = _scale(temperature_scale)
    compute = _Compute(lambda s, t, p, lat: _nerlo.cast_n2(s, t, p, lat, method, scale), 2)
    return _along_levels(compute, [S, T, P, latitude], axis, lambda n: max(n - 1, 0), [
        ("n2", {"long_name": "Brunt-Vaisala frequency squared", "units": "s-2",
                "standard_name": "square_of_brunt_vaisala_frequency_in_sea_water"}),
        ("pressure", {"long_name": "Mean pressure of the neighbouring levels", "units": "dbar",
                      "standard_name": "sea_water_pressure"}),
    ])


def geopotential_anomaly(S, T, P, axis=0, reference_pressure=None, *, temperature_scale=None):
    """The geopotential anomaly, m² s⁻² (J/kg), at every level of casts: the specific volume anomaly
    (against S = 35, T = 0 °C) integrated over pressure from the sea surface by the trapezoidal rule, the
    first level's taken as constant above it (python-seawater's gpan); with reference_pressure, integrated
    from that pressure instead (the dynamic height relative to it; GSW's geo_strf_dyn_height is its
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
    """
    scale = _scale(temperature_scale)
    reference = None if reference_pressure is None else float(reference_pressure)
    compute = _Compute(lambda s, t, p: _nerlo.cast_geopotential_anomaly(s, t, p, reference, scale), 1)
    return _along_levels(compute, [S, T, P], axis, lambda n: n, [
        ("geopotential_anomaly", {"long_name": "Geopotential anomaly", "units": "m2 s-2"})])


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
    sound_speed : {"wilson", "eos80", "chen-millero", "chen-millero-li"}
        The sound speed formula (the calculator's default, "eos80").
    {scale}
    """
    method = _np.int_(_method("sound_speed", sound_speed))
    scale = _scale(temperature_scale)
    compute = _Compute(lambda s, t, p, lat: _nerlo.cast_mean_sound_speed(s, t, p, lat, method, scale), 1)
    return _along_levels(compute, [S, T, P, latitude], axis, lambda n: n, [
        ("mean_sound_speed", {"long_name": "Mean sound speed from the first level", "units": "m s-1"})])


for _function in (n2, geopotential_anomaly, mean_sound_speed):
    _function.__doc__ = _function.__doc__.replace("{scale}", _SCALE_NOTE)
del _function

NAMES = [
    "salinity_from_conductivity",
    "conductivity_from_salinity",
    "salinity_from_ratio",
    "conductivity_ratio",
    "depth",
    "pressure_from_depth",
    "n2",
    "geopotential_anomaly",
    "mean_sound_speed",
]
