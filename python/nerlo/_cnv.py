"""Reading Sea-Bird .cnv files (a CTD cast converted to ASCII) with nerlo-calc's own reader."""

import errno as _errno
import os as _os
import stat as _stat

import numpy as _np

from . import _nerlo

# The CF standard names of the inputs nerlo-calc takes from a .cnv file's columns.
_STANDARD_NAMES = {
    "pressure": "sea_water_pressure",
    "temperature": "sea_water_temperature",
    "conductivity": "sea_water_electrical_conductivity",
    "salinity": "sea_water_practical_salinity",
    "depth": "depth",
    "latitude": "latitude",
}

_SCALE_NAMES = {"its90": "ITS-90", "ipts68": "IPTS-68"}

# Sea-Bird's units as UDUNITS (CF) spells them; the description keeps Sea-Bird's own.
_UNITS = {"db": "dbar", "psu": "1", "deg c": "degree_Celsius"}


def _cf_unit(unit):
    unit = unit.split(",")[-1].strip()  # "salt water, m", "ITS-90, deg C"
    return _UNITS.get(unit.lower(), unit)


def _attributes(description, unit, input_name, scale):
    attributes = {"long_name": description}
    if unit:
        attributes["units"] = _cf_unit(unit)
    if input_name in _STANDARD_NAMES:
        attributes["standard_name"] = _STANDARD_NAMES[input_name]
    if scale:
        attributes["temperature_scale"] = _SCALE_NAMES[scale]
    return attributes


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
        c0S/m, sal00, depSM, ...), with attrs long_name (the description), units (from the description's
        brackets), standard_name where CF has one (sea_water_pressure, sea_water_temperature,
        sea_water_electrical_conductivity, sea_water_practical_salinity, depth), and a temperature's
        temperature_scale ("ITS-90" or "IPTS-68"). Values equal to the bad flag, and cells that are not
        numbers, are NaN. The Dataset's (or DataFrame's) attrs hold the header (its lines as one text),
        bad_flag, latitude (degrees north, where the header gives one) and notices (what in the header
        could not be taken, with its line).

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
    try:
        import xarray as xr
    except ImportError:
        import pandas as pd

        frame = pd.DataFrame({code: scans[:, i] for i, (code, *_rest) in enumerate(columns)})
        frame.attrs.update(attributes)
        frame.attrs["columns"] = {code: _attributes(*rest) for code, *rest in columns}
        return frame
    variables = {
        code: xr.Variable(("scan",), _np.ascontiguousarray(scans[:, i]), _attributes(*rest))
        for i, (code, *rest) in enumerate(columns)
    }
    return xr.Dataset(variables, attrs=attributes)
