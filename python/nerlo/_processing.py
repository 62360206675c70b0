"""From a raw cast to a profile: the downcast and the upcast, the soak, loop editing, the descent rate and
bin averages, over one cast's scans as read_cnv gives them (an xarray Dataset along "scan", or a pandas
DataFrame). The same code as nerlo-calc table's --downcast, --upcast, --loop-edit, --bin and
descent-rate; the order is theirs: the file's flags and the loop edit, the segment, the bins, then the
derived quantities from the bins' means."""

import numpy as _np

from . import _nerlo

_PRESSURE_NAMES = ("prDM", "prdM", "prSM", "P", "pressure")
_TIME_NAMES = ("timeS", "time")
_BAD = "bad_scan"


def _is_frame(table):
    return hasattr(table, "columns") and hasattr(table, "iloc")


def _names(table):
    if _is_frame(table):
        return list(table.columns)
    return [name for name, variable in table.data_vars.items() if variable.dims == ("scan",)]


def _find(table, names):
    found = {str(name).lower(): name for name in _names(table)}
    return next((found[name.lower()] for name in names if name.lower() in found), None)


def _values(table, name):
    """A column as float64 numbers (a dask one computed)."""
    column = table[name]
    data = column.to_numpy() if _is_frame(table) else _np.asarray(column.values)
    return _np.ascontiguousarray(data, dtype=_np.float64)


def _pressure_name(table):
    if not _is_frame(table):
        for name in _names(table):
            if table[name].attrs.get("standard_name") == "sea_water_pressure":
                return name
    name = _find(table, _PRESSURE_NAMES)
    if name is None:
        raise ValueError("the cast has no pressure variable (prDM, prdM, prSM, P or pressure)")
    return name


def _times(table, what):
    name = _find(table, _TIME_NAMES)
    if name is not None:
        return _values(table, name)
    interval = table.attrs.get("scan_interval")
    if interval is None:
        raise ValueError(f"{what} needs the scans' times: a timeS or time variable (seconds), or the "
                         "scan_interval attribute of a .cnv file's '# interval = seconds:' line")
    return _np.arange(len(table), dtype=_np.float64) * float(interval) if _is_frame(table) else (
        _np.arange(table.sizes["scan"], dtype=_np.float64) * float(interval))


def _flagged(table, loop_edited=False):
    """The scans the file flags, and those the loop edit left out. A .cnv file's flag (read_cnv's, with its
    bad_flag attribute) flags a scan where it holds the bad flag, NaN here, as Sea-Bird's Loop Edit marks it:
    its other values are the file's own codes. Another table's flag flags a scan where it is not 0."""
    pressure = _values(table, _pressure_name(table))
    flags = _np.zeros(pressure.shape, dtype=bool)
    name = _find(table, ("flag",))
    if name is not None:
        flag = _values(table, name)
        flags |= _np.isnan(flag) if "bad_flag" in table.attrs else (flag != 0) | _np.isnan(flag)
    if loop_edited and _BAD in _names(table):
        flags |= _np.asarray(table[_BAD]).astype(bool)
    return flags


def _latitude(table, latitude):
    latitude = table.attrs.get("latitude") if latitude is None else latitude
    if latitude is None:
        raise ValueError("the depth needs the latitude: give latitude=DEG (a .cnv file's own is its "
                         "latitude attribute)")
    return float(latitude)


def _recorded(table, step):
    """The table with the step added to its attrs' processing, one line per step in the order they ran."""
    steps = table.attrs.get("processing")
    table.attrs["processing"] = f"{steps}\n{step}" if steps else step
    return table


def _rows(table, index):
    return table.iloc[index] if _is_frame(table) else table.isel(scan=index)


def _segment(table, soak_depth, up):
    pressure = _values(table, _pressure_name(table))
    down_begin, down_end, up_begin, up_end = _nerlo.cast_segments(pressure, _flagged(table), float(soak_depth))
    if up:
        index = _np.arange(up_end - 1, up_begin - 1, -1)  # from the top down, as a profile
    else:
        index = _np.arange(down_begin, down_end)
    result = _rows(table, index).copy()
    result.attrs = dict(table.attrs)
    return _recorded(result, f"{'upcast' if up else 'downcast'}: soak_depth = {soak_depth:g} dbar")


