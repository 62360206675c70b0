"""The docstrings of nerlo's functions, and the names and units an xarray result carries: numpy-style
help built from the catalogue, the method tables and an example computed when the package is imported."""

import textwrap

from . import _nerlo

_FIELD_LIMITS = _nerlo.field_limits()


# The catalogue's English name and unit of each property (an xarray result's long_name and units).
_ENGLISH = {name.replace("-", "_"): (english, unit) for name, english, unit in _nerlo.english_catalogue()}


class Described:
    """What a function computes: a sentence for its help, a CF standard name if one exists, notes, and
    for a function that is not a property of the catalogue its English name and unit."""

    def __init__(self, text, standard_name=None, notes=(), long_name=None, unit=None):
        self.text = text
        self.standard_name = standard_name
        self.notes = notes
        self.long_name = long_name
        self.unit = unit

    def attributes(self, name):
        long_name, unit = _ENGLISH.get(name, (self.long_name, self.unit))
        attributes = {"units": unit, "long_name": long_name}
        if self.standard_name:
            attributes["standard_name"] = self.standard_name
        return attributes


_FREEZING_NOTE = (
    "The UNESCO 1983 freezing-point formula (Millero 1978) holds from 4 to 40 in salinity and to 500 dbar "
    "only; the calculator computes it over the whole pressure field."
)

# What each function computes, for its help.
DESCRIBED = {
    "adiabatic_lapse_rate": Described(
        "Adiabatic temperature gradient, °C per dbar."),
    "adiabatic_compressibility": Described(
        "Adiabatic compressibility, per dbar (always with the EOS-80 gradient)."),
    "specific_volume_anomaly": Described(
        "Specific volume anomaly, m³ kg⁻¹: the specific volume (rounded to float) less that of the standard "
        "ocean (S = 35, T = 0 °C) at the same pressure."),
    "isothermal_compressibility": Described(
        "Isothermal compressibility, per dbar."),
    "thermohaline_derivative": Described(
        "Thermohaline derivative, unit of salinity per °C: the ratio of thermal expansion to haline "
        "contraction."),
    "bulk_modulus": Described(
        "Secant bulk modulus of EOS-80, bar (the calculator's unit text says дцб)."),
    "dynamic_viscosity": Described("Dynamic viscosity, N s m⁻²."),
    "osmotic_pressure": Described("Osmotic pressure, bar."),
    "sea_salt_density": Described(
        "The share of sea salt in the in-situ density, kg m⁻³."),
    "pure_water_density": Described(
        "The share of pure water in the in-situ density, kg m⁻³."),
    "density": Described(
        "In-situ density of EOS-80, kg m⁻³.", "sea_water_density"),
    "surface_tension": Described(
        "Surface tension, N m⁻¹ (pressure does not enter)."),
    "potential_temperature": Described(
        "Potential temperature, °C: the temperature of the water brought adiabatically from P to the "
        "reference pressure (the sea surface, 0 dbar, unless reference_pressure says otherwise).",
        "sea_water_potential_temperature"),
    "sound_speed": Described(
        "Speed of sound, m s⁻¹.", "speed_of_sound_in_sea_water"),
    "haline_contraction": Described(
        "Haline contraction coefficient, per unit of salinity."),
    "freezing_temperature": Described(
        "Freezing temperature, °C (temperature does not enter).",
        notes=(_FREEZING_NOTE,),
    ),
    "max_density_temperature": Described(
        "Temperature of maximum density, °C (temperature does not enter). The EOS-80 iteration gives NaN "
        "where it does not converge."),
    "thermal_expansion": Described(
        "Thermal expansion coefficient, per °C."),
    "heat_capacity_p": Described(
        "Specific heat capacity at constant pressure, J kg⁻¹ °C⁻¹."),
    "heat_capacity_v": Described(
        "Specific heat capacity at constant volume, J kg⁻¹ °C⁻¹."),
    "specific_enthalpy": Described(
        "Specific enthalpy counted from pure water at the same temperature (zero at S = 0; the calculator "
        "shows no unit). Pressure does not enter."),
    "specific_entropy": Described(
        "Specific entropy counted from pure water at the same temperature (zero at S = 0; the calculator "
        "shows no unit). Pressure does not enter."),
    "sea_salt_specific_volume": Described(
        "The share of sea salt in the specific volume, m³ kg⁻¹."),
    "pure_water_specific_volume": Described(
        "The share of pure water in the specific volume, m³ kg⁻¹."),
    "specific_volume": Described("Specific volume 1/ρ, m³ kg⁻¹."),
    "conventional_specific_volume": Described(
        "Conventional specific volume (v - 0.0009)·10⁶ of the specific volume v rounded to float, "
        "dimensionless."),
    "potential_density": Described(
        "Potential density, kg m⁻³: the EOS-80 density at the reference pressure of the water brought there "
        "adiabatically (its potential temperature referred to that pressure, rounded to float). At the "
        "default reference pressure 0 it is σθ + 1000; σ₂ and σ₄ are reference_pressure=2000 and 4000, less "
        "1000.",
        "sea_water_potential_density",
        long_name="sea water potential density",
        unit="kg m-3",
    ),
}

