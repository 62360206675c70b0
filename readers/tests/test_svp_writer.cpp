// Each profile format written and read back by a reader of the test's own that follows the layout: the
// header's fields, the line ends (CR LF where the format wants them, LF and no CR elsewhere), the count
// of levels, depths strictly increasing and the point limit.
#include "svp_writer.hpp"

#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace nerlo::readers {
namespace {

struct ReadLevel {
    double depth, speed;
};

struct ReadProfile {
    std::vector<std::string> header; // the lines before the levels
    std::vector<ReadLevel> levels;
};

// The lines of a text, each checked to end in CR LF (crlf) or in LF with no CR anywhere; the text ends
// with a line end.
std::vector<std::string> linesOf(const std::string& text, bool crlf) {
    std::vector<std::string> lines;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without its end";
            break;
        }
        std::string line = text.substr(start, end - start);
        if (crlf) {
            EXPECT_TRUE(!line.empty() && line.back() == '\r') << "no CR before LF: " << line;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
        }
        EXPECT_EQ(line.find('\r'), std::string::npos) << "a stray CR: " << line;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> values;
    for (double value = 0; in >> value;) {
        values.push_back(value);
    }
    return values;
}

// Levels from `first` on, `columns` numbers each (depth and speed first), or at fixed widths.
void readLevels(const std::vector<std::string>& lines, std::size_t first, std::size_t columns,
                ReadProfile& read) {
    for (std::size_t k = first; k < lines.size(); ++k) {
        const std::vector<double> values = numbers(lines[k]);
        EXPECT_EQ(values.size(), columns) << lines[k];
        if (values.size() >= 2) {
            read.levels.push_back({values[0], values[1]});
        }
    }
    read.header.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
}

std::vector<double> fixedWidth(const std::string& line, std::vector<std::size_t> widths) {
    std::vector<double> values;
    std::size_t at = 0;
    for (const std::size_t width : widths) {
        EXPECT_LE(at + width, line.size()) << line;
        values.push_back(std::stod(line.substr(at, width)));
        at += width;
    }
    EXPECT_EQ(at, line.size()) << line;
    return values;
}

// The reader of each format, after its maker's layout.
ReadProfile readBack(SvpFormat format, const std::string& text) {
    ReadProfile read;
    switch (format) {
    case SvpFormat::Asvp: {
        const std::vector<std::string> lines = linesOf(text, false);
        const std::regex header(
            R"(\( SoundVelocity  1\.0 0 (\d{12}) (-?\d+\.\d{7}) (-?\d+\.\d{7}) -1 0 0 (\S+) P (\d{4}) \))");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(lines.at(0), match, header)) << lines.at(0);
        readLevels(lines, 1, 2, read);
        EXPECT_EQ(std::stoul(match[5]), read.levels.size());
        break;
    }
    case SvpFormat::Abs: {
        const std::vector<std::string> lines = linesOf(text, false);
        const std::regex header(
            R"(\( Absorption  1\.0 0 (\d{12}) (-?\d+\.\d{8}) (-?\d+\.\d{8}) -1 0 0 (\S+) P (\d{4}) \))");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(lines.at(0), match, header)) << lines.at(0);
        for (std::size_t k = 1; k < lines.size(); ++k) {
            const std::vector<double> values = numbers(lines[k]);
            EXPECT_EQ(values.size(), 4u);
            EXPECT_EQ(values.back(), 999.0);
            read.levels.push_back({values.at(0), values.at(1)}); // depth and absorption
        }
        read.header = {lines.at(0)};
        EXPECT_EQ(std::stoul(match[5]), read.levels.size());
        break;
    }
    case SvpFormat::Caris: {
        const std::vector<std::string> lines = linesOf(text, true);
        EXPECT_EQ(lines.at(0), "[SVP_VERSION_2]");
        EXPECT_EQ(lines.at(1), "cast.svp");
        const std::regex section(
            R"(Section \d{4}-\d{3} \d{2}:\d{2}:\d{2} -?\d{2}:\d{2}:\d{2}\.\d{2} -?\d{3}:\d{2}:\d{2}\.\d{2})");
        EXPECT_TRUE(std::regex_match(lines.at(2), section)) << lines.at(2);
        readLevels(lines, 3, 2, read);
        break;
    }
    case SvpFormat::Hypack: {
        const std::vector<std::string> lines = linesOf(text, true);
        const std::regex header(R"(FTP NEW 3 -?\d+\.\d{9} -?\d+\.\d{9} \d{2}:\d{2} \d{2}/\d{2}/\d{4})");
        EXPECT_TRUE(std::regex_match(lines.at(0), header)) << lines.at(0);
        readLevels(lines, 1, 2, read);
        break;
    }
    case SvpFormat::Sonardyne: {
        const std::vector<std::string> lines = linesOf(text, false);
        for (std::size_t k = 5; k < lines.size(); ++k) {
            const std::vector<double> values = fixedWidth(lines[k], {12, 12, 12, 12});
            read.levels.push_back({values[0], values[1]});
        }
        read.header.assign(lines.begin(), lines.begin() + 5);
        break;
    }
    case SvpFormat::Elac: {
        const std::vector<std::string> lines = linesOf(text, false);
        EXPECT_EQ(lines.at(3), ".profile 0");
        for (std::size_t k = 4; k < lines.size(); ++k) {
            const std::vector<double> values = fixedWidth(lines[k], {8, 10, 10, 10, 10});
            read.levels.push_back({values[0], values[1]});
        }
        read.header.assign(lines.begin(), lines.begin() + 4);
        break;
    }
    case SvpFormat::Csv: {
        const std::vector<std::string> lines = linesOf(text, false);
        EXPECT_EQ(lines.at(0), "depth,sound-speed,temperature,salinity");
        for (std::size_t k = 1; k < lines.size(); ++k) {
            std::string line = lines[k];
            std::replace(line.begin(), line.end(), ',', ' ');
            const std::vector<double> values = numbers(line);
            EXPECT_EQ(values.size(), 4u) << lines[k];
            read.levels.push_back({values.at(0), values.at(1)});
        }
        read.header = {lines.at(0)};
        break;
    }
    }
    return read;
}