def downcast(ds, *, soak_depth=0.0):
    """The downcast: the scans from the start of the descent proper to the deepest scan.

    The deepest scan is the first of the greatest pressure of the scans the file does not flag. The
    descent proper starts where the pressure last leaves the surface band above soak_depth before it;
    when the instrument was deeper than soak_depth before that (the soak), at the top of its rise back
    (the last scan of least pressure between the soak and the descent). As nerlo-calc table --downcast.

    Parameters
    ----------
    ds : xarray.Dataset or pandas.DataFrame
        One cast's scans in time order, as read_cnv gives them (a pressure variable prDM, prdM, prSM, P
        or pressure; a flag variable counts).
    soak_depth : float
        dbar (default 0: the deck's negative pressures).

    Returns
    -------
    The same kind of table, of the downcast's scans, its attrs' "processing" naming the step.
    """
    return _segment(ds, soak_depth, up=False)


def upcast(ds, *, soak_depth=0.0):
    """The upcast: the scans from the deepest one to where the pressure first comes back above
    soak_depth, from the top down (as a profile). As nerlo-calc table --upcast; see downcast."""
    return _segment(ds, soak_depth, up=True)


def loop_edit(ds, min_velocity=0.25, *, rate_window=2.0, soak_depth=0.0):
    """Marks the scans a profile leaves out, as nerlo-calc table --loop-edit and Sea-Bird's Loop Edit.

    A scan is bad where the file flags it (a flag variable not 0, or NaN), where its descent rate is below
    min_velocity (the least-squares slope of the pressure against time over the scans within half
    rate_window seconds of it), where its pressure is not beyond every pressure before it in its segment
    (a loop: down the downcast, up the upcast), or where it comes before the descent proper or after the
    upcast (see downcast). The times are a timeS or time variable's, or the scan_interval attribute's.

    Parameters
    ----------
    ds : xarray.Dataset or pandas.DataFrame
        One cast's scans in time order.
    min_velocity : float
        m/s (default 0.25, Sea-Bird's).
    rate_window : float
        Seconds (default 2).
    soak_depth : float
        dbar, for the segments (default 0).

    Returns
    -------
    The same kind of table with a boolean variable "bad_scan"; downcast, upcast and bin_average leave
    those scans out. Its attrs' "processing" names the step and its settings.
    """
    pressure = _values(ds, _pressure_name(ds))
    flagged = _flagged(ds)
    segments = _nerlo.cast_segments(pressure, flagged, float(soak_depth))
    rate = _nerlo.rate_of_change(_np.where(flagged, _np.nan, pressure), _times(ds, "the loop edit"),
                                 float(rate_window))
    bad = _nerlo.loop_edit_scans(pressure, rate, segments, float(min_velocity), flagged).astype(bool)
    result = ds.copy()
    result.attrs = dict(ds.attrs)
    if _is_frame(result):
        result[_BAD] = bad
    else:
        result[_BAD] = ("scan", bad, {"long_name": "scan left out by the loop edit or flagged by the file"})
    return _recorded(result, f"loop_edit: min_velocity = {min_velocity:g} m/s, rate_window = {rate_window:g} s, "
                             f"soak_depth = {soak_depth:g} dbar")


def descent_rate(ds, *, rate_window=2.0, latitude=None):
    """The descent rate at each scan, m/s, positive down: the least-squares slope of the depth (from the
    pressure and the latitude) against time over the scans within half rate_window seconds of it, the
    scans the file flags left out. As nerlo-calc table's descent-rate column.

    Returns
    -------
    xarray.DataArray along "scan" (pandas.Series for a DataFrame) named "descent_rate"; NaN where fewer
    than two scans of distinct times are in the window.
    """
    pressure = _values(ds, _pressure_name(ds))
    z = _nerlo.depths(pressure, _latitude(ds, latitude))
    z[_flagged(ds)] = _np.nan
    rate = _nerlo.rate_of_change(z, _times(ds, "the descent rate"), float(rate_window))
    if _is_frame(ds):
        import pandas as pd

        return pd.Series(rate, index=ds.index, name="descent_rate")
    import xarray as xr

    return xr.DataArray(rate, dims=("scan",), name="descent_rate",
                        attrs={"long_name": "descent rate of the instrument, positive down", "units": "m s-1"})


