/*
 * Turns one cast's profile into the text of a profile file and looks formats up in the header's
 * table. The writer first picks levels, then prints them: increasingLevels drops unusable and
 * non-deepening ones, thinned cuts the rest to the limit, and writeSvp formats what remains.
 * Levels travel as indexes into the profile's vectors, so one index reads the depth, speed and
 * other columns of the same scan. The filter has to run before the thinning and the absorption
 * means, since both divide by differences of depth that must not be zero. No state is kept between
 * calls.
 */
#include "svp_writer.hpp"

#include "seawater.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <stdexcept>

namespace nerlo::readers {

// The match is exact, case included; an unknown word gives nullopt rather than an exception, so
// the caller decides how to report it.
std::optional<SvpFormat> svpFormatNamed(std::string_view name) {
    for (const SvpFormatName& entry : svpFormatNames) {
        if (entry.name == name) {
            return entry.format;
        }
    }
    return std::nullopt;
}

// The reference points into the constant table and stays valid for the whole run. A new enumerator
// needs a row there, or this throws.
const SvpFormatName& svpFormatName(SvpFormat format) {
    for (const SvpFormatName& entry : svpFormatNames) {
        if (entry.format == format) {
            return entry;
        }
    }
    throw std::invalid_argument("no such profile format");
}

int SvpTime::dayOfYear() const {
    constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The clamp keeps the index inside the table for a month out of range; the day is added
    // unchecked. 1 March 2024 gives 59 + 1 + 1 = 61, and 1 March 2023 gives 60.
    return daysBefore[std::clamp(month, 1, 12) - 1] + day + (leap && month > 2 ? 1 : 0);
}

namespace {

// The depth's decimals in each format: the levels kept differ in their written depths too.
int depthDecimals(SvpFormat format) {
    // These must agree with the depth precision in writeSvp's format strings; otherwise two
    // different levels could print the same depth.
    switch (format) {
    case SvpFormat::Abs:
        return 3;
    case SvpFormat::Sonardyne:
        return 4;
    default:
        return 2;
    }
}

// The written depth in units of its last decimal.
std::int64_t writtenDepth(double depth, int decimals) {
    return std::llround(depth * std::pow(10.0, decimals));
}

// Returns indexes into the profile, not depths. If depth and speed differ in length, the surplus
// of the longer one is ignored.
std::vector<std::size_t> increasingLevels(const SoundVelocityProfile& profile, int decimals) {
    std::vector<std::size_t> kept;
    const std::size_t count = std::min(profile.depth.size(), profile.speed.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double depth = profile.depth[i];
        // The bound on depth keeps writtenDepth's rounding within 64 bits: 1e9 with four decimals
        // is 1e13.
        if (!std::isfinite(depth) || !std::isfinite(profile.speed[i]) || std::abs(depth) > 1e9) {
            continue;
        }
        // Depths are compared as they will be printed. 10.001 and 10.004 are both 1000 at two
        // decimals, so the second is dropped; at three decimals they are 10001 and 10004 and both
        // stay.
        if (!kept.empty() &&
            writtenDepth(depth, decimals) <= writtenDepth(profile.depth[kept.back()], decimals)) {
            continue;
        }
        kept.push_back(i);
    }
    return kept;
}

// Thinning: the segment between two kept levels whose inner level lies farthest from their line is split
// there first (the greedy, top-down form of Douglas and Peucker's simplification, stopped at the limit).
std::vector<std::size_t> thinned(const SoundVelocityProfile& profile, const std::vector<std::size_t>& levels,
                                 std::size_t limit) {
    // A limit below 2 cannot hold both end levels, so the list comes back whole. Past this point
    // there are at least three levels, so front and back exist and differ.
    if (levels.size() <= limit || limit < 2) {
        return levels;
    }
    struct Segment {
        double distance;
        std::size_t first, last, farthest; // positions in levels
        // Puts the largest distance on top of the queue; on a tie the shallower level goes first,
        // which makes the result repeatable.
        bool operator<(const Segment& other) const {
            return distance != other.distance ? distance < other.distance : farthest > other.farthest;
        }
    };
    const auto segment = [&](std::size_t first, std::size_t last) {
        // Starting at -1 lets a level exactly on the line (distance 0) still be chosen. If
        // farthest remains equal to first, the segment has no inner level.
        Segment s{-1, first, last, first};
        const double z0 = profile.depth[levels[first]], c0 = profile.speed[levels[first]];
        const double z1 = profile.depth[levels[last]], c1 = profile.speed[levels[last]];
        for (std::size_t k = first + 1; k < last; ++k) {
            const double z = profile.depth[levels[k]];
            // The speed interpolated at this depth: between 1500 at 0 m and 1510 at 100 m the line
            // gives 1505 at 50 m, so a level of 1508 there is 3 away.
            const double line = c0 + (c1 - c0) * (z - z0) / (z1 - z0);
            const double distance = std::abs(profile.speed[levels[k]] - line);
            if (distance > s.distance) {
                s.distance = distance;
                s.farthest = k;
            }
        }
        return s;
    };
    std::vector<bool> keep(levels.size(), false);
    // The two ends are kept from the start, hence the count begins at 2.
    keep.front() = keep.back() = true;
    std::size_t kept = 2;
    std::priority_queue<Segment> open;
    open.push(segment(0, levels.size() - 1));
    while (kept < limit && !open.empty()) {
        const Segment s = open.top();
        open.pop();
        if (s.farthest == s.first) {
            continue; // no level inside
        }
        keep[s.farthest] = true;
        ++kept;
        // Both halves share the split level and are measured again, each against its own new line.
        open.push(segment(s.first, s.farthest));
        open.push(segment(s.farthest, s.last));
    }
    std::vector<std::size_t> result;
    // Levels were chosen by distance; walking the marks in order restores increasing depth.
    for (std::size_t k = 0; k < levels.size(); ++k) {
        if (keep[k]) {
            result.push_back(levels[k]);
        }
    }
    return result;
}

// Stands in 0 for a column that is empty or too short and for a value that is not finite, so fixed
// columns stay filled.
double valueAt(const std::vector<double>& values, std::size_t i) {
    return i < values.size() && std::isfinite(values[i]) ? values[i] : 0.0;
}

SvpTime timeOf(const SoundVelocityProfile& profile) {
    return profile.time.value_or(SvpTime{});
}

// dd:mm:ss.ss with its sign, the degrees in `width` digits.
std::string degreesMinutesSeconds(double degrees, int width) {
    const double magnitude = std::abs(degrees);
    // Rounding to hundredths of an arc second comes before the split, so seconds never print as
    // 60.00: 12.99999999 becomes 4680000 hundredths and prints 13:00:00.00.
    std::int64_t hundredths = std::llround(magnitude * 360000.0);
    const std::int64_t whole = hundredths / 360000;
    hundredths -= whole * 360000;
    const std::int64_t minutes = hundredths / 6000;
    hundredths -= minutes * 6000;
    // The sign is printed apart because the whole degrees may be 0: -0.5 with width 2 gives
    // -00:30:00.00. The width does not count the sign.
    return fmt::format("{}{:0{}d}:{:02d}:{:05.2f}", degrees < 0 ? "-" : "", whole, width, minutes,
                       static_cast<double>(hundredths) / 100.0);
}

// The absorption at each kept level (Francois and Garrison) and its mean over depth from the first level
// (the trapezoidal rule), as the absorption files hold them.
void absorptions(const SoundVelocityProfile& profile, const std::vector<std::size_t>& levels,
                 const SvpOptions& options, std::vector<double>& at, std::vector<double>& mean) {
    if (profile.salinity.size() != profile.depth.size() ||
        profile.temperature.size() != profile.depth.size() ||
        profile.pressure.size() != profile.depth.size()) {
        throw std::invalid_argument(
            "an absorption file needs the temperature, salinity and pressure of the levels");
    }
    const auto frequency = static_cast<float>(options.frequency);
    double integral = 0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const std::size_t i = levels[k];
        // A missing latitude is taken as 45 degrees for the calculation, although writeSvp prints
        // 0 in the header.
        const float latitude = static_cast<float>(profile.latitude.value_or(45.0));
        at.push_back(static_cast<float>(soundAbsorption(
            static_cast<float>(profile.salinity[i]), static_cast<float>(profile.temperature[i]),
            static_cast<float>(profile.pressure[i]), latitude, frequency, options.pH, 1)));
        // The first level has no thickness above it, so its mean is its own value; the general
        // formula would divide by zero.
        if (k == 0) {
            mean.push_back(at.back());
            continue;
        }
        const double thickness = profile.depth[i] - profile.depth[levels[k - 1]];
        // Absorptions 60, 62 and 66 at 0, 10 and 30 m add 610 and then 1280, giving means of 61
        // and 1890 / 30 = 63.
        integral += 0.5 * (at[k] + at[k - 1]) * thickness;
        mean.push_back(integral / (profile.depth[i] - profile.depth[levels.front()]));
    }
}

} // namespace