# The long name and unit of each catalogue property from the catalogue's English column, which nerlo-calc
# list --english and the web pages show too; a property without a sentence above is described by its
# long name.
for _name, _long_name, _unit in _nerlo.english_catalogue():
    _sentence = f"{_long_name[:1].upper()}{_long_name[1:]}, {_unit}."
    _described = DESCRIBED.setdefault(_name.replace("-", "_"), Described(_sentence, _unit, _long_name))
    _described.long_name, _described.unit = _long_name, _unit
del _name, _long_name, _unit, _sentence, _described

# The methods' English names and references are the catalogue's (_nerlo.method_table); what a user of
# other libraries needs to know about some of them besides:
METHOD_REMARKS = {
    ("lapse_rate", "eos80"): "the calculator's default; potential temperatures up to 11 mK from Bryden's",
    ("sound_speed", "eos80"): "the calculator's default, from the EOS-80 adiabatic compressibility; up to "
    "0.91 m/s from Chen–Millero",
    ("sound_speed", "chen-millero"): "the UNESCO 1983 standard, as python-seawater computes it",
    ("sound_speed", "chen-millero-li"): "Chen–Millero less Millero and Li's correction for cold, deep water",
    ("sound_speed", "del-grosso"): "Sea-Bird's svDM; fitted over 0 to 30 °C, S 30 to 40, 0 to 1000 kg/cm², "
    "not offered by the calculator's settings dialog",
}
METHOD_NAMES = {
    keyword: {word: (english_name, reference) for word, _, english_name, reference in words}
    for keyword, words, _, _ in _nerlo.method_table()
}


def _method_text(keyword, word):
    english_name, reference = METHOD_NAMES[keyword][word]
    notes = [note for note in (reference, METHOD_REMARKS.get((keyword, word))) if note and note not in english_name]
    return f'"{word}": {english_name}' + (f" ({'; '.join(notes)})." if notes else ".")


_INPUT_UNITS = {letter: unit for letter, _, unit, _, _ in _nerlo.input_table()}  # the catalogue's
_INPUT_TEXTS = {
    "S": "Practical salinity, {0:g} to {1:g}.",
    "T": "Temperature, " + _INPUT_UNITS["T"] + ", {0:g} to {1:g}. IPTS-68 as UNESCO 1983 takes it, or "
    'ITS-90 with temperature_scale="its90".',
    "P": "Pressure, " + _INPUT_UNITS["P"] + " (0 at the sea surface), {0:g} to {1:g}.",
    "reference_pressure": "The pressure the water is brought to, " + _INPUT_UNITS["Pref"] + ", {0:g} to {1:g}; "
    "0 (the sea surface) unless given.",
}
_LIMIT_OF = {"S": "S", "T": "T", "P": "P", "reference_pressure": "Pref"}
_EXAMPLE_STATE = {"S": 35, "T": 10, "P": 1000}


def _wrap(text):
    return textwrap.fill(
        text, width=100, initial_indent="    ", subsequent_indent="    ", break_on_hyphens=False
    )


