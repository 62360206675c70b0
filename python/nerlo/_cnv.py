"""Reading Sea-Bird .cnv files (a CTD cast converted to ASCII) with nerlo-calc's own reader."""

import errno as _errno
import os as _os
import stat as _stat

import numpy as _np

from . import _nerlo

import datetime as _datetime
import re as _re

_SCALE_NAMES = {"its90": "ITS-90", "ipts68": "IPTS-68"}


def _attributes(long_name, unit, cf_units, input_name, standard_name, scale):
    """A column's attributes: its description without the [unit], the unit as CF spells it, the CF standard
    name and a temperature's scale (from the readers' column schema, as nerlo-calc reads the column)."""
    attributes = {"long_name": long_name}
    if cf_units:
        attributes["units"] = cf_units
    if standard_name:
        attributes["standard_name"] = standard_name
    if scale:
        attributes["temperature_scale"] = _SCALE_NAMES[scale]
    return attributes


def _header_values(lines):
    """What the header says of the whole file: "# nvalues", "# start_time" and the "** " lines the operator
    typed in."""
    values, user_lines = {}, []
    for line in lines:
        if line.startswith("**"):
            text = line[2:].strip()
            if text:
                user_lines.append(text)
        elif line.startswith("#"):
            key, _, value = line[1:].partition("=")
            key, value = key.strip(), value.strip()
            if key == "nvalues" and value.isdigit():
                values["nvalues"] = int(value)
            elif key == "start_time" and value:
                values["start_time"] = value
    if user_lines:
        values["user_lines"] = "\n".join(user_lines)
    return values


def _start_time(text):
    """The "# start_time" value as a datetime ("Jul 12 2013 12:59:29 [NMEA time, first data scan]")."""
    match = _re.match(r"([A-Za-z]{3} \d{1,2} \d{4} \d{2}:\d{2}:\d{2})", text)
    if not match:
        return None
    try:
        return _datetime.datetime.strptime(match.group(1), "%b %d %Y %H:%M:%S")
    except ValueError:
        return None


def _times(start, columns, scans, scan_interval):
    """Each scan's time (datetime64[ns]) from the start time and a timeS (elapsed seconds) or timeJ (Julian
    days of the start's year) column, or the scan interval; None where the file gives no way."""
    codes = [code for code, *_rest in columns]
    base = _np.datetime64(start, "ns")
    if "timeS" in codes:
        seconds = scans[:, codes.index("timeS")]
    elif "timeJ" in codes:
        new_year = _np.datetime64(_datetime.datetime(start.year, 1, 1), "ns")
        days = scans[:, codes.index("timeJ")]
        return new_year + _np.round((days - 1) * 86400e9).astype("timedelta64[ns]")
    elif scan_interval:
        seconds = _np.arange(scans.shape[0]) * scan_interval
    else:
        return None
    return base + _np.round(seconds * 1e9).astype("timedelta64[ns]")


def read_cnv(path):
    """A Sea-Bird .cnv file (the header's "# name N = code: description [unit]" lines, its bad flag and
    NMEA latitude, and one line of blank-separated values per scan), read as nerlo-calc reads it.

    Parameters
    ----------
    path : str or os.PathLike
        The .cnv file.

    Returns
    -------
    xarray.Dataset, or pandas.DataFrame where xarray is not installed
        One float64 variable per column along the dimension "scan", named by its code (prDM, t090C,
        c0S/m, sal00, depSM, ...; a code the file gives again as code_2, code_3, ...), with attrs
        long_name (the description without its [unit]), units (the description's, as CF spells them:
        dbar, degree_Celsius, 1, S m-1, kg m-3, ...), standard_name where CF has one for an input
        nerlo-calc reads (sea_water_pressure, sea_water_temperature, sea_water_electrical_conductivity,
        sea_water_practical_salinity, depth, latitude), and a temperature's temperature_scale ("ITS-90"
        or "IPTS-68"). Values equal to the bad flag, and cells that are not numbers, are NaN. Where the
        header gives "# start_time", a coordinate time (datetime64) from it and the timeS or timeJ
        column, or the scan interval. The header, in Windows-1252 or UTF-8, is read as text. The
        Dataset's (or DataFrame's) attrs hold the header (its lines as one text), nvalues, start_time,
        user_lines (the "** " lines), bad_flag, scan_interval, latitude (degrees north, where the header
        gives one: its NMEA position, a typed-in latitude, or a depth column's "lat =") and notices
        (what in the header could not be taken, with its line).

    Raises
    ------
    OSError
        The file cannot be opened or read (IsADirectoryError for a directory, whatever its name).
    ValueError
        The header names no columns.
    KeyboardInterrupt
        Ctrl-C while it reads, also from a pipe that waits for its writer. Scan lines are read up to 64
        MiB long, as nerlo-calc reads them; a longer one is left out with a notice.

    >>> cast = nerlo.read_cnv("st12.cnv")  # doctest: +SKIP
    >>> nerlo.salinity_from_conductivity(cast["c0S/m"], cast["t090C"], cast["prDM"],
    ...     conductivity_unit="S/m", temperature_scale="its90")  # doctest: +SKIP
    """
    name = _os.fspath(path)
    fd = _os.open(name, _os.O_RDONLY | getattr(_os, "O_BINARY", 0))
    try:
        if _stat.S_ISDIR(_os.fstat(fd).st_mode):  # opened, on POSIX, but not a file to read
            raise IsADirectoryError(_errno.EISDIR, _os.strerror(_errno.EISDIR), name)
        try:
            read = _nerlo.read_cnv_fd(fd)
        except ValueError as error:
            raise ValueError(f"{name}: {error}") from None
        except OSError as error:
            raise type(error)(error.errno, error.strerror, name) from None
    finally:
        _os.close(fd)
    scans = read["scans"]
    attributes = {"header": "\n".join(read["header"])}
    attributes.update(_header_values(read["header"]))
    notices = list(read["notices"])
    if read["bad_flag"] is not None:
        attributes["bad_flag"] = read["bad_flag"]
    if read["scan_interval"] is not None:
        attributes["scan_interval"] = read["scan_interval"]
    if read["latitude"] is not None:
        if abs(read["latitude"]) <= 90:
            attributes["latitude"] = read["latitude"]
        else:
            notices.append((0, f"the latitude {read['latitude_text']!r} is outside -90 to 90 and is not used"))
    if notices:
        attributes["notices"] = "\n".join(f"line {line}: {message}" if line else message for line, message in notices)
    columns = read["columns"]
    start = _start_time(attributes.get("start_time", ""))
    times = _times(start, columns, scans, read["scan_interval"]) if start else None
    try:
        import xarray as xr
    except ImportError:
        import pandas as pd

        frame = pd.DataFrame({code: scans[:, i] for i, (code, *_rest) in enumerate(columns)})
        frame.attrs.update(attributes)
        frame.attrs["columns"] = {code: _attributes(*rest) for code, *rest in columns}
        if times is not None and "time" not in frame:
            frame["time"] = times
        return frame
    variables = {
        code: xr.Variable(("scan",), _np.ascontiguousarray(scans[:, i]), _attributes(*rest))
        for i, (code, *rest) in enumerate(columns)
    }
    coordinates = {}
    if times is not None and "time" not in variables:
        coordinates["time"] = xr.Variable(("scan",), times, {"long_name": "time of the scan"})
    return xr.Dataset(variables, coords=coordinates, attrs=attributes)
