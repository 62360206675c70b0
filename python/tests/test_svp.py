"""nerlo.write_svp: the profile writers of nerlo-calc svp, for a profile held in Python."""

import numpy as np
import pytest

import nerlo

DEPTH = np.arange(1.0, 2501.0)
SPEED = 1500 + 20 * np.exp(-DEPTH / 300.0)


def test_each_format_is_written_as_nerlo_calc_writes_it(tmp_path):
    profile = {"depth": DEPTH, "sound_speed": SPEED, "temperature": np.full(DEPTH.size, 4.0),
               "salinity": np.full(DEPTH.size, 35.0), "pressure": DEPTH * 1.007}
    header_lines = {"asvp": 1, "caris": 3, "hypack": 1, "sonardyne": 5, "elac": 4, "csv": 1}
    for name, skipped in header_lines.items():
        path = tmp_path / f"cast.{name}"
        assert nerlo.write_svp(profile, path, name, time="2013-07-12T12:59:28", latitude=39.27,
                               longitude=-150.1) == str(path)
        data = path.read_bytes()
        lines = data.split(b"\n")[:-1]
        if name in ("caris", "hypack"):
            assert all(line.endswith(b"\r") for line in lines), name
        else:
            assert b"\r" not in data, name
        depths = [float(line.replace(b",", b" ").split()[0]) for line in lines[skipped:]]
        assert len(depths) == nerlo._svp.POINT_LIMIT, name
        assert depths[0] == 1 and depths[-1] == 2500 and all(np.diff(depths) > 0), name
    header = (tmp_path / "cast.asvp").read_text().splitlines()[0]
    assert header == "( SoundVelocity  1.0 0 201307121259 39.2700000 -150.1000000 -1 0 0 NERLO P 1000 )"


def test_a_caris_file_gets_a_section_per_call_and_abs_needs_its_frequency(tmp_path):
    profile = {"depth": [1.0, 2.0, 2.0, 1.5, 3.0], "sound_speed": [1500.0, 1501.0, 1502.0, 1503.0, 1504.0],
               "temperature": [4.0] * 5, "salinity": [35.0] * 5, "pressure": [1.0, 2.0, 2.0, 1.5, 3.0]}
    path = tmp_path / "survey.svp"
    nerlo.write_svp(profile, path, "caris")
    nerlo.write_svp(profile, path, "caris")
    text = path.read_bytes().decode()
    assert text.count("[SVP_VERSION_2]") == 1 and text.count("Section ") == 2
    assert "1.00 1500.00\r\n2.00 1501.00\r\n3.00 1504.00\r\n" in text  # no repeated or rising depths
    with pytest.raises(ValueError, match="frequency"):
        nerlo.write_svp(profile, tmp_path / "x.abs", "abs")
    nerlo.write_svp(profile, tmp_path / "x.abs", "abs", frequency=200)
    assert (tmp_path / "x.abs").read_text().startswith("( Absorption  1.0 0 197001010000 0.00000000 0.00000000")
    with pytest.raises(ValueError, match="not a profile format"):
        nerlo.write_svp(profile, tmp_path / "x", "ssp")
    with pytest.raises(ValueError, match="depth and sound_speed"):
        nerlo.write_svp({"depth": [1.0]}, tmp_path / "y", "asvp")