def _bullet(text):
    return textwrap.fill(
        text, width=100, initial_indent="    - ", subsequent_indent="      ", break_on_hyphens=False
    )


def docstring(function, functions, properties, method_choices):
    """Numpy-style help: what the function computes, its arguments with their limits, its methods and
    their references, what it returns, and an example."""
    name = function.__name__
    described = DESCRIBED[name]
    parameters = function.__signature__.parameters
    entry = next((p for p in properties if p.function == name), None)
    lines = [textwrap.fill(described.text, width=100), "", "Parameters", "----------"]
    for input_name in parameters:
        if input_name in _INPUT_TEXTS and parameters[input_name].kind.name == "POSITIONAL_OR_KEYWORD":
            optional = ", optional" if input_name == "reference_pressure" else ""
            limits = _FIELD_LIMITS[_LIMIT_OF[input_name]]
            lines += [f"{input_name} : array_like{optional}", _wrap(_INPUT_TEXTS[input_name].format(*limits))]
    for input_name in ("S", "T", "P"):
        if input_name in parameters and parameters[input_name].kind.name == "KEYWORD_ONLY":
            lines += [
                f"{input_name} : array_like, optional",
                _wrap("Not used: ignored (a numpy array still broadcasts like the others)."),
            ]
    method = next((p for p in parameters if p in method_choices), None)
    if method:
        choice = method_choices[method]
        lines.append(f'{method}, method : str, default "{choice.default}"')
        lines += [_bullet(_method_text(method, word)) for word in choice.words]
    if "temperature_scale" in parameters:
        takes_t = parameters["T"].kind.name == "POSITIONAL_OR_KEYWORD"
        gives_t = described.attributes(name)["units"] == "degC"
        of = {(True, False): "T", (True, True): "T and of the result", (False, True): "the result"}
        text = (f'The scale of {of[takes_t, gives_t]}. "ipts68": IPTS-68, which the UNESCO 1983 formulas '
                'take (the calculator\'s own numbers). "its90": ITS-90, as CTDs, TEOS-10 and gsw give it')
        if takes_t:
            text += "; T68 = 1.00024 T90, rounded to float32, before the formulas. The limits apply to T as given"
        if gives_t:
            text += "; the result comes back as T90 = T68 / 1.00024, rounded to float32"
        lines += ['temperature_scale : {"ipts68", "its90"}, default "ipts68"', _wrap(text + ".")]
    lines += [
        "out : numpy.ndarray of float32, optional",
        _wrap("Where to put the result (of the broadcast shape), as for any ufunc."),
        "where : array_like of bool, optional",
        _wrap("Only the elements where it is True are computed; the others of out are left as they are."),
        "",
        "Returns",
        "-------",
        "numpy.ndarray of float32",
        _wrap(
            "The broadcast shape of the arguments (a numpy float32 when all are scalars; a masked array, "
            "pandas Series, xarray DataArray or dask array for such inputs); NaN where an input the function "
            "takes is NaN or outside its limits (see in_limits). Single precision, the calculator's own "
            "values: neighbouring densities above 1024 kg m⁻³ are 1.2e-4 apart, so a difference along a cast "
            "is to be taken from unrounded values (the library's cast quantities), not from these."
        ),
    ]
    notes = list(described.notes)
    if entry is not None:
        unit = f'unit "{entry.unit}"' if entry.unit else "no unit text"
        notes.append(f'The calculator\'s catalogue entry {entry.id}: "{entry.russian_name}", {unit}.')
    if notes:
        lines += ["", "Notes", "-----", "\n\n".join(textwrap.fill(note, width=100) for note in notes)]
    arguments = [_EXAMPLE_STATE[n] for n in parameters if n in _EXAMPLE_STATE and parameters[n].kind.name == "POSITIONAL_OR_KEYWORD"]
    value = functions[name](*arguments)
    call = f"nerlo.{name}({', '.join(map(str, arguments))})"
    lines += ["", "Examples", "--------", f">>> print({call})", str(value)]
    return "\n".join(lines)