// Filters at two decimals, so the levels may differ from those writeSvp keeps for the formats with
// three or four.
std::vector<std::size_t> svpLevels(const SoundVelocityProfile& profile, std::size_t limit) {
    return thinned(profile, increasingLevels(profile, 2), limit);
}

std::string writeSvp(const SoundVelocityProfile& profile, SvpFormat format, const SvpOptions& options) {
    const std::vector<std::size_t> levels =
        thinned(profile, increasingLevels(profile, depthDecimals(format)), svpPointLimit);
    const SvpTime t = timeOf(profile);
    const double latitude = profile.latitude.value_or(0.0);
    const double longitude = profile.longitude.value_or(0.0);
    const auto depth = [&](std::size_t i) { return profile.depth[i]; };
    const auto speed = [&](std::size_t i) { return profile.speed[i]; };
    std::string out;
    switch (format) {
    case SvpFormat::Asvp:
        // The count is taken after the filter and the thinning, so it matches the rows below; the
        // limit of 1000 fits its four digits.
        out = fmt::format(
            "( SoundVelocity  1.0 0 {:04d}{:02d}{:02d}{:02d}{:02d} {:.7f} {:.7f} -1 0 0 NERLO P {:04d} )\n",
            t.year, t.month, t.day, t.hour, t.minute, latitude, longitude, levels.size());
        for (const std::size_t i : levels) {
            out += fmt::format("{:.2f} {:.2f}\n", depth(i), speed(i));
        }
        break;
    case SvpFormat::Abs: {
        std::vector<double> at, mean;
        absorptions(profile, levels, options, at, mean);
        out = fmt::format(
            "( Absorption  1.0 0 {:04d}{:02d}{:02d}{:02d}{:02d} {:.8f} {:.8f} -1 0 0 NERLO P {:04d} )\n",
            t.year, t.month, t.day, t.hour, t.minute, latitude, longitude, levels.size());
        // at and mean run parallel to levels and take k, while the profile's own vectors take
        // levels[k].
        for (std::size_t k = 0; k < levels.size(); ++k) {
            out += fmt::format("{:.3f} {:.3f} {:.3f} 999.000\n", depth(levels[k]), at[k], mean[k]);
        }
        break;
    }
    case SvpFormat::Caris:
        // Without the header the text starts at its Section line, ready to follow earlier
        // Sections.
        if (options.carisFileHeader) {
            out = fmt::format("[SVP_VERSION_2]\r\n{}\r\n", options.fileName);
        }
        out += fmt::format("Section {:04d}-{:03d} {:02d}:{:02d}:{:02d} {} {}\r\n", t.year, t.dayOfYear(),
                           t.hour, t.minute, t.second, degreesMinutesSeconds(latitude, 2),
                           degreesMinutesSeconds(longitude, 3));
        for (const std::size_t i : levels) {
            out += fmt::format("{:.2f} {:.2f}\r\n", depth(i), speed(i));
        }
        break;
    case SvpFormat::Hypack:
        out = fmt::format("FTP NEW 3 {:.9f} {:.9f} {:02d}:{:02d} {:02d}/{:02d}/{:04d}\r\n", latitude,
                          longitude, t.hour, t.minute, t.month, t.day, t.year);
        for (const std::size_t i : levels) {
            out += fmt::format("{:.2f} {:.2f}\r\n", depth(i), speed(i));
        }
        break;
    case SvpFormat::Sonardyne:
        // Five rows: title, date, time, probe, comment; then depth, speed, salinity, temperature.
        out = "Sound velocity profile by Nerlo\n";
        // A cast without a time still fills both rows with 0, keeping the heading at five rows.
        out += profile.time
                   ? fmt::format("{}/{}/{}\n{}:{}:{}\n", t.day, t.month, t.year, t.hour, t.minute, t.second)
                   : std::string("0\n0\n");
        out += "Probe: CTD\n";
        out += fmt::format("Source: {}\n", profile.source.empty() ? "0" : profile.source);
        for (const std::size_t i : levels) {
            out += fmt::format("{:12.4f}{:12.4f}{:12.4f}{:12.4f}\n", depth(i), speed(i),
                               valueAt(profile.salinity, i), valueAt(profile.temperature, i));
        }
        break;
    case SvpFormat::Elac:
        out = "# depth   veloc.    temp.     salin.    cond.\n"
              "# [m]     [m/s]     [degC]    [o/oo]    [mmho/cm]\n"
              "\n"
              ".profile 0\n";
        for (const std::size_t i : levels) {
            const double S = valueAt(profile.salinity, i), T = valueAt(profile.temperature, i);
            // Without salinity and pressure of full length the conductivity is written as 0, which
            // also keeps the pressure index in range.
            const double conductivity =
                profile.salinity.size() == profile.depth.size() &&
                        profile.pressure.size() == profile.depth.size()
                    ? conductivityFromSalinity(static_cast<float>(S), static_cast<float>(T),
                                               static_cast<float>(profile.pressure[i]))
                    : 0.0;
            out += fmt::format("{:8.2f}{:10.2f}{:10.2f}{:10.2f}{:10.2f}\n", depth(i), speed(i), T, S,
                               std::isfinite(conductivity) ? conductivity : 0.0);
        }
        break;
    case SvpFormat::Csv:
        out = "depth,sound-speed,temperature,salinity\n";
        for (const std::size_t i : levels) {
            // Unlike valueAt, this leaves a missing value as an empty cell, so it can be told from
            // a measured 0.
            const auto cell = [&](const std::vector<double>& values) {
                return i < values.size() && std::isfinite(values[i]) ? fmt::format("{:.4f}", values[i])
                                                                     : std::string();
            };
            out += fmt::format("{:.2f},{:.3f},{},{}\n", depth(i), speed(i), cell(profile.temperature),
                               cell(profile.salinity));
        }
        break;
    }
    return out;
}

} // namespace nerlo::readers
