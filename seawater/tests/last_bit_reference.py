#!/usr/bin/python3
"""The expected values of test_last_bit.cpp, computed apart from the library.

A second evaluation of the EOS-80 and UNESCO 1983 formulas, written from their published form and the
library's precision rules, not from its C++: every constant is the single-precision number nearest to
its decimal (found exactly, from the decimal text), inputs and the intermediates called "rounded" are
single precision, everything else is Python's double-precision float (IEEE, no fused multiply-add).

    last_bit_reference.py            prints each case's name and expected values, as the initialisers
                                     of test_last_bit.cpp's cases hold them
    last_bit_reference.py --check F  compares it with the expected values in the file F; exit status 1
                                     and the differing cells if they differ

Needs only the Python standard library.
"""

import math
import re
import struct
import sys
from decimal import Decimal
from fractions import Fraction

# ---- single precision -------------------------------------------------------------------------------


def f32(x):
    """x rounded to the nearest single-precision number (ties to even), as a Python float."""
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def _float32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def _float32_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def const(decimal_text):
    """The single-precision number nearest to the decimal, by exact comparison (no double rounding)."""
    exact = Fraction(Decimal(decimal_text))
    guess = f32(float(exact))
    bits = _float32_bits(guess)
    candidates = [guess]
    for step in (-1, 1):
        if 0 <= bits + step < 0xFFFFFFFF:
            neighbour = _float32_from_bits(bits + step)
            if math.isfinite(neighbour) and math.copysign(1, neighbour) == math.copysign(1, guess):
                candidates.append(neighbour)
    best = min(candidates, key=lambda c: (abs(Fraction(c) - exact), _float32_bits(c) & 1))
    return best


def consts(*decimals):
    return [const(d) for d in decimals]


def scaled(factor, *decimals):
    """The coefficients of a derivative: each the exact product of the decimal and its factor, then
    rounded once to single precision (2 x 0.00909529 is held as 0.01819058)."""
    return [const(str(Decimal(factor) * Decimal(d))) for d in decimals]


def derivative(*decimals):
    """Coefficients of the derivative of the polynomial with these ascending coefficients."""
    return [const(str(Decimal(k) * Decimal(d))) for k, d in enumerate(decimals) if k > 0]


def horner(coefficients, x):
    """sum of c[k] x^k in Horner form: ((c[n] x + c[n-1]) x + ...) x + c[0]."""
    result = coefficients[-1]
    for c in reversed(coefficients[:-1]):
        result = result * x + c
    return result


TENTH = const("0.1")
KELVIN = const("273.15")

# ---- EOS-80 core ------------------------------------------------------------------------------------

W_DECIMALS = ("-0.157406", "0.06793952", "-0.009095290", "1.001685e-4", "-1.120083e-6", "6.536332e-9")
B_DECIMALS = ("0.824493", "-4.0899e-3", "7.6438e-5", "-8.2467e-7", "5.3875e-9")
C_DECIMALS = ("-5.72466e-3", "1.0227e-4", "-1.6546e-6")
D_DECIMAL = "4.8314e-4"
KW_DECIMALS = ("19652.21", "148.4206", "-2.327105", "1.360477e-2", "-5.155288e-5")
F_DECIMALS = ("54.6746", "-0.603459", "1.09987e-2", "-6.1670e-5")
G_DECIMALS = ("7.944e-2", "1.6483e-2", "-5.3009e-4")
AW_DECIMALS = ("3.239908", "1.43713e-3", "1.16092e-4", "-5.77905e-7")
I_DECIMALS = ("2.2838e-3", "-1.0981e-5", "-1.6078e-6")
J_DECIMAL = "1.91075e-4"
BW_DECIMALS = ("8.50935e-5", "-6.12293e-6", "5.2787e-8")
M_DECIMALS = ("-9.9348e-7", "2.0816e-8", "9.1697e-10")

W, B, C, D = consts(*W_DECIMALS), consts(*B_DECIMALS), consts(*C_DECIMALS), const(D_DECIMAL)
KW, F, G = consts(*KW_DECIMALS), consts(*F_DECIMALS), consts(*G_DECIMALS)
AW, I, J = consts(*AW_DECIMALS), consts(*I_DECIMALS), const(J_DECIMAL)
BW, M = consts(*BW_DECIMALS), consts(*M_DECIMALS)