def _is_dask(value):
    return type(value).__module__.split(".")[0] == "dask"


def bin_average(ds, size=1.0, by="pressure", *, latitude=None):
    """Bin averages, as nerlo-calc table --bin SIZE (--bin-by depth) and Sea-Bird's Bin Average.

    Bins centred at multiples of size dbar (or m of depth with by="depth"), each [(k - 1/2) size,
    (k + 1/2) size), hold the good scans (not flagged by the file, nor by loop_edit's "bad_scan"); each
    bin is the mean of every numeric variable of its scans, with a variable "scans" (how many); empty
    bins are left out, the others come in increasing pressure. Compute the derived quantities (the
    salinity from the conductivity, potential density, n2, sound speed) from the bins' means of the
    measured inputs, so that a bin's S, theta and sigma-theta agree.

    Parameters
    ----------
    ds : xarray.Dataset or pandas.DataFrame
        One cast's scans (a downcast or an upcast, say). Variables held by dask stay lazy: only the
        pressure and the flags are computed to place the scans.
    size : float
        Of a bin, dbar or m (default 1).
    by : {"pressure", "depth"}
        What the bins divide; the depth needs the latitude (latitude=, or the latitude attribute).

    Returns
    -------
    xarray.Dataset along "bin" (the bins' centres as its coordinate), or a pandas.DataFrame indexed by
    them; its attrs' "processing" names the step.
    """
    if by not in ("pressure", "depth"):
        raise ValueError(f"by={by!r}: choose 'pressure' or 'depth'")
    if not size > 0:
        raise ValueError(f"size={size!r}: a bin's size is above 0")
    pressure = _values(ds, _pressure_name(ds))
    coordinate = _nerlo.depths(pressure, _latitude(ds, latitude)) if by == "depth" else pressure
    bad = _flagged(ds, loop_edited=True).astype(_np.uint8)
    n = pressure.size
    names = [name for name in _names(ds) if name != _BAD and _np.issubdtype(ds[name].dtype, _np.number)]
    unit = "m" if by == "depth" else "dbar"
    step = f"bin_average: size = {size:g} {unit}, by = {by}"

    def means_of(column):
        return _nerlo.bin_means(coordinate, bad, 0, n, float(size), _np.asarray(column, dtype=_np.float64)[None, :])[2][0]

    indexes, counts, _ = _nerlo.bin_means(coordinate, bad, 0, n, float(size), coordinate[None, :])
    centres = indexes * float(size)
    if _is_frame(ds):
        import pandas as pd

        columns = {name: means_of(_values(ds, name)) for name in names}
        columns["scans"] = counts
        frame = pd.DataFrame(columns, index=pd.Index(centres, name="bin"))
        frame.attrs = dict(ds.attrs)
        return _recorded(frame, step)
    import xarray as xr

    variables = {}
    for name in names:
        data = ds[name].data
        if _is_dask(data):
            import dask
            import dask.array as da

            means = da.from_delayed(dask.delayed(means_of)(data), shape=(centres.size,), dtype=_np.float64)
        else:
            means = means_of(data)
        variables[name] = xr.Variable(("bin",), means, dict(ds[name].attrs))
    variables["scans"] = xr.Variable(("bin",), counts, {"long_name": "scans in the bin"})
    binned = xr.Dataset(variables, coords={"bin": ("bin", centres, {"long_name": f"centre of the bin ({by})", "units": unit})},
                        attrs=dict(ds.attrs))
    return _recorded(binned, step)
