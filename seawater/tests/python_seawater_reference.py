#!/usr/bin/python3
"""The python-seawater values that test_python_seawater.cpp compares the library with.

python-seawater (pyoceans/python-seawater 3.3, the CSIRO SEAWATER toolbox in Python) is not packaged in
Debian, so its double-precision formulas are stated again here, as its modules eos80.py, library.py and
geostrophic.py have them: salt (salrt, salrp, sals), cndr (its Newton iteration to 1e-10), dpth, pden
(ptmp with Bryden's adtg, dens, seck), g, bfrq, svan, gpan and svel (Chen and Millero). Temperatures are
given on the IPTS-68 scale, which those functions reach from ITS-90 by T68 = 1.00024 T90 on entry.
The exact inverse of dpth (Newton's method to convergence) stands for pressure from depth (python-seawater's
pres is Saunders' 1981 approximation), and the mean sound speed is the trapezoidal rule over 1/svel in
dpth's depth, which python-seawater leaves to its users.

    python_seawater_reference.py             prints the tables (tests/python_seawater_reference.inc)
    python_seawater_reference.py --check F   compares them with the file F: exit status 1 if they differ

Needs only the Python standard library.
"""

import math
import struct
import sys

# ---- python-seawater's formulas ---------------------------------------------------------------------

A = [0.0080, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081]
B = [0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144]
C = [0.6766097, 2.00564e-2, 1.104259e-4, -6.9698e-7, 1.0031e-9]
D = [3.426e-2, 4.464e-4, 4.215e-1, -3.107e-3]
E = [2.070e-5, -6.370e-10, 3.989e-15]
K = 0.0162
DEG2RAD = math.pi / 180
EARTH_RADIUS = 6371000.0
DB2PASCAL = 1e4


def salrt(t):
    return C[0] + (C[1] + (C[2] + (C[3] + C[4] * t) * t) * t) * t


def salrp(r, t, p):
    return 1 + (p * (E[0] + E[1] * p + E[2] * p ** 2)) / (1 + D[0] * t + D[1] * t ** 2 + (D[2] + D[3] * t) * r)


def sals(rt, t):
    del_t = t - 15
    rtx = rt ** 0.5
    del_s = (del_t / (1 + K * del_t)) * (B[0] + (B[1] + (B[2] + (B[3] + (B[4] + B[5] * rtx) * rtx) * rtx) * rtx) * rtx)
    return A[0] + (A[1] + (A[2] + (A[3] + (A[4] + A[5] * rtx) * rtx) * rtx) * rtx) * rtx + del_s


def salds(rtx, delt):
    return (A[1] + (2 * A[2] + (3 * A[3] + (4 * A[4] + 5 * A[5] * rtx) * rtx) * rtx) * rtx
            + (delt / (1 + K * delt)) * (B[1] + (2 * B[2] + (3 * B[3] + (4 * B[4] + 5 * B[5] * rtx) * rtx) * rtx) * rtx))


def salt(r, t, p):
    return sals(r / (salrp(r, t, p) * salrt(t)), t)


def cndr(s, t, p):
    dt = t - 15
    rx = (s / 35) ** 0.5
    s_inc = sals(rx * rx, t)
    for _ in range(100):
        rx = rx + (s - s_inc) / salds(rx, dt)
        s_inc = sals(rx * rx, t)
        if abs(s_inc - s) <= 1e-10:
            break
    a = D[2] + D[3] * t
    b = 1 + D[0] * t + D[1] * t ** 2
    c = p * (E[0] + E[1] * p + E[2] * p ** 2)
    rt = rx ** 2 * salrt(t)
    d = b - a * rt
    e = rt * a * (b + c)
    return 0.5 * (math.sqrt(abs(d ** 2 + 4 * e)) - d) / a


def dpth(p, lat):
    x = math.sin(abs(lat) * DEG2RAD) ** 2
    bot_line = 9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * x) * x) + 2.184e-6 * 0.5 * p
    top_line = (((-1.82e-15 * p + 2.279e-10) * p - 2.2512e-5) * p + 9.72659) * p
    return top_line / bot_line