W_T, B_T, C_T = derivative(*W_DECIMALS), derivative(*B_DECIMALS), derivative(*C_DECIMALS)
C_15, D_2 = scaled("1.5", *C_DECIMALS), const(str(2 * Decimal(D_DECIMAL)))
# The T^3 coefficient of Kw'(T) is the published -0.0002062115, not 4 x 5.155288e-5.
KW_T = derivative(*KW_DECIMALS)[:3] + [const("-0.0002062115")]
F_T, G_T = derivative(*F_DECIMALS), derivative(*G_DECIMALS)
AW_T, I_T, BW_T, M_T = (derivative(*AW_DECIMALS), derivative(*I_DECIMALS), derivative(*BW_DECIMALS),
                        derivative(*M_DECIMALS))
G_15, J_15 = scaled("1.5", *G_DECIMALS), const(str(Decimal("1.5") * Decimal(J_DECIMAL)))


def rho_zero(S, T):
    c = f32(horner(C, T))
    return f32(1000 + (horner(W, T) + S * (horner(B, T) + c * math.sqrt(abs(S)) + D * S)))


def secant_bulk_modulus(S, T, P):
    r = math.sqrt(abs(S))
    k0 = S * (horner(F, T) + r * horner(G, T)) + horner(KW, T)
    if P == 0:
        return k0
    p = TENTH * P
    a = horner(AW, T) + S * (horner(I, T) + J * r)
    b = horner(BW, T) + S * horner(M, T)
    return k0 + (a + b * p) * p


def sea_density(S, T, P):
    """(rho0, rho)"""
    rho0 = rho_zero(S, T)
    if P == 0:
        return rho0, rho0
    p = f32(TENTH * P)
    return rho0, f32(rho0 / (1 - p / secant_bulk_modulus(S, T, P)))


def rho(S, T, P):
    return sea_density(S, T, P)[1]


def rho_zero_derivative_t(S, T):
    r = f32(math.sqrt(abs(S)))
    return f32(horner(W_T, T) + S * (horner(B_T, T) + horner(C_T, T) * r))


def rho_zero_derivative_s(S, T):
    r = f32(math.sqrt(abs(S)))
    return f32(horner(B, T) + r * (horner(C_15, T) + D_2 * r))


def bulk_modulus_derivative_t(S, T, P):
    at_zero = horner(KW_T, T) + S * (horner(F_T, T) + math.sqrt(abs(S)) * horner(G_T, T))
    if P == 0:
        return at_zero
    p = TENTH * P
    return at_zero + (horner(AW_T, T) + S * horner(I_T, T) + (horner(BW_T, T) + S * horner(M_T, T)) * p) * p


def bulk_modulus_derivative_s(S, T, P):
    r = math.sqrt(abs(S))
    at_zero = horner(F, T) + horner(G_15, T) * r
    if P == 0:
        return at_zero
    p = TENTH * P
    return at_zero + (horner(I, T) + J_15 * r + horner(M, T) * p) * p


def bulk_modulus_derivative_p(S, T, P):
    r = math.sqrt(S)
    a = horner(AW, T) + S * (horner(I, T) + J * r)
    if P == 0:
        return a
    p = TENTH * P
    b = horner(BW, T) + S * horner(M, T)
    return a + 2 * b * p


def _density_derivative(rho0_derivative, modulus_derivative, S, T, P):
    if P == 0:
        return rho0_derivative
    p = f32(TENTH * P)
    k = secant_bulk_modulus(S, T, P)
    d = f32(k - p)
    n = f32(rho0_derivative * k * d)
    m = f32(rho(S, T, 0) * p)
    return f32((n - m * modulus_derivative(S, T, P)) / (d * d))


def density_derivative_t(S, T, P):
    return _density_derivative(rho_zero_derivative_t(S, T), bulk_modulus_derivative_t, S, T, P)


def density_derivative_s(S, T, P):
    return _density_derivative(rho_zero_derivative_s(S, T), bulk_modulus_derivative_s, S, T, P)