// A cast with a thermocline, 2500 levels 0.1 m apart from 1 m, with what a raw cast may hold: a repeated
// depth, one going back up, a NaN speed.
SoundVelocityProfile longCast() {
    SoundVelocityProfile profile;
    for (int k = 0; k < 2500; ++k) {
        const double z = 1.0 + 0.1 * k;
        const double T = 4 + 16 / (1 + std::exp((z - 80) / 10));
        const double S = 35 - 0.5 / (1 + std::exp((z - 60) / 15));
        const double P = z * 1.007;
        profile.depth.push_back(z);
        profile.temperature.push_back(T);
        profile.salinity.push_back(S);
        profile.pressure.push_back(P);
        std::int32_t chenMillero = 3;
        profile.speed.push_back(
            soundSpeed(static_cast<float>(S), static_cast<float>(T), static_cast<float>(P), chenMillero));
    }
    profile.depth[100] = profile.depth[99];  // repeated
    profile.depth[200] = profile.depth[150]; // back up
    profile.speed[300] = std::nan("");       // no speed
    profile.time = SvpTime{2013, 7, 12, 12, 59, 29};
    profile.latitude = 39.2705;
    profile.longitude = -150.105667;
    profile.source = "cast.cnv";
    return profile;
}

TEST(SvpWriter, EachFormatReadsBackWithItsLayoutAndThePointLimit) {
    const SoundVelocityProfile profile = longCast();
    for (const SvpFormatName& entry : svpFormatNames) {
        SCOPED_TRACE(entry.name);
        SvpOptions options;
        options.fileName = "cast.svp";
        options.frequency = 200;
        const ReadProfile read = readBack(entry.format, writeSvp(profile, entry.format, options));
        ASSERT_FALSE(read.levels.empty());
        EXPECT_LE(read.levels.size(), svpPointLimit);
        EXPECT_GT(read.levels.size(), svpPointLimit - 5); // thinned to the limit, not far below it
        EXPECT_DOUBLE_EQ(read.levels.front().depth, 1.0); // the first level
        EXPECT_NEAR(read.levels.back().depth, profile.depth.back(), 1e-9); // and the last
        for (std::size_t k = 1; k < read.levels.size(); ++k) {
            EXPECT_GT(read.levels[k].depth, read.levels[k - 1].depth) << k;
        }
        if (entry.format != SvpFormat::Abs) {
            EXPECT_NEAR(read.levels.front().speed, profile.speed.front(), 0.005);
            EXPECT_NEAR(read.levels.back().speed, profile.speed.back(), 0.005);
        }
    }
}

