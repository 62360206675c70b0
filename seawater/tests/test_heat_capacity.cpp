#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace nerlo {
namespace {

TEST(HeatCapacityP, MatchesTheUnesco1983CheckValues) {
    EXPECT_EQ(heatCapacityP(0, 0, 0), 4217.39990234375); // the single-precision constant 4217.4
    EXPECT_NEAR(heatCapacityP(40, 40, 10000), 3849.500, 0.001);
}

// The surface formula alone at P = 0 (and -0) is what the full formula gives as p goes to zero.
TEST(HeatCapacityP, SurfaceShortcutMatchesTheFullFormula) {
    for (const float T : test::gridTemperatures) {
        for (const float S : test::gridSalinities) {
            SCOPED_TRACE(test::describe({S, T, 0}));
            const double atSurface = heatCapacityP(S, T, 0.0f);
            EXPECT_EQ(heatCapacityP(S, T, -0.0f), atSurface);
            EXPECT_EQ(heatCapacityP(S, T, 1e-30f), atSurface);
        }
    }
}

// cp - cv = 10^4 Ta alpha^2 / (rho kappa) is never negative.
TEST(HeatCapacityV, LiesBelowCpByTheExpansionTerm) {
    struct Case {
        SeaState state;
        double difference; // cp - cv, J/(kg °C)
    };
    const Case cases[] = {{{35, 15, 0}, 30}, {{0, 20, 0}, 27}, {{40, 40, 10000}, 158}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::describe(c.state));
        const auto [S, T, P] = c.state;
        EXPECT_NEAR(heatCapacityP(S, T, P) - heatCapacityV(S, T, P), c.difference, 0.5);
    }
    test::forEachGridPoint([](const SeaState& x) {
        EXPECT_LE(static_cast<float>(heatCapacityV(x.S, x.T, x.P)),
                  static_cast<float>(heatCapacityP(x.S, x.T, x.P)));
    });
}

// Fresh water at its temperature of maximum density has no thermal expansion, so cv = cp there.
TEST(HeatCapacityV, EqualsCpAtTheTemperatureOfMaximumDensity) {
    float below = 3.9f;
    float above = 4.1f;
    while (std::nextafter(below, above) != above) {
        const float middle = 0.5f * (below + above);
        (densityDerivativeT(0, middle, 0) > 0 ? below : above) = middle;
    }
    EXPECT_LT(std::fabs(thermalExpansion(0, below, 0)), 1e-10);
    EXPECT_EQ(static_cast<float>(heatCapacityV(0, below, 0)), static_cast<float>(heatCapacityP(0, below, 0)));
}

class HeatCapacitySelection : public test::MethodSettingsTest {};

TEST_F(HeatCapacitySelection, OnlyCvUsesTheCore) {
    methodSettings.eosMethod = 0;
    heatCapacityP(35, 10, 2000);
    EXPECT_EQ(methodSettings.eosMethod, 0);
    heatCapacityV(35, 10, 2000);
    EXPECT_EQ(methodSettings.eosMethod, 1);
}

} // namespace
} // namespace nerlo