def density_derivative_p(S, T, P):
    p = f32(TENTH * P)
    k = f32(secant_bulk_modulus(S, T, P))
    e = f32(TENTH * rho(S, T, 0))
    return e * (k - p * bulk_modulus_derivative_p(S, T, P)) / ((k - p) * (k - p))


# ---- volume and density family ----------------------------------------------------------------------

STANDARD_OCEAN_VOLUME = const("0.000972662")


def specific_volume(S, T, P):
    """(result, companion)"""
    rho0, in_situ = sea_density(S, T, P)
    return 1 / in_situ, f32(1 / rho0)


def specific_volume_anomaly(v, P):
    if P == 0:
        return v - STANDARD_OCEAN_VOLUME
    p = TENTH * P
    k35 = (const("5.032e-5") * p + const("3.35941")) * p + const("21582.27")
    return v - (1 - p / k35) * STANDARD_OCEAN_VOLUME


def conventional_specific_volume(v):
    return (v - const("0.0009")) * 1000000


def _salt_and_water(S, T, P):
    """v, s, q of the salt and water shares."""
    in_situ = rho(S, T, P)
    v = f32(1 / in_situ)
    s = f32(S / 1000)
    q = density_derivative_s(S, T, P) / (in_situ * in_situ)
    return v, s, q


def sea_salt_density(S, T, P):
    v, s, q = _salt_and_water(S, T, P)
    u = f32(1 - s)
    x = (v - q * u * 1000) / (v * v)
    return s * x, f32(x)


def pure_water_density(S, T, P):
    v, s, q = _salt_and_water(S, T, P)
    x = (q * s * 1000 + v) / (v * v)
    return (1 - s) * x, f32(x)


def sea_salt_specific_volume(S, T, P):
    v, s, q = _salt_and_water(S, T, P)
    u = f32(1 - s)
    salt = v - q * u * 1000
    return s * salt, f32(salt)


def pure_water_specific_volume(S, T, P):
    v, s, q = _salt_and_water(S, T, P)
    water = s * q * 1000 + v
    return (1 - s) * water, f32(water)


# ---- compressibility and expansion ------------------------------------------------------------------


def isothermal_compressibility(S, T, P):
    return f32(density_derivative_p(S, T, P)) / rho(S, T, P)


def haline_contraction(S, T, P):
    return density_derivative_s(S, T, P) / rho(S, T, P)


def thermal_expansion(S, T, P):
    return -(density_derivative_t(S, T, P) / rho(S, T, P))


def thermohaline_derivative(S, T, P):
    return -(density_derivative_t(S, T, P) / density_derivative_s(S, T, P))


# ---- heat capacities (UNESCO 1983) ------------------------------------------------------------------

CP_A0 = consts("-7.643575", "0.1072763", "-1.38385e-3")
CP_B0 = consts("0.1770383", "-4.07718e-3", "5.148e-5")
CP_C0 = consts("4217.4", "-3.720283", "0.1412855", "-2.654387e-3", "2.093236e-5")
CP_A1 = consts("-0.49592", "1.45747e-2", "-3.13885e-4", "2.0357e-6", "1.7168e-8")
CP_B1 = consts("2.4931e-4", "-1.08645e-5", "2.87533e-7", "-4.0027e-9", "2.2956e-11")
CP_C1 = consts("-5.422e-8", "2.638e-9", "-6.5637e-11", "6.136e-13")
CP_A2 = consts("4.9247e-3", "-1.28315e-4", "9.802e-7", "2.5941e-8", "-2.9179e-10")
CP_A2R = consts("-1.2331e-4", "-1.517e-6", "3.122e-8")
CP_B2 = consts("-2.9558e-6", "1.17054e-7", "-2.3905e-9", "1.8448e-11")
CP_C2 = consts("5.54e-10", "-1.7682e-11", "3.513e-13")


def heat_capacity_p(S, T, P):
    r = math.sqrt(S)
    cp0 = (horner(CP_A0, T) + horner(CP_B0, T) * r) * S + horner(CP_C0, T)
    if P == 0:
        return cp0
    p = TENTH * P
    cp1 = ((horner(CP_C1, T) * p + horner(CP_B1, T)) * p + horner(CP_A1, T)) * p
    a2 = (horner(CP_A2, T) + horner(CP_A2R, T) * r) * S
    b2 = (horner(CP_B2, T) + const("9.971e-8") * r) * S
    c2 = (horner(CP_C2, T) - const("1.43e-12") * T * r) * S
    cp2 = ((c2 * p + b2) * p + a2) * p
    return (cp1 + cp0) + cp2


