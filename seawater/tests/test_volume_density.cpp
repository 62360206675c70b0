#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace nerlo {
namespace {

double inSituDensity(const SeaState& x) {
    float companion = 0;
    return density(x.S, x.T, x.P, companion);
}

TEST(SpecificVolume, IsTheReciprocalDensityWithTheZeroPressureVolumeAsCompanion) {
    test::forEachGridPoint([](const SeaState& x) {
        float companion = -1;
        const double v = specificVolume(x.S, x.T, x.P, companion);
        EXPECT_DOUBLE_EQ(v * inSituDensity(x), 1.0);
        EXPECT_EQ(companion, static_cast<float>(1.0 / inSituDensity({x.S, x.T, 0})));
    });
}

// The standard ocean's own specific volume has no anomaly, at the surface and at depth, to within the
// resolution of a single-precision v (about 1e-10 m^3/kg).
TEST(SpecificVolumeAnomaly, VanishesForTheStandardOcean) {
    for (const float P : test::gridPressures) {
        SCOPED_TRACE(P);
        float companion = 0;
        const float v = static_cast<float>(specificVolume(35, 0, P, companion));
        EXPECT_NEAR(specificVolumeAnomaly(v, P), 0.0, 1e-10);
    }
    EXPECT_EQ(specificVolumeAnomaly(0.000972662f, 0.0f), 0.0);
    EXPECT_EQ(specificVolumeAnomaly(0.000972662f, -0.0f), 0.0);
}

TEST(SpecificVolumeAnomaly, FollowsTheStandardOceanCompressionWithPressure) {
    // v35(P) = 0.000972662 (1 - p / K35(p)), K35 = 21582.27 + 3.35941 p + 5.032e-5 p^2, p in bars.
    struct Case {
        float P;
        double standardVolume;
    };
    const Case cases[] = {
        {1000.0f, 0.000972662 * (1.0 - 100.0 / (21582.27 + 3.35941 * 100.0 + 5.032e-5 * 1e4))},
        {10000.0f, 0.000972662 * (1.0 - 1000.0 / (21582.27 + 3.35941 * 1000.0 + 5.032e-5 * 1e6))}};
    const float v = 0.00098f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.P);
        // The single-precision constants differ from the decimals by a few parts in 10^8.
        EXPECT_NEAR(specificVolumeAnomaly(v, c.P), v - c.standardVolume, 5e-11);
    }
}

TEST(ConventionalSpecificVolume, OffsetsAndScales) {
    EXPECT_EQ(conventionalSpecificVolume(0.0009f), 0.0);
    EXPECT_NEAR(conventionalSpecificVolume(0.001f), 100.0, 1e-4);
    EXPECT_NEAR(conventionalSpecificVolume(0.000972662f), 72.662, 1e-4);
}

// s v_salt + (1 - s) v_water = v: the salt and water shares add up to the density and to the specific
// volume, to within single-precision rounding.
TEST(SaltAndWaterShares, AddUpToDensityAndSpecificVolume) {
    test::forEachGridPoint([](const SeaState& x) {
        float companion = 0;
        const double rho = inSituDensity(x);
        const double densitySum =
            seaSaltDensity(x.S, x.T, x.P, companion) + pureWaterDensity(x.S, x.T, x.P, companion);
        EXPECT_NEAR(densitySum, rho, 2e-7 * rho);
        const double v = specificVolume(x.S, x.T, x.P, companion);
        const double volumeSum = seaSaltSpecificVolume(x.S, x.T, x.P, companion) +
                                 pureWaterSpecificVolume(x.S, x.T, x.P, companion);
        EXPECT_NEAR(volumeSum, v, 2e-7 * v);
    });
}

