// What nerlo-calc computes along a CTD cast besides the catalogue's properties, and the options that say how
// the cast's inputs are to be read.
#pragma once

#include "property_catalogue.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nerlo::readers {

// The columns a table may get besides the properties: inputs derived from others, and the quantities
// of a cast's profile.
enum class CastQuantity {
    Salinity,         // the salinity read, or PSS-78 from the conductivity
    Conductivity,     // the conductivity read, or from the salinity, in the conductivity unit
    Depth,            // from the pressure and the latitude, m
    Pressure,         // the pressure read, or from the depth and the latitude, dbar
    PotentialDensity, // at the reference pressure, kg m^-3
    // Along the cast, from its levels in increasing pressure:
    N2,                  // Brunt-Vaisala frequency squared between a level and the one above it, s^-2
    GeopotentialAnomaly, // from the sea surface, or relative to the reference pressure, m^2 s^-2
    MeanSoundSpeed,      // the harmonic mean over depth from the cast's first level, m/s
    DescentRate,         // of the depth over the scans' times, m/s, positive down
    Absorption,          // of sound at the frequency given, dB/km (not along the cast: at each level)
};

struct CastQuantityName {
    CastQuantity quantity;
    std::string_view name; // on the command line and as the column's header
    std::string_view description;
    std::string_view englishName; // as the properties' English column names them, for axes and headers
    std::string_view siUnit;      // in the properties' notation; "" for the conductivity unit of the run
};

inline constexpr CastQuantityName castQuantityNames[] = {
    {CastQuantity::Salinity, "salinity", "practical salinity (PSS-78 from the conductivity if not given)",
     "sea water practical salinity (PSS-78)", "1"},
    {CastQuantity::Conductivity, "conductivity", "conductivity, in the conductivity unit",
     "sea water electrical conductivity", ""},
    {CastQuantity::Depth, "depth", "depth from the pressure and the latitude, m",
     "depth below the sea surface", "m"},
    {CastQuantity::Pressure, "pressure", "pressure (from the depth and the latitude if not given), dbar",
     "sea water pressure", "dbar"},
    {CastQuantity::PotentialDensity, "potential-density",
     "potential density at the reference pressure, kg/m3", "sea water potential density", "kg m-3"},
    {CastQuantity::N2, "n2", "Brunt-Vaisala frequency squared from the level above in the cast, s^-2",
     "square of the Brunt-Vaisala frequency", "s-2"},
    {CastQuantity::GeopotentialAnomaly, "geopotential-anomaly",
     "geopotential anomaly from the surface (or the reference pressure), m2/s2", "geopotential anomaly",
     "m2 s-2"},
    {CastQuantity::MeanSoundSpeed, "mean-sound-speed", "mean sound speed from the cast's first level, m/s",
     "mean speed of sound in sea water from the cast's first level", "m s-1"},
    {CastQuantity::DescentRate, "descent-rate", "descent rate of the depth over the scans' times, m/s",
     "descent rate of the instrument, positive down", "m s-1"},
    {CastQuantity::Absorption, "absorption", "sound absorption at --frequency, dB/km",
     "sound absorption in sea water", "dB km-1"},
};

// The formulas of the sound absorption, by method number (method k is absorptionMethods[k - 1]): the
// words of nerlo-calc's --absorption and of the Python keyword, and where each is published.
struct AbsorptionMethod {
    std::string_view word;
    std::string_view englishName;
    std::string_view reference;
};
inline constexpr AbsorptionMethod absorptionMethods[] = {
    {"francois-garrison", "Francois and Garrison", "J. Acoust. Soc. Am. 72, 896 and 1879 (1982)"},
    {"fisher-simmons", "Fisher and Simmons (for S 35 and pH 8)", "J. Acoust. Soc. Am. 62, 558 (1977)"},
    {"ainslie-mccolm", "Ainslie and McColm", "J. Acoust. Soc. Am. 103, 1671 (1998)"},
};

std::optional<CastQuantity> findCastQuantity(std::string_view name);
std::string_view castQuantityName(CastQuantity quantity);

// A column of a table's output: a property or a quantity of the cast.
using TableColumn = std::variant<PropertyId, CastQuantity>;

enum class TemperatureScale { Ipts68, Its90 };
enum class ConductivityUnit { MilliSiemensPerCentimetre, SiemensPerMetre, MicroSiemensPerCentimetre };

// From a raw cast to a profile, in this order: the file's flags and the loop edit, the segment, the bins,
// then the derived quantities from the bins' means (cast_processing.hpp).
struct CastProcessing {
    bool downcast = false;
    bool upcast = false;
    bool loopEdit = false;
    double soakDepth = 0;          // dbar: the surface band the descent proper starts below
    double minVelocity = 0.25;     // m/s, of the loop edit
    double rateWindow = 2;         // s, of the descent rate
    std::optional<double> binSize; // dbar, or m by depth
    bool binByDepth = false;

    bool any() const { return downcast || upcast || loopEdit || binSize.has_value(); }
};

struct CastOptions {
    std::vector<TableColumn> columns; // every requested column, in the command line's order
    TemperatureScale temperatureScale = TemperatureScale::Ipts68;
    bool temperatureScaleGiven = false;
    std::optional<ConductivityUnit> conductivityUnit;
    std::optional<float> latitude;          // degrees north, for every row
    std::optional<float> referencePressure; // dbar
    std::optional<std::string> castColumn;  // the column whose changes start a new cast
    CastProcessing processing;
    std::optional<float> frequency;    // kHz, of the absorption
    float pH = 8.0f;                   // of the absorption
    std::int32_t absorptionMethod = 1; // a number of absorptionMethods
};

} // namespace nerlo::readers