def heat_capacity_v(S, T, P):
    c = f32(heat_capacity_p(S, T, P))
    in_situ = rho(S, T, P)
    ta = f32(T + KELVIN)
    u = f32((1 / in_situ) * ta)
    alpha = -density_derivative_t(S, T, P) / in_situ
    w = f32(alpha * alpha * u)
    kappa = f32(density_derivative_p(S, T, P)) / in_situ
    return c - 10000 * w / kappa


# ---- adiabatic lapse rate, potential temperature, adiabatic compressibility -------------------------

BRYDEN_A = consts("3.5803e-5", "8.5258e-6", "-6.836e-8", "6.6228e-10")
BRYDEN_B = consts("1.8932e-6", "-4.2393e-8")
BRYDEN_C = consts("1.8741e-8", "-6.7795e-10", "8.733e-12", "-5.4481e-14")
BRYDEN_D = consts("-1.1351e-10", "2.7759e-12")
BRYDEN_E = consts("-4.6206e-13", "1.8676e-14", "-2.1687e-16")


def adiabatic_lapse_rate(S, T, P, method):
    if method == 1:
        ds = f32(S - 35)
        pressure_part = (horner(BRYDEN_E, T) * P + (horner(BRYDEN_D, T) * ds + horner(BRYDEN_C, T))) * P
        return horner(BRYDEN_A, T) + horner(BRYDEN_B, T) * ds + pressure_part
    ta = f32(T + KELVIN)
    n = f32(density_derivative_t(S, T, P) * ta * 10000)
    in_situ = rho(S, T, P)
    r = f32(in_situ * in_situ)
    return -n / (heat_capacity_p(S, T, P) * r)


def potential_temperature(S, T, P, Pref, method):
    def gradient(t, p):
        return adiabatic_lapse_rate(S, t, p, method)

    h_full = f32(Pref - P)
    q1 = f32(h_full * gradient(T, P))
    t1 = f32(T + 0.5 * q1)
    h = f32(0.5 * h_full)
    p1 = f32(P + h)
    x2 = h_full * gradient(t1, p1)
    t2 = f32(t1 + const("0.29289323") * (x2 - q1))
    q2 = f32(const("0.58578646") * x2 + const("0.121320345") * q1)
    x3 = h_full * gradient(t2, p1)
    t3 = f32(t2 + const("1.7071068") * (x3 - q2))
    q3 = f32(const("3.4142137") * x3 - const("4.1213202") * q2)
    p2 = f32(p1 + h)
    x4 = h_full * gradient(t3, p2)
    return t3 + (x4 - 2 * q3) / 6


def adiabatic_compressibility(S, T, P):
    in_situ = rho(S, T, P)
    a = f32(f32(density_derivative_p(S, T, P)) / in_situ)
    gamma = f32(adiabatic_lapse_rate(S, T, P, 2))
    b = density_derivative_t(S, T, P)
    return b / in_situ * gamma + a


# ---- enthalpy and entropy ---------------------------------------------------------------------------

ENTHALPY = (consts("3.4086e-3", "-6.3798e-5", "1.3877e-6"), consts("7.935e-4", "1.076e-4", "-6.3923e-7"),
            consts("-4.7989e-4", "6.3787e-6", "-1.1647e-7", "5.717e-10"))
ENTROPY = (consts("1.4218e-3", "-3.1137e-7", "4.2446e-9"), consts("-2.1762e-4", "4.1426e-7", "-1.6285e-9"),
           consts("1.0201e-5", "1.5903e-8", "-2.3525e-10"))


def _salinity_polynomial(coefficients, S, T):
    a, b, c = coefficients
    b_root = f32(horner(b, T)) * math.sqrt(S)
    return (horner(c, T) * S + (horner(a, T) + b_root)) * S * 1000


def specific_enthalpy(S, T):
    return _salinity_polynomial(ENTHALPY, S, T)


def specific_entropy(S, T):
    return _salinity_polynomial(ENTROPY, S, T)


