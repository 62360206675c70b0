// PSS-78 both ways against UNESCO 1983: its check value, its worked example (p. 9) and its table of the
// conductivity ratio over salinity, temperature and pressure (pp. 13-14), and the scale's range.
#include "kernels/conductivity.hpp"
#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace nerlo {
namespace {

constexpr double siemensPerMetre = milliSiemensPerCentimetrePerSiemensPerMetre;

float salinity(float R, float T, float P) {
    return static_cast<float>(salinityFromRatio(R, T, P));
}

float ratio(float S, float T, float P) {
    return static_cast<float>(conductivityRatio(S, T, P));
}

// The check value lies at 40 °C, outside the scale's temperatures, where the routines compute it.
TEST(PracticalSalinity, GivesUnesco1983sCheckValueBothWays) {
    EXPECT_NEAR(salinityFromRatio(1.888091f, 40.0f, 10000.0f), 40.0000, 0.5e-4);
    EXPECT_NEAR(conductivityRatio(40.0f, 40.0f, 10000.0f), 1.888091, 0.5e-6);
    // The worked example: R = 1.2 at 20 °C and 2000 dbar, S = 37.245628.
    EXPECT_NEAR(salinity(1.2f, 20.0f, 2000.0f), 37.245628, 2e-6);
    EXPECT_NEAR(ratio(37.245628f, 20.0f, 2000.0f), 1.2, 2e-7);
    EXPECT_EQ(salinity(1.0f, 15.0f, 0.0f), 35.0f);
    EXPECT_NEAR(ratio(35.0f, 15.0f, 0.0f), 1.0, 1e-7);
}

// UNESCO 1983's table of R, salinities 35 and 40 (the other salinities' pages are too blurred in the
// scan to read every cell, and so are three cells here), its column at 40 °C beyond the scale included.
struct TableRow {
    float S;
    float P;
    double R[5]; // at 0, 10, 20, 30, 40 °C; 0 where the scan cannot be read
};

constexpr float tableTemperatures[] = {0, 10, 20, 30, 40};

constexpr TableRow conductivityRatioTable[] = {
    {35, 0, {0.676610, 0.887529, 1.116493, 1.359679, 1.613508}},
    {35, 1000, {0.687138, 0.897778, 1.126369, 1.369156, 1.622586}},
    {35, 2000, {0.696945, 0.907346, 1.135602, 1.378024, 1.631085}},
    {35, 3000, {0.706057, 0.916254, 1.144210, 1.386298, 1.639020}},
    {35, 4000, {0.714499, 0.924521, 1.152207, 1.393993, 1.646403}},
    {35, 5000, {0.722293, 0.932167, 1.159613, 1.401122, 1.653247}},
    {35, 6000, {0.729461, 0.939209, 1.166440, 1.407701, 1.659565}},
    {35, 7000, {0.736025, 0.945666, 1.172706, 1.413741, 1.665369}},
    {35, 8000, {0.742002, 0.951555, 1.178425, 1.419257, 1.670672}},
    {35, 9000, {0.747413, 0.956891, 1.183612, 1.424263, 1.675484}},
    {35, 10000, {0.752275, 0.961690, 1.188279, 1.428769, 1.679819}},
    {40, 0, {0.763298, 1.000073, 0, 1.529967, 1.814775}},
    {40, 2000, {0.785595, 1.021844, 1.278102, 1.550212, 1.834216}},
    {40, 3000, {0.795580, 1.031625, 1.287575, 1.559342, 1.842990}},
    {40, 4000, {0.804827, 1.040701, 1.296377, 1.567830, 1.851154}},
    {40, 6000, {0.821209, 1.056821, 1.312037, 1.582949, 1.865705}},
    {40, 7000, {0.828392, 1.063905, 1.318929, 1.589610, 1.872121}},
    {40, 8000, {0.834932, 1.070363, 1.325218, 1.595692, 1.877982}},
    {40, 10000, {0.846168, 1.081478, 1.336054, 1.606179, 1.888091}},
};

TEST(PracticalSalinity, ReproducesUnesco1983sTableOfConductivityRatio) {
    for (const TableRow& row : conductivityRatioTable) {
        for (std::size_t k = 0; k < std::size(tableTemperatures); ++k) {
            if (row.R[k] == 0) {
                continue;
            }
            const float T = tableTemperatures[k];
            SCOPED_TRACE(::testing::Message() << "S = " << row.S << ", T = " << T << ", P = " << row.P);
            const double R = conductivityRatio(row.S, T, row.P);
            // The table's own iteration stopped at 1e-4 in S, about 2.5e-6 in R; it shows to 6e-7.
            EXPECT_NEAR(R, row.R[k], 1e-6);
            // Six decimals of R, and the table's iteration, hold S to about 5e-5 (dS/dR reaches 52 at 0 °C).
            const double S = salinityFromRatio(static_cast<float>(row.R[k]), T, row.P);
            EXPECT_NEAR(S, row.S, 5e-5);
        }
    }
}

// Where the routines compute, the two directions invert each other to float precision (from just inside
// the edges: a salinity on the edge may come back a float outside it, which is NaN).
TEST(PracticalSalinity, RoundTripsWhereItIsComputed) {
    for (float S = 0.01f; S <= 42.0f; S += 0.37f) {
        for (float T = -3.0f; T <= 40.0f; T += 1.3f) {
            for (const float P : {0.0f, 1.5f, 1000.0f, 6000.0f, 11000.0f}) {
                const float R = ratio(S, T, P);
                const float back = salinity(R, T, P);
                // One float ulp of R moves S by up to about 4e-6.
                ASSERT_NEAR(back, S, 6e-6) << S << " " << T << " " << P;
            }
        }
    }
}

// Below S 2, Hill, Dauphinee and Woods (1986) as TEOS-10 scales it (SP_from_C of GSW 3.6.16, given
// T90 = T68 / 1.00024); above 35 °C the scale's own formulas, as there too.
TEST(PracticalSalinity, ExtendsTheScaleAsTeos10Does) {
    const struct {
        float C, T, P;
        double S;
    } teos10[] = {
        {0.05f, 0, 0, 0.043426093},         {0.5f, 0, 0, 0.462381774},     {2.0f, 10, 0, 1.461901804},
        {3.0f, 10, 500, 2.226843807},       {0.2f, 25, 0, 0.094140614},    {1.5f, 25, 2000, 0.737931233},
        {2.9f, 15, 0, 1.898183988},         {3.5f, -1.5f, 0, 3.752799454}, {60.0f, 38, 0, 30.887358231},
        {70.0f, 39.5f, 5000, 34.775521626},
    };
    for (const auto& x : teos10) {
        SCOPED_TRACE(::testing::Message() << "C = " << x.C << ", T = " << x.T << ", P = " << x.P);
        EXPECT_NEAR(salinityFromConductivity(x.C, x.T, x.P), x.S, 2e-6 * x.S + 1e-8);
        EXPECT_NEAR(conductivityFromSalinity(static_cast<float>(x.S), x.T, x.P), x.C, 2e-6 * x.C);
    }
}

// The extension meets the scale at S 2 from either side, and S 0 is the ratio 0.
TEST(PracticalSalinity, IsContinuousAtTheExtensionsEdge) {
    for (const float T : {-3.0f, 0.0f, 15.0f, 30.0f, 40.0f}) {
        for (const float P : {0.0f, 3000.0f}) {
            const double R = conductivityRatio(2.0f, T, P);
            const float below = std::nextafter(static_cast<float>(R), 0.0f);
            const float above = std::nextafter(static_cast<float>(R), 1.0f);
            EXPECT_LT(salinityFromRatio(below, T, P), 2.0);
            EXPECT_GE(salinityFromRatio(above, T, P), 2.0);
            EXPECT_NEAR(salinityFromRatio(below, T, P), salinityFromRatio(above, T, P), 1e-5) << T;
        }
        EXPECT_EQ(conductivityRatio(0.0f, T, 0.0f), 0.0) << T;
    }
}

TEST(PracticalSalinity, IsNotANumberWhereItIsNotComputed) {
    const struct {
        float S, T, P;
    } outside[] = {{-0.01f, 10, 0}, {42.01f, 10, 0}, {35, -3.01f, 0},
                   {35, 40.01f, 0}, {NAN, 10, 0},    {35, NAN, 0}};
    for (const auto& x : outside) {
        EXPECT_TRUE(std::isnan(conductivityRatio(x.S, x.T, x.P))) << x.S << " " << x.T;
        EXPECT_TRUE(std::isnan(conductivityFromSalinity(x.S, x.T, x.P, siemensPerMetre)))
            << x.S << " " << x.T;
    }
    EXPECT_FALSE(std::isnan(conductivityRatio(0.0f, -3.0f, 0)));
    EXPECT_FALSE(std::isnan(conductivityRatio(42.0f, 40.0f, 0)));
    // Ratios whose salinity falls beyond 42, and ratios that are not positive.
    for (const float R : {0.0f, -1.0f, 1.5f, NAN}) {
        EXPECT_TRUE(std::isnan(salinityFromRatio(R, 10.0f, 0.0f))) << R;
    }
    EXPECT_TRUE(std::isnan(salinityFromRatio(1.0f, 40.5f, 0.0f)));
}

TEST(PracticalSalinity, SaysWhereTheScaleItselfHolds) {
    const struct {
        double S;
        float T;
        bool nominal;
    } cases[] = {{2, -2, true},       {42, 35, true},      {1.99, 10, false}, {42.01, 10, false},
                 {35, -2.01f, false}, {35, 35.01f, false}, {NAN, 10, false}};
    for (const auto& x : cases) {
        EXPECT_EQ(withinPss78NominalRange(x.S, x.T), x.nominal) << x.S << " " << x.T;
    }
}

// C(35, 15, 0) = 42.914 mS/cm = 4.2914 S/m.
TEST(Conductivity, GoesThroughTheStandardSeawaterConductivity) {
    EXPECT_EQ(static_cast<float>(salinityFromConductivity(42.914f, 15.0f, 0.0f)), 35.0f);
    EXPECT_NEAR(salinityFromConductivity(4.2914f, 15.0f, 0.0f, siemensPerMetre), 35.0, 4e-6);
    EXPECT_NEAR(conductivityFromSalinity(35.0f, 15.0f, 0.0f), 42.914, 1e-5);
    EXPECT_NEAR(conductivityFromSalinity(35.0f, 15.0f, 0.0f, siemensPerMetre), 4.2914, 1e-6);
    const float C = static_cast<float>(conductivityFromSalinity(37.245628f, 20.0f, 2000.0f));
    EXPECT_NEAR(C, 1.2 * 42.914, 1e-5);
    EXPECT_NEAR(salinityFromConductivity(C / 10.0f, 20.0f, 2000.0f, siemensPerMetre), 37.245628, 1e-5);
}

} // namespace
} // namespace nerlo