// The companions are the partial densities and partial specific volumes, related by v_i / v^2, and
// the shares are the mass fractions s and 1 - s of them.
TEST(SaltAndWaterShares, CompanionsArePartialQuantities) {
    test::forEachSaltyGridPoint([](const SeaState& x) {
        const double s = x.S / 1000.0;
        float volumeCompanion = 0;
        const double v = 1.0 / inSituDensity(x);
        float saltPartialDensity = 0;
        float saltPartialVolume = 0;
        const double saltDensityShare = seaSaltDensity(x.S, x.T, x.P, saltPartialDensity);
        const double saltVolumeShare = seaSaltSpecificVolume(x.S, x.T, x.P, saltPartialVolume);
        EXPECT_NEAR(saltPartialDensity, saltPartialVolume / (v * v), 1e-6 * saltPartialDensity);
        EXPECT_NEAR(saltDensityShare, s * saltPartialDensity, 1e-6 * saltDensityShare);
        EXPECT_NEAR(saltVolumeShare, s * saltPartialVolume, 1e-6 * saltVolumeShare);

        float waterPartialDensity = 0;
        float waterPartialVolume = 0;
        const double waterDensityShare = pureWaterDensity(x.S, x.T, x.P, waterPartialDensity);
        const double waterVolumeShare = pureWaterSpecificVolume(x.S, x.T, x.P, waterPartialVolume);
        EXPECT_NEAR(waterPartialDensity, waterPartialVolume / (v * v), 1e-6 * waterPartialDensity);
        EXPECT_NEAR(waterDensityShare, (1.0 - s) * waterPartialDensity, 1e-6 * waterDensityShare);
        EXPECT_NEAR(waterVolumeShare, (1.0 - s) * waterPartialVolume, 1e-6 * waterVolumeShare);
        // Salt occupies less volume per kilogram than water does in sea water.
        EXPECT_LT(saltPartialVolume, waterPartialVolume);
        EXPECT_NEAR(s * saltPartialVolume + (1.0 - s) * waterPartialVolume,
                    specificVolume(x.S, x.T, x.P, volumeCompanion), 2e-7 * v);
    });
}

TEST(SaltAndWaterShares, FreshWaterIsAllWater) {
    for (const float P : test::gridPressures) {
        for (const float T : test::gridTemperatures) {
            const SeaState x{0, T, P};
            SCOPED_TRACE(test::describe(x));
            float saltCompanion = 0;
            EXPECT_EQ(seaSaltDensity(x.S, x.T, x.P, saltCompanion), 0.0);
            EXPECT_GT(saltCompanion, 0.0f);
            EXPECT_EQ(seaSaltSpecificVolume(x.S, x.T, x.P, saltCompanion), 0.0);
            EXPECT_GT(saltCompanion, 0.0f);

            float companion = 0;
            const double rho = inSituDensity(x);
            EXPECT_NEAR(pureWaterDensity(x.S, x.T, x.P, companion), rho, 1e-7 * rho);
            const double v = specificVolume(x.S, x.T, x.P, companion);
            EXPECT_EQ(pureWaterSpecificVolume(x.S, x.T, x.P, companion), static_cast<float>(v));
        }
    }
}

class VolumeDensitySelection : public test::MethodSettingsTest {};

TEST_F(VolumeDensitySelection, RoutinesThatUseTheCoreStoreEos80) {
    using Routine = double (*)(float, float, float, float&);
    const Routine routines[] = {specificVolume, seaSaltDensity, pureWaterDensity, seaSaltSpecificVolume,
                                pureWaterSpecificVolume};
    for (const Routine routine : routines) {
        for (const float P : {0.0f, 2000.0f}) {
            methodSettings.eosMethod = 0;
            float companion = 0;
            routine(35, 10, P, companion);
            EXPECT_EQ(methodSettings.eosMethod, 1);
        }
    }
    // The anomaly and the conventional volume use fixed standard-ocean values, not the core.
    methodSettings.eosMethod = 0;
    specificVolumeAnomaly(0.00097f, 2000.0f);
    conventionalSpecificVolume(0.00097f);
    EXPECT_EQ(methodSettings.eosMethod, 0);
}

} // namespace
} // namespace nerlo
