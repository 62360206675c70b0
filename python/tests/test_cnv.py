"""nerlo.read_cnv over nerlo-calc's .cnv fixtures and a few files of faults: the columns by their codes
with their attributes, the bad flag as NaN, the latitude and header as attributes, the pandas form."""

import os
import pathlib
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import nerlo

CNV = pathlib.Path(__file__).resolve().parents[2] / "cli" / "tests" / "cnv"


def test_columns_attributes_and_bad_flags():
    pytest.importorskip("xarray")
    cast = nerlo.read_cnv(CNV / "its90_with_bad_flags.cnv")
    assert list(cast.data_vars) == ["prDM", "t090C", "c0S/m", "sal00", "flag"]
    np.testing.assert_array_equal(cast["prDM"], [1, 2, 3, 4])
    np.testing.assert_array_equal(cast["t090C"], [12.3456, 12.3401, np.nan, 12.33])
    np.testing.assert_array_equal(cast["sal00"], [34.5678, 34.5681, 34.569, np.nan])
    assert cast["t090C"].attrs == {"long_name": "Temperature", "units": "degree_Celsius",
                                   "standard_name": "sea_water_temperature", "temperature_scale": "ITS-90"}
    expected = {  # code: (units, standard_name)
        "prDM": ("dbar", "sea_water_pressure"),
        "c0S/m": ("S m-1", "sea_water_electrical_conductivity"),
        "sal00": ("1", "sea_water_practical_salinity"),
    }
    for code, (units, standard_name) in expected.items():
        assert (cast[code].attrs["units"], cast[code].attrs["standard_name"]) == (units, standard_name)
    assert cast["flag"].attrs == {"long_name": "0.000e+00"}  # no unit, no standard name
    assert cast.attrs["latitude"] == pytest.approx(44 + 39.36 / 60)
    assert cast.attrs["bad_flag"] == -9.99e-29
    assert cast.attrs["header"].startswith("* Sea-Bird SBE 9 Data File:\n* FileName = C:\\data\\st12.hex\n")
    assert "notices" not in cast.attrs
    salinity = nerlo.salinity_from_conductivity(cast["c0S/m"], cast["t090C"], cast["prDM"],
                                                conductivity_unit="S/m", temperature_scale="its90")
    assert np.isnan(salinity[2]) and not np.isnan(salinity[[0, 1, 3]]).any()
    assert salinity.attrs == {"long_name": "Practical salinity", "units": "1",
                              "standard_name": "sea_water_practical_salinity"}  # not the conductivity's
    assert nerlo.depth(cast["prDM"], cast.attrs["latitude"]).attrs["units"] == "m"
    assert nerlo.conductivity_from_salinity(cast["sal00"], cast["t090C"], cast["prDM"],
                                            conductivity_unit="S/m").attrs["units"] == "S/m"


@pytest.mark.parametrize("name, codes, latitude, scale, notice", [
    ("ipts68_two_sensors.cnv", ["prSM", "t168C", "t068C", "c0mS/cm", "sal00"], None, "IPTS-68",
     "line 10: the line has 6 values, the header names 5 columns"),
    ("depth_latitude_crlf.cnv", ["depSM", "t068C", "sal00"], -12.5, "IPTS-68", None),
    ("latitude_out_of_range.cnv", ["prdM", "t090C"], None, "ITS-90", "'95 00.00 N' is outside -90 to 90"),
])
def test_fixtures(name, codes, latitude, scale, notice):
    pytest.importorskip("xarray")
    cast = nerlo.read_cnv(str(CNV / name))
    assert list(cast.data_vars) == codes
    temperature = next(code for code in codes if code.startswith("t"))
    assert cast[temperature].attrs["temperature_scale"] == scale
    assert cast.attrs.get("latitude") == latitude
    assert (notice is None) == ("notices" not in cast.attrs)
    if notice:
        assert notice in cast.attrs["notices"]
    if name.startswith("depth"):
        assert cast["depSM"].attrs["units"] == "m" and cast["depSM"].attrs["standard_name"] == "depth"
        assert "\r" not in cast.attrs["header"] and len(cast["depSM"]) == 2
    if name.startswith("ipts68"):
        assert np.isnan(cast["prSM"][1]) and cast["prSM"][2] == 15  # the faulty scan is NaN, in its place


