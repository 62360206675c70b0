#include "seawater.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr std::int32_t caldwell = 1, eos80 = 2;

float maxDensityTemperatureBy(std::int32_t method, float S, float P) {
    return static_cast<float>(nerlo::maxDensityTemperature(S, P, method));
}

class MaxDensityTemperature : public testing::Test {
protected:
    void TearDown() override { nerlo::methodSettings = {}; }
};

TEST(FreezingTemperature, ReferenceValues) {
    struct Case {
        float S, P;
        double expected, tolerance;
    };
    const Case cases[] = {
        {40, 500, -2.588567, 5e-7}, // UNESCO 1983 check value
        {35, 0, -1.92, 0.005},
        {0, 1000, -0.753, 1e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " P=" << c.P);
        EXPECT_NEAR(static_cast<float>(nerlo::freezingTemperature(c.S, c.P)), c.expected, c.tolerance);
    }
}

// The salinity bracket is negative and is multiplied by +0; subtracting the +0 pressure term keeps the
// sign. With P = -0 the pressure term is -0 and the difference is +0.
TEST(FreezingTemperature, PureWaterAtTheSurfaceIsZeroWithTheSignOfTheArithmetic) {
    const double atZero = nerlo::freezingTemperature(0, 0.0f);
    const double atNegativeZero = nerlo::freezingTemperature(0, -0.0f);
    EXPECT_EQ(atZero, 0.0);
    EXPECT_TRUE(std::signbit(atZero));
    EXPECT_EQ(atNegativeZero, 0.0);
    EXPECT_FALSE(std::signbit(atNegativeZero));
}

TEST_F(MaxDensityTemperature, ReferenceValues) {
    struct Case {
        std::int32_t method;
        float S, P;
        double expected, tolerance;
    };
    const Case cases[] = {
        {caldwell, 0, 0, 3.982, 0.0},
        {caldwell, 35, 0, 3.982 - 35 * 0.2229, 5e-7},
        {caldwell, 35, 1000, -6.18, 0.005},
        // One update from the start value 3.982 already lies within the tolerance.
        {eos80, 0, 0, 3.98, 0.005},
        {eos80, 35, 0, -3.76, 0.005},
        {eos80, 35, 1000, -6.05, 0.005},
        {eos80, 0, 1000, 1.91, 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " S=" << c.S << " P=" << c.P);
        if (c.tolerance == 0.0) {
            EXPECT_EQ(maxDensityTemperatureBy(c.method, c.S, c.P), static_cast<float>(c.expected));
        } else {
            EXPECT_NEAR(maxDensityTemperatureBy(c.method, c.S, c.P), c.expected, c.tolerance);
        }
    }
}

TEST_F(MaxDensityTemperature, NegativeZeroPressureIsTheSurface) {
    for (const std::int32_t method : {caldwell, eos80}) {
        for (const float S : {0.0f, 35.0f, 42.0f}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " S=" << S);
            EXPECT_EQ(maxDensityTemperatureBy(method, S, -0.0f), maxDensityTemperatureBy(method, S, 0.0f));
        }
    }
}

// Where the EOS-80 iteration converges, the result is where ∂ρ/∂T of the EOS-80 density changes sign:
// the iteration stops within 0.0005 of the previous iterate, a few thousandths from the fixed point.
TEST_F(MaxDensityTemperature, Eos80ResultIsWhereTheDensityDerivativeVanishes) {
    for (float S = 0; S <= 42; S += 3.5f) {
        for (float P = 0; P <= 7000; P += 500) {
            SCOPED_TRACE(testing::Message() << "S=" << S << " P=" << P);
            const float temperature = maxDensityTemperatureBy(eos80, S, P);
            ASSERT_TRUE(std::isfinite(temperature));
            EXPECT_GT(nerlo::densityDerivativeT(S, temperature - 0.01f, P), 0);
            EXPECT_LT(nerlo::densityDerivativeT(S, temperature + 0.01f, P), 0);
        }
    }
}

// Converging inputs keep their result bit for bit. S = 35, P = 7300 dbar meets the convergence test only
// with the 30th and last update; S = 35 at 7400 and 7500 dbar never meets it, and 30 updates end on
// -30.9 and 1.4e10 °C, neither a maximum of density, so the result is NaN. At 9000 dbar the iterates
// overflow.
TEST_F(MaxDensityTemperature, Eos80ConvergesOrGivesNaN) {
    struct Case {
        float S, P;
        float expected;
    };
    const Case converging[] = {
        {0, 0, 0x1.fda8f2p+1f},     {35, 0, -0x1.e0d828p+1f},   {35, 1000, -0x1.83769ap+2f},
        {35, 7300, -0x1.d35a7p+4f}, {0, 7610, -0x1.4ad812p+4f},
    };
    for (const auto& c : converging) {
        SCOPED_TRACE(testing::Message() << "S=" << c.S << " P=" << c.P);
        EXPECT_EQ(maxDensityTemperatureBy(eos80, c.S, c.P), c.expected);
    }
    for (const float S : {0.0f, 35.0f, 42.0f}) {
        for (const float P : {9000.0f, 11000.0f}) {
            SCOPED_TRACE(testing::Message() << "S=" << S << " P=" << P);
            EXPECT_TRUE(std::isnan(maxDensityTemperatureBy(eos80, S, P)));
        }
    }
    for (const float P : {7400.0f, 7500.0f}) {
        SCOPED_TRACE(testing::Message() << "S=35 P=" << P);
        EXPECT_TRUE(std::isnan(maxDensityTemperatureBy(eos80, 35, P)));
    }
}

TEST_F(MaxDensityTemperature, OutOfRangeMethodBecomesEos80AndIsWrittenBack) {
    const float expected = maxDensityTemperatureBy(eos80, 35, 1000);
    for (const std::int32_t outOfRange : {0, 3, -2}) {
        SCOPED_TRACE(testing::Message() << "method " << outOfRange);
        std::int32_t method = outOfRange;
        EXPECT_EQ(static_cast<float>(nerlo::maxDensityTemperature(35, 1000, method)), expected);
        EXPECT_EQ(method, eos80);
    }
    for (const std::int32_t valid : {caldwell, eos80}) {
        std::int32_t method = valid;
        nerlo::maxDensityTemperature(35, 1000, method);
        EXPECT_EQ(method, valid);
    }
}

// The equation of state is selected only before a call into it: Caldwell's formula and the EOS-80
// iteration at the surface make none.
TEST_F(MaxDensityTemperature, SelectsTheEquationOfStateOnlyWhenItIsUsed) {
    struct Case {
        std::int32_t method;
        float P;
        std::int32_t eosMethodAfter;
    };
    const Case cases[] = {
        {caldwell, 0, 0}, {caldwell, 1000, 0}, {eos80, 0, 0}, {eos80, -0.0f, 0}, {eos80, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " P=" << c.P);
        nerlo::methodSettings.eosMethod = 0;
        maxDensityTemperatureBy(c.method, 35, c.P);
        EXPECT_EQ(nerlo::methodSettings.eosMethod, c.eosMethodAfter);
    }
}

} // namespace