# ---- sound speed ------------------------------------------------------------------------------------

CM_C = [consts("1402.388", "5.03711", "-0.0580852", "0.0003342", "-1.478e-6", "3.1464e-9"),
        consts("0.153563", "0.00068982", "-8.1788e-6", "1.3621e-7", "-6.1185e-10"),
        consts("3.126e-5", "-1.7107e-6", "2.5974e-8", "-2.5335e-10", "1.0405e-12"),
        consts("-9.7729e-9", "3.8504e-10", "-2.3643e-12")]
CM_A = [consts("1.389", "-0.01262", "7.164e-5", "2.006e-6", "-3.21e-8"),
        consts("9.4742e-5", "-1.258e-5", "-6.4885e-8", "1.0507e-8", "-2.0122e-10"),
        consts("-3.9064e-7", "9.1041e-9", "-1.6002e-10", "7.988e-12"),
        consts("1.1e-10", "6.649e-12", "-3.389e-13")]
CM_B = [consts("-0.01922", "-4.42e-5"), consts("7.3637e-5", "1.7945e-7")]
CM_D = consts("0.001727", "-7.9836e-6")


def _wilson(S, T, p):
    k = const
    ds = S - 35
    vt = (((k("7.9851e-6") * T - k("0.0002604")) * T - k("0.044532")) * T + k("4.5721")) * T
    vp = (((k("3.5216e-9") - k("3.3603e-12") * p) * p + k("1.0268e-5")) * p + k("0.160272")) * p
    vs = f32(ds * (k("1.39799") + k("0.00169202") * ds))
    salinity_terms = ((k("7.7711e-7") * T - k("0.011244")) * T + (k("7.7016e-5") - k("1.2943e-7") * p) * p
                      + (k("1.579e-9") * T + k("3.158e-8")) * p * T)
    pressure_terms = ((((k("4.5283e-8") * T + k("7.4812e-6")) * T - k("0.00018607")) * T
                       + ((k("1.8563e-9") * T - k("2.5294e-7")) * T - k("1.9646e-10") * p * T) * p) * p)
    vstp = ds * salinity_terms + pressure_terms
    return vt + k("1449.14") + vp + vs + vstp


def _chen_millero(S, T, p):
    def in_p(polynomials):
        return horner([horner(c, T) for c in polynomials], p)

    return in_p(CM_C) + (in_p(CM_A) + in_p(CM_B) * math.sqrt(S) + (CM_D[0] + CM_D[1] * p) * S) * S


def _chen_millero_li_correction(T, p):
    k = const
    return ((k("0.0029") - k("0.000219") * T + k("1.4e-5") * T * T)
            + ((k("-4.76e-6") + k("3.47e-7") * T - k("2.59e-8") * T * T) + k("2.68e-9") * p) * p) * p


def sound_speed(S, T, P, method):
    p = f32(TENTH * P)
    if method == 1:
        return _wilson(S, T, p)
    if method == 3:
        return _chen_millero(S, T, p)
    if method == 4:
        return _chen_millero(S, T, p) - _chen_millero_li_correction(T, p)
    rho_p = f32(density_derivative_p(S, T, P))
    gamma = f32(adiabatic_lapse_rate(S, T, P, 2))
    rho_t = density_derivative_t(S, T, P)
    return math.sqrt(10000 / (rho_t * gamma + rho_p))


# ---- freezing point and temperature of maximum density ----------------------------------------------


def freezing_temperature(S, P):
    k = const
    bracket = (k("0.001710523") * math.sqrt(S) - k("0.0575")) - f32(k("0.000215499") * S)
    return bracket * S - k("0.000753") * P