def test_header_metadata_encodings_and_repeated_codes(tmp_path):
    pytest.importorskip("xarray")
    path = tmp_path / "sbe19plus.cnv"
    path.write_bytes(b"* Sea-Bird SBE19plus Data File:\n** Ship: Hudson\n** Station: 12\n"
                     b"# nvalues = 3\n"
                     b"# name 0 = timeS: Time, Elapsed [seconds]\n# name 1 = prdM: Pressure, Strain Gauge [db]\n"
                     b"# name 2 = tv290C: Temperature [ITS-90, deg C]\n# name 3 = sal00: Salinity, Practical [PSU]\n"
                     b"# name 4 = sigma-\xe900: Density [sigma-theta, Kg/m^3]\n"
                     b"# name 5 = depSM: Depth [salt water, m], lat = 48.38\n"
                     b"# name 6 = sal00: Salinity, Practical [PSU]\n"
                     b"# start_time = Feb 09 2015 08:26:04 [Instrument's time stamp, header]\n"
                     b"# interval = seconds: 0.25\n*END*\n"
                     b"0.000 1.0 10.0 35.0 26.9 1.0 35.0\n0.500 2.0 10.0 35.0 26.9 2.0 35.0\n"
                     b"1.000 3.0 10.0 35.0 26.9 3.0 35.0\n")
    cast = nerlo.read_cnv(path)
    assert list(cast.data_vars) == ["timeS", "prdM", "tv290C", "sal00", "sigma-\u00e900", "depSM", "sal00_2"]
    assert cast["tv290C"].attrs == {"long_name": "Temperature", "units": "degree_Celsius",
                                    "standard_name": "sea_water_temperature", "temperature_scale": "ITS-90"}
    assert cast["sigma-\u00e900"].attrs == {"long_name": "Density", "units": "kg m-3"}
    assert cast["depSM"].attrs["long_name"] == "Depth, lat = 48.38"
    assert cast["sal00_2"].attrs["standard_name"] == "sea_water_practical_salinity"
    assert "sigma-\u00e900" in cast.attrs["header"]
    assert (cast.attrs["nvalues"], cast.attrs["user_lines"]) == (3, "Ship: Hudson\nStation: 12")
    assert cast.attrs["latitude"] == 48.38  # from the depth's line: the header has no position
    # The time of each scan: the start time and the elapsed seconds (timeS, not the interval).
    np.testing.assert_array_equal(cast["time"].values, np.array(
        ["2015-02-09T08:26:04", "2015-02-09T08:26:04.5", "2015-02-09T08:26:05"], dtype="datetime64[ns]"))
    # Without timeS, the scan interval; with timeJ, the Julian days of the start's year.
    path.write_text("# name 0 = prdM: P [db]\n# start_time = Jan 02 2017 00:00:00\n"
                    "# interval = seconds: 90\n*END*\n1.0\n2.0\n")
    np.testing.assert_array_equal(nerlo.read_cnv(path)["time"].values, np.array(
        ["2017-01-02T00:00:00", "2017-01-02T00:01:30"], dtype="datetime64[ns]"))
    path.write_text("# name 0 = timeJ: Julian Days\n# start_time = Jan 02 2017 00:00:00\n*END*\n2.5\n")
    assert nerlo.read_cnv(path)["time"].values[0] == np.datetime64("2017-01-02T12:00:00", "ns")


