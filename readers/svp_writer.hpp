// Sound-velocity profiles in the files echosounders' acquisition programs read: a profile (depths and
// sound speeds, with the cast's time and position) in, the file's bytes out. The layouts are those of the
// makers' manuals as the public readers of these formats take them (docs/svp.md says which for each).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nerlo::readers {

enum class SvpFormat {
    Asvp,      // Kongsberg .asvp (SIS)
    Abs,       // Kongsberg absorption .abs, one file per frequency
    Caris,     // CARIS .svp, version 2: a Section per cast, CR LF
    Hypack,    // HYPACK .vel, CR LF
    Sonardyne, // Sonardyne .pro
    Elac,      // ELAC .sva
    Csv,       // plain CSV
};

struct SvpFormatName {
    SvpFormat format;
    std::string_view name;      // --format's word and the page's data-format
    std::string_view extension; // of the file written, with its dot
    std::string_view description;
};

inline constexpr SvpFormatName svpFormatNames[] = {
    {SvpFormat::Asvp, "asvp", ".asvp", "Kongsberg SIS sound velocity profile"},
    {SvpFormat::Abs, "abs", ".abs", "Kongsberg SIS absorption profile (one per --frequency)"},
    {SvpFormat::Caris, "caris", ".svp", "CARIS sound velocity file, a Section per cast"},
    {SvpFormat::Hypack, "hypack", ".vel", "HYPACK sound velocity file"},
    {SvpFormat::Sonardyne, "sonardyne", ".pro", "Sonardyne sound velocity profile"},
    {SvpFormat::Elac, "elac", ".sva", "ELAC sound velocity profile"},
    {SvpFormat::Csv, "csv", ".csv", "CSV: depth, sound speed, temperature, salinity"},
};

std::optional<SvpFormat> svpFormatNamed(std::string_view name);
const SvpFormatName& svpFormatName(SvpFormat format);

// The acquisition programs take at most this many levels.
inline constexpr std::size_t svpPointLimit = 1000;

struct SvpTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int dayOfYear() const;
};

// One cast's profile, level by level from the surface down. temperature, salinity and pressure are empty
// or of the depths' size (the formats that carry them write 0 where they are empty).
struct SoundVelocityProfile {
    std::vector<double> depth;       // m
    std::vector<double> speed;       // m/s
    std::vector<double> temperature; // °C
    std::vector<double> salinity;    // practical
    std::vector<double> pressure;    // dbar, for the absorption
    std::optional<SvpTime> time;     // UTC
    std::optional<double> latitude;  // degrees north
    std::optional<double> longitude; // degrees east
    std::string source;              // what the profile comes from (the input's name)
};

// The levels a file holds: those with a finite depth and speed, each deeper than the one kept before it
// (a level at or above it is left out: no repeated depths, none going back up), and at most `limit` of
// them: a longer profile is thinned, keeping its first and last level and, one by one, the level that
// lies farthest (in speed) from the line through the levels kept around it, so that the shape stays.
std::vector<std::size_t> svpLevels(const SoundVelocityProfile& profile, std::size_t limit = svpPointLimit);

struct SvpOptions {
    std::string fileName;        // the CARIS file's second line: its own name
    bool carisFileHeader = true; // false when a Section is appended to an existing CARIS file
    double frequency = 0;        // kHz, of an absorption file
    float pH = 8.0f;             // of an absorption file
};

// The file's bytes for one cast (a CARIS file's Section, after its header when carisFileHeader).
std::string writeSvp(const SoundVelocityProfile& profile, SvpFormat format, const SvpOptions& options = {});

} // namespace nerlo::readers