def max_density_temperature(S, P, method):
    k = const
    start = f32(k("3.982") - k("0.2229") * S)
    if method == 1:
        if P == 0:
            return start
        p = TENTH * P
        return f32(start - (1 + k("0.000402") * p) * (1 + k("0.00376") * S) * k("0.02004") * p)
    linear = k("0.01819058")
    t, previous = start, 10.0
    for _ in range(30):
        if abs(previous - t) <= k("0.0005") or math.isnan(previous) or math.isnan(t):
            break
        previous = t
        a = f32(k("0.00010227") - k("3.3092e-6") * previous)
        water = previous * previous * ((k("3.268166e-8") * previous - k("4.480332e-6")) * previous
                                       + k("0.0003005055")) + k("0.06793952")
        salt = ((((k("2.155e-8") * previous - k("2.47401e-6")) * previous + k("0.000152876")) * previous
                 - k("0.0040899") + math.sqrt(S) * a) * S)
        x = f32(water + salt)
        if P != 0:
            modulus = f32(secant_bulk_modulus(S, previous, P))
            p = f32(TENTH * P)
            rho0 = rho(S, previous, 0)
            modulus_t = f32(bulk_modulus_derivative_t(S, previous, P))
            q = f32(modulus_t * rho0 / modulus)
            rho_t = f32(density_derivative_t(S, previous, 0))
            x = f32(x - (rho_t + q) * p / modulus)
        t = f32(x / linear)
    return t


# ---- viscosity, surface tension, osmotic pressure ---------------------------------------------------


def dynamic_viscosity(S, T, P):
    k = const
    r = (k("22.6872") - (k("1.0978") + k("0.001827") * T) * T) / (T + k("89.93"))
    water = f32(k("0.001002") * math.pow(10.0, r))
    chlorinity = rho(S, T, P) * S / k("1806.55")
    a = f32(k("0.00010675") + k("5.185e-5") * T)
    b = f32((k("0.002591") + k("3.3e-5") * T) * chlorinity)
    salt = (math.sqrt(chlorinity) * a + 1 + b) * water
    pa = P + k("10.13")
    return (((k("1.3817e-9") - k("2.6362e-11") * T) * T - k("1.8266e-8"))
            + ((k("1.2115e-15") * T - k("6.325e-14")) * T + k("9.8965e-13")) * pa) * pa + salt


def surface_tension(S, T):
    k = const
    return k("0.07562") - (k("0.00013928") + k("3.063e-7") * T) * T + k("2.209e-5") * S


def osmotic_pressure(S, T, P):
    k = const
    r = f32(k("9.4058e-6") * S)
    return (T + KELVIN) * ((k("0.0025096") - k("7.4659e-5") * math.sqrt(S) + r) * S + k("3.287e-5") * P / 10)


# ---- the table --------------------------------------------------------------------------------------

# (S, T, P), as test_last_bit.cpp's states: each value the float nearest its decimal.
STATES = [(const(s), const(t), const(p)) for s, t, p in
          [("35", "10", "1000"), ("40", "40", "10000"), ("17.3", "-3", "7300"), ("0.7", "15.5", "3000"),
           ("42", "25", "0")]]


def rounded_volume(S, T, P):
    return f32(specific_volume(S, T, P)[0])