def test_faults(tmp_path):
    with pytest.raises(FileNotFoundError):
        nerlo.read_cnv(tmp_path / "absent.cnv")
    headless = tmp_path / "headless.cnv"
    headless.write_text("* Sea-Bird\n*END*\n1 2\n")
    with pytest.raises(ValueError, match="headless.cnv: the header names no columns"):
        nerlo.read_cnv(headless)
    gap = tmp_path / "gap.cnv"
    gap.write_text("# name 0 = prDM: Pressure [db]\n# name 2 = sal00: Salinity [PSU]\n*END*\n1 2 3\n")
    with pytest.raises(ValueError, match="no column between others"):
        nerlo.read_cnv(gap)
    compressed = tmp_path / "cast.cnv"
    compressed.write_bytes(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\n")  # a .cnv file gzip'd
    with pytest.raises(ValueError, match=r"cast.cnv: the file is compressed \(gzip\)"):
        nerlo.read_cnv(compressed)
    (tmp_path / "folder.cnv").mkdir()
    with pytest.raises(OSError) as raised:  # the file cannot be read, whatever its name says
        nerlo.read_cnv(tmp_path / "folder.cnv")
    assert raised.value.filename == str(tmp_path / "folder.cnv")


def test_scan_lines_as_long_as_nerlo_calc_reads_them(tmp_path):
    pytest.importorskip("xarray")
    wide = tmp_path / "wide.cnv"
    header = "# name 0 = prDM: Pressure [db]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n*END*\n"
    wide.write_text(header + "1.0" + " " * (3 << 20) + "10.5\n2.0 10.4\n")  # a 3 MiB scan line
    cast = nerlo.read_cnv(wide)
    np.testing.assert_array_equal(cast["t090C"], [10.5, 10.4])
    assert "notices" not in cast.attrs


# A .cnv file fed through a FIFO by a writer that stops before the end: read_cnv waits in its header or in
# its scans, and Ctrl-C must stop it there. The child installs Python's handler itself (a background job
# inherits SIGINT ignored).
PAUSED_FEED = """
import os, signal, sys, threading, time
import nerlo

signal.signal(signal.SIGINT, signal.default_int_handler)
fifo = sys.argv[1]
part = "# name 0 = prDM: Pressure [db]\\n" + ("*END*\\n" + "1.0\\n" * 200000 if sys.argv[2] == "scans" else "")

def feed():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})  # Ctrl-C is the reading thread's
    with open(fifo, "w") as writer:
        writer.write(part)
        writer.flush()
        print("ready", flush=True)
        time.sleep(60)

threading.Thread(target=feed, daemon=True).start()
try:
    nerlo.read_cnv(fifo)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
"""


@pytest.mark.skipif(sys.platform == "win32", reason="POSIX signals and FIFOs")
@pytest.mark.parametrize("where", ["header", "scans"])
def test_ctrl_c_stops_a_read_that_waits_for_its_feed(tmp_path, where):
    fifo = tmp_path / "feed.cnv"
    os.mkfifo(fifo)
    child = subprocess.Popen([sys.executable, "-c", PAUSED_FEED, str(fifo), where], stdout=subprocess.PIPE,
                             text=True, env=os.environ)
    try:
        assert child.stdout.readline().strip() == "ready"
        time.sleep(0.3)  # the reader waits for more
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=30)
    finally:
        child.kill()
    assert output.startswith("interrupted"), output
    assert float(output.split()[1]) - sent < 1.5  # at once, not when the writer would have gone on


def test_pandas_without_xarray(monkeypatch):
    pd = pytest.importorskip("pandas")
    monkeypatch.setitem(sys.modules, "xarray", None)  # import xarray fails
    frame = nerlo.read_cnv(CNV / "its90_with_bad_flags.cnv")
    assert isinstance(frame, pd.DataFrame)
    assert list(frame.columns) == ["prDM", "t090C", "c0S/m", "sal00", "flag"]
    assert np.isnan(frame["t090C"][2]) and frame.attrs["latitude"] == pytest.approx(44.656)
    assert frame.attrs["columns"]["t090C"]["temperature_scale"] == "ITS-90"