// The header's fields: the time, the position and the count.
TEST(SvpWriter, HeadersHoldTheCastsTimeAndPosition) {
    SoundVelocityProfile profile = longCast();
    profile.depth.resize(3);
    profile.speed.resize(3);
    profile.temperature.resize(3);
    profile.salinity.resize(3);
    profile.pressure.resize(3);
    SvpOptions options;
    options.fileName = "cast.svp";
    options.frequency = 12;
    const auto begins = [&](SvpFormat format, const std::string& prefix) {
        const std::string text = writeSvp(profile, format, options);
        EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        return text;
    };
    begins(SvpFormat::Asvp, "( SoundVelocity  1.0 0 201307121259 39.2705000 "
                            "-150.1056670 -1 0 0 NERLO P 0003 )\n1.00 ");
    begins(SvpFormat::Caris, "[SVP_VERSION_2]\r\ncast.svp\r\nSection 2013-193 12:59:29 39:16:13.80 "
                             "-150:06:20.40\r\n1.00 ");
    begins(SvpFormat::Hypack, "FTP NEW 3 39.270500000 -150.105667000 12:59 07/12/2013\r\n1.00 ");
    begins(SvpFormat::Sonardyne, "Sound velocity profile by Nerlo\n12/7/2013\n12:59:29\nProbe: CTD\n"
                                 "Source: cast.cnv\n      1.0000");
    // A Section appended to an existing CARIS file has no file header.
    options.carisFileHeader = false;
    EXPECT_EQ(writeSvp(profile, SvpFormat::Caris, options).substr(0, 8), "Section ");
}

// The absorption file: Francois and Garrison's absorption at each level and its mean over depth.
TEST(SvpWriter, AbsorptionFileHoldsTheAbsorptionAndItsMeanOverDepth) {
    SoundVelocityProfile profile = longCast();
    SvpOptions options;
    options.frequency = 200;
    const ReadProfile read = readBack(SvpFormat::Abs, writeSvp(profile, SvpFormat::Abs, options));
    const double expected =
        soundAbsorption(static_cast<float>(profile.salinity[0]), static_cast<float>(profile.temperature[0]),
                        static_cast<float>(profile.pressure[0]), 39.2705f, 200.0f, 8.0f, 1);
    EXPECT_NEAR(read.levels.front().speed, expected, 0.0005);
    profile.salinity.clear();
    EXPECT_THROW(writeSvp(profile, SvpFormat::Abs, options), std::invalid_argument);
}

// Thinning keeps the shape: between the levels kept, the line through them stays within a few hundredths
// of a metre per second of every level left out.
TEST(SvpWriter, ThinningKeepsTheShape) {
    const SoundVelocityProfile profile = longCast();
    const std::vector<std::size_t> kept = svpLevels(profile, 100);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), profile.depth.size() - 1);
    double worst = 0;
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const std::size_t a = kept[k - 1], b = kept[k];
        for (std::size_t i = a + 1; i < b; ++i) {
            if (!std::isfinite(profile.speed[i]) || profile.depth[i] <= profile.depth[a]) {
                continue;
            }
            const double line = profile.speed[a] + (profile.speed[b] - profile.speed[a]) *
                                                       (profile.depth[i] - profile.depth[a]) /
                                                       (profile.depth[b] - profile.depth[a]);
            worst = std::max(worst, std::abs(profile.speed[i] - line));
        }
    }
    EXPECT_LT(worst, 0.05);
    // A short profile is kept whole, but for its repeated, rising and NaN levels.
    EXPECT_EQ(svpLevels(profile).size(), 2497u > svpPointLimit ? svpPointLimit : 2497u);
}

TEST(SvpWriter, FormatsByName) {
    for (const SvpFormatName& entry : svpFormatNames) {
        EXPECT_EQ(svpFormatNamed(entry.name), entry.format);
        EXPECT_EQ(&svpFormatName(entry.format), &entry);
    }
    EXPECT_FALSE(svpFormatNamed("ASVP"));
}

} // namespace
} // namespace nerlo::readers