CASES = [
    ("seaDensity rho0", lambda S, T, P: sea_density(S, T, P)[0]),
    ("seaDensity rho", lambda S, T, P: sea_density(S, T, P)[1]),
    ("secantBulkModulus", secant_bulk_modulus),
    ("densityDerivativeT", density_derivative_t),
    ("densityDerivativeS", density_derivative_s),
    ("densityDerivativeP", density_derivative_p),
    ("bulkModulusDerivativeT", bulk_modulus_derivative_t),
    ("bulkModulusDerivativeS", bulk_modulus_derivative_s),
    ("bulkModulusDerivativeP", bulk_modulus_derivative_p),
    ("specificVolume", lambda S, T, P: specific_volume(S, T, P)[0]),
    ("specificVolume companion", lambda S, T, P: specific_volume(S, T, P)[1]),
    ("specificVolumeAnomaly", lambda S, T, P: specific_volume_anomaly(rounded_volume(S, T, P), P)),
    ("conventionalSpecificVolume", lambda S, T, P: conventional_specific_volume(rounded_volume(S, T, P))),
    ("seaSaltDensity", lambda S, T, P: sea_salt_density(S, T, P)[0]),
    ("seaSaltDensity companion", lambda S, T, P: sea_salt_density(S, T, P)[1]),
    ("pureWaterDensity", lambda S, T, P: pure_water_density(S, T, P)[0]),
    ("pureWaterDensity companion", lambda S, T, P: pure_water_density(S, T, P)[1]),
    ("seaSaltSpecificVolume", lambda S, T, P: sea_salt_specific_volume(S, T, P)[0]),
    ("seaSaltSpecificVolume companion", lambda S, T, P: sea_salt_specific_volume(S, T, P)[1]),
    ("pureWaterSpecificVolume", lambda S, T, P: pure_water_specific_volume(S, T, P)[0]),
    ("pureWaterSpecificVolume companion", lambda S, T, P: pure_water_specific_volume(S, T, P)[1]),
    ("isothermalCompressibility", isothermal_compressibility),
    ("thermohalineDerivative", thermohaline_derivative),
    ("halineContraction", haline_contraction),
    ("thermalExpansion", thermal_expansion),
    ("heatCapacityP", heat_capacity_p),
    ("heatCapacityV", heat_capacity_v),
    ("adiabaticLapseRate 1", lambda S, T, P: adiabatic_lapse_rate(S, T, P, 1)),
    ("adiabaticLapseRate 2", lambda S, T, P: adiabatic_lapse_rate(S, T, P, 2)),
    ("potentialTemperature to 0 dbar, 1", lambda S, T, P: potential_temperature(S, T, P, 0.0, 1)),
    ("potentialTemperature to 0 dbar, 2", lambda S, T, P: potential_temperature(S, T, P, 0.0, 2)),
    ("potentialTemperature to 4000 dbar, 1", lambda S, T, P: potential_temperature(S, T, P, 4000.0, 1)),
    ("potentialTemperature to 4000 dbar, 2", lambda S, T, P: potential_temperature(S, T, P, 4000.0, 2)),
    ("adiabaticCompressibility", adiabatic_compressibility),
    ("specificEnthalpy", lambda S, T, P: specific_enthalpy(S, T)),
    ("specificEntropy", lambda S, T, P: specific_entropy(S, T)),
    ("soundSpeed 1", lambda S, T, P: sound_speed(S, T, P, 1)),
    ("soundSpeed 2", lambda S, T, P: sound_speed(S, T, P, 2)),
    ("soundSpeed 3", lambda S, T, P: sound_speed(S, T, P, 3)),
    ("soundSpeed 4", lambda S, T, P: sound_speed(S, T, P, 4)),
    ("freezingTemperature", lambda S, T, P: freezing_temperature(S, P)),
    ("maxDensityTemperature 1", lambda S, T, P: max_density_temperature(S, P, 1)),
    ("maxDensityTemperature 2", lambda S, T, P: max_density_temperature(S, P, 2)),
    ("dynamicViscosity", dynamic_viscosity),
    ("surfaceTension", lambda S, T, P: surface_tension(S, T)),
    ("osmoticPressure", osmotic_pressure),
]


def hex_literal(x):
    """x as a C++ hexadecimal floating literal without trailing zeros (nan for a NaN)."""
    if math.isnan(x):
        return "nan"
    text = x.hex()
    mantissa, exponent = text.split("p")
    if "." in mantissa:
        mantissa = mantissa.rstrip("0").rstrip(".")
    return mantissa + "p" + exponent


def table():
    return {name: [compute(*state) for state in STATES] for name, compute in CASES}


def check(path):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    listed = {name: [value.strip() for value in values.split(",")]
              for name, values in re.findall(r'\{"([^"]+)",.*?\},\s*\{([^{}]*)\}\}', text, re.S)}
    differences = []
    for name, values in table().items():
        if name not in listed:
            differences.append(f"{name}: not in {path}")
            continue
        expected = [hex_literal(v) for v in values]
        for state, want, have in zip(STATES, expected, listed[name]):
            if want != have:
                differences.append(f"{name} at S={state[0]!r} T={state[1]!r} P={state[2]!r}: "
                                   f"{path} has {have}, the reference gives {want}")
    for name in listed:
        if name not in dict(CASES):
            differences.append(f"{name}: in {path} but not computed here")
    for line in differences:
        print(line)
    print(f"{len(CASES) * len(STATES) - len(differences)} of {len(CASES) * len(STATES)} values agree")
    return 0 if not differences else 1


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--check":
        return check(arguments[1])
    if arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for name, values in table().items():
        print(f'    {{"{name}", {{{", ".join(hex_literal(v) for v in values)}}}}},')
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
