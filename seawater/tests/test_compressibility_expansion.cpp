/*
 * Tests isothermal compressibility, thermal expansion, haline contraction and the thermohaline
 * derivative. Signs and identities tie the routines to each other and to the secant bulk modulus,
 * mostly over a shared grid, and central differences of a double-precision density check the
 * values themselves. The last test works on the shared methodSettings, which the routines write to
 * as they run.
 */
#include "seawater.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace nerlo {
namespace {

TEST(CompressibilityAndExpansion, ArePositiveWhereTheyMustBe) {
    test::forEachGridPoint([](const SeaState& x) {
        EXPECT_GT(isothermalCompressibility(x.S, x.T, x.P), 0.0);
        // Strict positivity here also keeps the division by the contraction in the ratio test
        // defined.
        EXPECT_GT(halineContraction(x.S, x.T, x.P), 0.0);
    });
}

// At the surface the compressibility is 0.1 / K0 per decibar: rho_P = 0.1 rho0 / K0 and rho = rho0.
TEST(CompressibilityAndExpansion, SurfaceCompressibilityIsTheReciprocalModulus) {
    for (const float T : test::gridTemperatures) {
        for (const float S : test::gridSalinities) {
            SCOPED_TRACE(test::describe({S, T, 0}));
            const double expected = 0.1 / secantBulkModulus(S, T, 0);
            EXPECT_NEAR(isothermalCompressibility(S, T, 0), expected, 3e-7 * expected);
            // Negative zero compares equal to zero but has its own sign bit, and the surface
            // result must not depend on it.
            EXPECT_EQ(isothermalCompressibility(S, T, -0.0f), isothermalCompressibility(S, T, 0.0f));
        }
    }
}

// The thermohaline derivative is the ratio of thermal expansion to haline contraction.
TEST(CompressibilityAndExpansion, ThermohalineDerivativeIsExpansionOverContraction) {
    test::forEachGridPoint([](const SeaState& x) {
        const double ratio = thermalExpansion(x.S, x.T, x.P) / halineContraction(x.S, x.T, x.P);
        // The fabs keeps the tolerance positive where expansion is negative, as in cold fresh
        // water. A quotient rounded to float could be off by 6e-8 of itself and would fail at
        // 1e-12.
        EXPECT_NEAR(thermohalineDerivative(x.S, x.T, x.P), ratio, 1e-12 * std::fabs(ratio));
    });
}

// Both change sign at the temperature of maximum density: near 4 °C for fresh water at the surface,
// below the admitted range for sea water.
TEST(CompressibilityAndExpansion, ExpansionChangesSignAtTheTemperatureOfMaximumDensity) {
    struct Case {
        SeaState state;
        double sign;
    };
    // Fresh water brackets the change between 3.9 and 4.1 °C at the surface, and between 0 and 3
    // °C at 1000 dbar, because pressure lowers the temperature of maximum density.
    const Case cases[] = {{{0, -3, 0}, -1}, {{0, 3.9f, 0}, -1},  {{0, 4.1f, 0}, 1},  {{0, 20, 0}, 1},
                          {{35, -1, 0}, 1}, {{35, 10, 5000}, 1}, {{0, 0, 1000}, -1}, {{0, 3, 1000}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::describe(c.state));
        const auto [S, T, P] = c.state;
        // A negative result times -1 is positive, so one strict comparison serves both signs and a
        // zero fails.
        EXPECT_GT(c.sign * thermalExpansion(S, T, P), 0.0);
        EXPECT_GT(c.sign * thermohalineDerivative(S, T, P), 0.0);
    }
    test::forEachGridPoint([](const SeaState& x) {
        EXPECT_EQ(std::signbit(thermalExpansion(x.S, x.T, x.P)),
                  std::signbit(thermohalineDerivative(x.S, x.T, x.P)));
    });
}

// Thermal expansion against a central difference of the double-precision equation of state.
TEST(CompressibilityAndExpansion, AgreeWithTheDoublePrecisionEquationOfState) {
    test::forEachSaltyGridPoint([](const SeaState& x) {
        // Widened before stepping: floats near 35 lie 3.8e-6 apart, which would noticeably distort
        // a step of 1e-3.
        const double S = x.S;
        const double T = x.T;
        const double P = x.P;
        using test::Eos80Reference;
        const double rho = Eos80Reference::density(S, T, P);
        const auto densityOfT = [&](double t) { return Eos80Reference::density(S, t, P); };
        const auto densityOfS = [&](double s) { return Eos80Reference::density(s, T, P); };
        const auto densityOfP = [&](double p) { return Eos80Reference::density(S, T, p); };
        // The minus sign makes expansion positive where density falls with warming.
        EXPECT_NEAR(thermalExpansion(x.S, x.T, x.P), -test::centralDifference(densityOfT, T, 1e-3) / rho,
                    5e-10);
        EXPECT_NEAR(halineContraction(x.S, x.T, x.P), test::centralDifference(densityOfS, S, 1e-3) / rho,
                    1e-9);
        EXPECT_NEAR(isothermalCompressibility(x.S, x.T, x.P),
                    test::centralDifference(densityOfP, P, 0.5) / rho, 5e-12);
    });
}

class CompressibilityExpansionSelection : public test::MethodSettingsTest {};

TEST_F(CompressibilityExpansionSelection, StoreEos80) {
    using Routine = double (*)(float, float, float);
    const Routine routines[] = {isothermalCompressibility, thermohalineDerivative, halineContraction,
                                thermalExpansion};
    for (const Routine routine : routines) {
        for (const float P : {0.0f, 2000.0f}) {
            // Set to 2 before each call, so that the 1 read afterwards comes from this call and
            // not from the routine or pressure tried before it.
            methodSettings.eosMethod = 2;
            routine(35, 10, P);
            EXPECT_EQ(methodSettings.eosMethod, 1);
        }
    }
}

} // namespace
} // namespace nerlo