def pressure_of_depth(z, lat):
    p = z
    for _ in range(60):
        h = 1e-3
        step = (dpth(p, lat) - z) / ((dpth(p + h, lat) - dpth(p - h, lat)) / (2 * h))
        p -= step
        if abs(step) < 1e-13 * max(1.0, abs(p)):
            break
    return p


def g(lat, z=0.0):
    x = math.sin(abs(lat) * DEG2RAD) ** 2
    return 9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * x) * x) / (1 + z / EARTH_RADIUS) ** 2


def adtg(s, t, p):
    return (3.5803e-5 + (8.5258e-6 + (-6.836e-8 + 6.6228e-10 * t) * t) * t
            + (1.8932e-6 - 4.2393e-8 * t) * (s - 35)
            + ((1.8741e-8 + (-6.7795e-10 + (8.733e-12 - 5.4481e-14 * t) * t) * t) + (-1.1351e-10 + 2.7759e-12 * t) * (s - 35)) * p
            + (-4.6206e-13 + (1.8676e-14 - 2.1687e-16 * t) * t) * p * p)


def ptmp(s, t, p, pr):
    del_p = pr - p
    del_th = del_p * adtg(s, t, p)
    th = t + 0.5 * del_th
    q = del_th
    del_th = del_p * adtg(s, th, p + 0.5 * del_p)
    th = th + (1 - 1 / 2 ** 0.5) * (del_th - q)
    q = (2 - 2 ** 0.5) * del_th + (-2 + 3 / 2 ** 0.5) * q
    del_th = del_p * adtg(s, th, p + 0.5 * del_p)
    th = th + (1 + 1 / 2 ** 0.5) * (del_th - q)
    q = (2 + 2 ** 0.5) * del_th + (-2 - 3 / 2 ** 0.5) * q
    del_th = del_p * adtg(s, th, p + del_p)
    return th + (del_th - 2 * q) / 6


def smow(t):
    a = (999.842594, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9)
    return a[0] + (a[1] + (a[2] + (a[3] + (a[4] + a[5] * t) * t) * t) * t) * t


def dens0(s, t):
    b = (8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9)
    c = (-5.72466e-3, 1.0227e-4, -1.6546e-6)
    return (smow(t) + (b[0] + (b[1] + (b[2] + (b[3] + b[4] * t) * t) * t) * t) * s
            + (c[0] + (c[1] + c[2] * t) * t) * s * s ** 0.5 + 4.8314e-4 * s ** 2)


def seck(s, t, p):
    p = p / 10.0
    aw = 3.239908 + (1.43713e-3 + (1.16092e-4 - 5.77905e-7 * t) * t) * t
    bw = 8.50935e-5 + (-6.12293e-6 + 5.2787e-8 * t) * t
    kw = 19652.21 + (148.4206 + (-2.327105 + (1.360477e-2 - 5.155288e-5 * t) * t) * t) * t
    a = aw + (2.2838e-3 + (-1.0981e-5 - 1.6078e-6 * t) * t + 1.91075e-4 * s ** 0.5) * s
    b = bw + (-9.9348e-7 + (2.0816e-8 + 9.1697e-10 * t) * t) * s
    k0 = kw + (54.6746 + (-0.603459 + (1.09987e-2 - 6.1670e-5 * t) * t) * t
               + (7.944e-2 + (1.6483e-2 - 5.3009e-4 * t) * t) * s ** 0.5) * s
    return k0 + (a + b * p) * p


def dens(s, t, p):
    return dens0(s, t) / (1 - (p / 10.0) / seck(s, t, p))


def pden(s, t, p, pr):
    return dens(s, ptmp(s, t, p, pr), pr)


def svan(s, t, p):
    return 1 / dens(s, t, p) - 1 / dens(35, 0, p)


