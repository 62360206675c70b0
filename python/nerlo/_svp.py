"""Sound-velocity profiles in the files echosounders' acquisition programs read (Kongsberg .asvp and .abs,
CARIS .svp, HYPACK .vel, Sonardyne .pro, ELAC .sva, CSV): the same writers as ``nerlo-calc svp``."""

import datetime as _datetime
import os as _os

import numpy as _np

from . import _nerlo

FORMATS = {name: (extension, description) for name, extension, description in _nerlo.svp_formats()}
POINT_LIMIT = _nerlo.svp_point_limit


def _levels(profile, names):
    for name in names:
        try:
            values = profile[name]
        except (KeyError, IndexError, TypeError, ValueError):
            continue
        return [float(v) for v in _np.ravel(_np.ma.filled(_np.ma.asarray(values, dtype=_np.float64), _np.nan))]
    return None


def _attribute(profile, name, given):
    if given is not None:
        return given
    attrs = getattr(profile, "attrs", None) or {}
    if name in attrs:
        return attrs[name]
    try:
        value = profile[name]
    except (KeyError, IndexError, TypeError, ValueError):
        return None
    return value if _np.ndim(value) == 0 else None


def _time_tuple(value):
    if value is None:
        return None
    stamp = _np.datetime64(value, "s").astype(object)  # a datetime.datetime, UTC
    if not isinstance(stamp, _datetime.datetime):
        raise ValueError(f"{value!r} is not a time")
    return (stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second)


def write_svp(profile, path, format="asvp", *, frequency=None, ph=8.0, time=None, latitude=None, longitude=None,
              source=None):
    """Write a sound-velocity profile to ``path`` in a format echosounders read, as ``nerlo-calc svp`` does.

    Parameters
    ----------
    profile : mapping
        A dict, pandas DataFrame or xarray Dataset with ``depth`` (m, from the surface down) and
        ``sound_speed`` (m/s), and optionally ``temperature``, ``salinity`` and ``pressure`` (dbar; the
        absorption file and the ELAC conductivity need them). Its ``time``, ``latitude`` and
        ``longitude`` (items or attributes) are taken unless given here.
    path : str or os.PathLike
        The file. A CARIS file that exists gets the profile appended as a new Section.
    format : {"asvp", "abs", "caris", "hypack", "sonardyne", "elac", "csv"}
        Kongsberg SIS .asvp, Kongsberg absorption .abs (one frequency a file), CARIS .svp (CR LF),
        HYPACK .vel (CR LF), Sonardyne .pro, ELAC .sva or CSV.
    frequency : float
        kHz, of an absorption file (required for it).
    ph : float
        pH of the sea water, of an absorption file.
    time : datetime-like, optional
        UTC; 1970-01-01 00:00 when none is known.
    latitude, longitude : float, optional
        Degrees north and east; 0 when none is known.
    source : str, optional
        What the profile comes from (the Sonardyne file's comment).

    Returns
    -------
    str
        The path written.

    Depths are written strictly increasing (a level not below the one before it is left out) and a
    profile of more than 1000 levels is thinned to 1000, its first and last level kept and its shape too.
    """
    if format not in FORMATS:
        raise ValueError(f"{format!r} is not a profile format; choose one of {', '.join(FORMATS)}")
    depth = _levels(profile, ("depth", "z"))
    speed = _levels(profile, ("sound_speed", "speed", "sound-speed"))
    if depth is None or speed is None or len(depth) != len(speed):
        raise ValueError("the profile needs depth and sound_speed of one length")
    optional = [_levels(profile, (name,)) or [] for name in ("temperature", "salinity", "pressure")]
    if format == "abs" and frequency is None:
        raise ValueError("an absorption file needs its frequency (kHz)")
    path = _os.fspath(path)
    append = format == "caris" and _os.path.exists(path) and _os.path.getsize(path) > 0
    lat = _attribute(profile, "latitude", latitude)
    lon = _attribute(profile, "longitude", longitude)
    data = _nerlo.svp_bytes(
        format, depth, speed, *optional, _time_tuple(_attribute(profile, "time", time)),
        None if lat is None else float(lat), None if lon is None else float(lon), source or "",
        _os.path.basename(path), not append, float(frequency or 0.0), float(ph))
    with open(path, "ab" if append else "wb") as file:
        file.write(data)
    return path


NAMES = ["write_svp"]