def svel(s, t, p):
    p = p / 10
    c3 = -9.7729e-9 + (3.8504e-10 - 2.3643e-12 * t) * t
    c2 = 3.1260e-5 + (-1.7107e-6 + (2.5974e-8 + (-2.5335e-10 + 1.0405e-12 * t) * t) * t) * t
    c1 = 0.153563 + (6.8982e-4 + (-8.1788e-6 + (1.3621e-7 - 6.1185e-10 * t) * t) * t) * t
    c0 = 1402.388 + (5.03711 + (-5.80852e-2 + (3.3420e-4 + (-1.47800e-6 + 3.1464e-9 * t) * t) * t) * t) * t
    cw = ((c3 * p + c2) * p + c1) * p + c0
    a3 = 1.100e-10 + (6.649e-12 - 3.389e-13 * t) * t
    a2 = -3.9064e-7 + (9.1041e-9 + (-1.6002e-10 + 7.988e-12 * t) * t) * t
    a1 = 9.4742e-5 + (-1.2580e-5 + (-6.4885e-8 + (1.0507e-8 - 2.0122e-10 * t) * t) * t) * t
    a0 = 1.389 + (-1.262e-2 + (7.164e-5 + (2.006e-6 - 3.21e-8 * t) * t) * t) * t
    a = ((a3 * p + a2) * p + a1) * p + a0
    b = -1.922e-2 - 4.42e-5 * t + (7.3637e-5 + 1.7945e-7 * t) * p
    d = 1.727e-3 - 7.9836e-6 * p
    return cw + a * s + b * s * s ** 0.5 + d * s ** 2


def bfrq(levels, lat):
    """N^2 and the mid pressures between neighbouring levels (lists of (s, t, p))."""
    z = [dpth(p, lat) for _, _, p in levels]
    grav = [g(lat, -depth) for depth in z]
    result = []
    for i in range(len(levels) - 1):
        (s0, t0, p0), (s1, t1, p1) = levels[i], levels[i + 1]
        p_ave = (p0 + p1) / 2
        up = pden(s0, t0, p0, p_ave)
        lo = pden(s1, t1, p1, p_ave)
        n2 = -(grav[i] + grav[i + 1]) / 2 * (up - lo) / ((z[i + 1] - z[i]) * (up + lo) / 2)
        result.append((n2, p_ave))
    return result


def gpan(levels):
    anomalies = [svan(s, t, p) for s, t, p in levels]
    total = anomalies[0] * levels[0][2] * DB2PASCAL
    sums = [total]
    for i in range(1, len(levels)):
        total += (anomalies[i] + anomalies[i - 1]) / 2 * (levels[i][2] - levels[i - 1][2]) * DB2PASCAL
        sums.append(total)
    return sums, anomalies


def gpan_relative(levels, pref):
    sums, anomalies = gpan(levels)
    pressures = [p for _, _, p in levels]
    if pref <= pressures[0]:
        origin = anomalies[0] * pref * DB2PASCAL
    else:
        i = next(k for k in range(1, len(levels)) if pref <= pressures[k])
        fraction = (pref - pressures[i - 1]) / (pressures[i] - pressures[i - 1])
        there = anomalies[i - 1] + (anomalies[i] - anomalies[i - 1]) * fraction
        origin = sums[i - 1] + (anomalies[i - 1] + there) / 2 * (pref - pressures[i - 1]) * DB2PASCAL
    return [total - origin for total in sums]


def mean_sound_speed(levels, lat):
    z = [dpth(p, lat) for _, _, p in levels]
    c = [svel(s, t, p) for s, t, p in levels]
    result = [c[0]]
    time = 0.0
    for i in range(1, len(levels)):
        time += (1 / c[i - 1] + 1 / c[i]) / 2 * (z[i] - z[i - 1])
        result.append((z[i] - z[0]) / time)
    return result


# ---- the tables ---------------------------------------------------------------------------------------


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def literal(x):
    return f"{x!r}" if math.isfinite(x) else "NAN"


def float_literal(x):
    return f"{f32(x)!r}f"


SALINITIES = [2.5, 10, 20, 30, 34.5, 35, 38, 41.5]
TEMPERATURES = [-2, 0, 5, 10, 15, 20, 25, 30, 35]
PRESSURES = [0, 100, 1000, 2500, 5000, 8000, 10000]
LATITUDES = [0, 10, 30, 45, 60, 75.5, 90, -30]
DEPTH_PRESSURES = [0.5, 10, 100, 500, 1000, 2000, 4000, 6000, 8000, 10000, 11000]


def cast_levels(surface_temperature, deep_salinity, pressures):
    levels = []
    for p in pressures:
        t = 1.5 + (surface_temperature - 1.5) * math.exp(-p / 600)
        s = deep_salinity - 0.6 * math.exp(-p / 300) + 0.2 * math.exp(-((p - 900) / 250) ** 2)
        levels.append((f32(s), f32(t), f32(p)))
    return levels


CASTS = [
    (10.0, 1000.0, cast_levels(28.0, 34.9, [0, 5, 12, 25, 50, 75, 100, 150, 200, 300, 500, 750, 1000,
                                            1500, 2000, 3000, 4000, 5000])),
    (-45.0, 500.0, cast_levels(12.5, 34.7, [3, 10, 20, 40, 80, 120, 160, 250, 400, 600, 800, 1200, 2500])),
    (70.0, 2000.0, cast_levels(2.0, 34.92, [1.5, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 2900.5])),
]


def tables():
    lines = ["// Generated by python_seawater_reference.py: python-seawater's formulas in double precision.",
             "// {S, T, P, R = float(cndr(S, T, P)), cndr(S, T, P), salt(R, T, P), pden(S, T, P, 0), pden(S, T, P, 4000)}",
             "#define NERLO_PYTHON_SEAWATER_STATES \\"]
    for s in SALINITIES:
        for t in TEMPERATURES:
            for p in PRESSURES:
                r = cndr(s, t, p)
                rf = f32(r)
                cells = [float_literal(s), float_literal(t), float_literal(p), float_literal(rf), literal(r),
                         literal(salt(rf, t, p)), literal(pden(s, t, p, 0)), literal(pden(s, t, p, 4000))]
                lines.append("    {" + ", ".join(cells) + "}, \\")
    lines.append("")
    lines.append("// {P, latitude, z = float(dpth(P, latitude)), dpth(P, latitude), the pressure whose dpth is z}")
    lines.append("#define NERLO_PYTHON_SEAWATER_DEPTHS \\")
    for p in DEPTH_PRESSURES:
        for lat in LATITUDES:
            z = dpth(p, lat)
            zf = f32(z)
            cells = [float_literal(p), float_literal(lat), float_literal(zf), literal(z), literal(pressure_of_depth(zf, lat))]
            lines.append("    {" + ", ".join(cells) + "}, \\")
    lines.append("")
    for number, (lat, pref, levels) in enumerate(CASTS):
        n2 = bfrq(levels, lat) + [(math.nan, math.nan)]
        anomaly, _ = gpan(levels)
        relative = gpan_relative(levels, pref)
        sound = mean_sound_speed(levels, lat)
        lines.append(f"// Cast {number}: latitude {lat}, reference pressure {pref}; per level {{S, T, P, bfrq N^2 and")
        lines.append("// mid pressure to the next level, gpan, gpan less its value at the reference pressure, mean sound speed}")
        lines.append(f"#define NERLO_PYTHON_SEAWATER_CAST_{number} {float_literal(lat)}, {float_literal(pref)}, {{ \\")
        for (s, t, p), (n, mid), a, rel, c in zip(levels, n2, anomaly, relative, sound):
            cells = [float_literal(s), float_literal(t), float_literal(p), literal(n), literal(mid), literal(a),
                     literal(rel), literal(c)]
            lines.append("    {" + ", ".join(cells) + "}, \\")
        lines.append("}")
        lines.append("")
    return "\n".join(lines)


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--check":
        with open(arguments[1], encoding="utf-8") as existing:
            if existing.read().strip() != tables().strip():
                print(f"{arguments[1]} differs from what python_seawater_reference.py prints", file=sys.stderr)
                return 1
        return 0
    if arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    print(tables())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
