#include "seawater.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace {

constexpr std::int32_t wilson = 1, eos80 = 2, chenMillero = 3, chenMilleroLi = 4, delGrosso = 5;

// The value the properties dialog shows: the result rounded to single precision.
float soundSpeedBy(std::int32_t method, float S, float T, float P) {
    return static_cast<float>(nerlo::soundSpeed(S, T, P, method));
}

class SoundSpeed : public testing::Test {
protected:
    void TearDown() override { nerlo::methodSettings = {}; }
};

TEST_F(SoundSpeed, ReferenceValues) {
    struct Case {
        std::int32_t method;
        float S, T, P;
        double expected, tolerance;
    };
    const Case cases[] = {
        // UNESCO 1983 check value of the Chen and Millero formula.
        {chenMillero, 40, 40, 10000, 1731.995, 0.0005},
        // At the surface only the constant C0 of the Chen–Millero temperature polynomial remains.
        {chenMillero, 0, 0, 0, 1402.388, 0.0},
        {chenMilleroLi, 0, 0, 0, 1402.388, 0.0},
        // Wilson's polynomial: every term but the constant vanishes at S = 35, T = 0, P = 0.
        {wilson, 35, 0, 0, 1449.14, 0.0},
        {wilson, 0, 0, 0, 1449.14 - 35 * 1.39799 + 35 * 35 * 0.00169202, 0.0005},
        // The Li correction is negative in warm deep water, so method 4 lies about 13.1 m/s above method 3.
        {chenMilleroLi, 40, 40, 10000, 1731.995 + 13.1, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << c.method << " S=" << c.S << " T=" << c.T << " P=" << c.P);
        if (c.tolerance == 0.0) {
            EXPECT_EQ(soundSpeedBy(c.method, c.S, c.T, c.P), static_cast<float>(c.expected));
        } else {
            EXPECT_NEAR(soundSpeedBy(c.method, c.S, c.T, c.P), c.expected, c.tolerance);
        }
    }
}

// Wong and Zhu 1995 (J. Acoust. Soc. Am. 97, 1732), Table IV: their ITS-90 form of Del Grosso's
// equation, (P bar, T90 °C, S). The 1974 form, given the same water in IPTS-68, lands within 0.02 m/s;
// with the S² coefficient misprinted as 1.98955756844e-4 it would be 0.09 m/s high at S 35.
TEST_F(SoundSpeed, DelGrossoAgreesWithWongAndZhusTable) {
    struct Case {
        float bars, T90, S;
        double expected;
    };
    const Case cases[] = {
        {0, 0, 35, 1449.083},     {100, 10, 25, 1494.457}, {500, 20, 35, 1603.679},
        {1000, 20, 40, 1695.212}, {1000, 0, 35, 1622.269}, {300, 30, 35, 1593.159},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P=" << c.bars << " bar T90=" << c.T90 << " S=" << c.S);
        const auto T68 = static_cast<float>(nerlo::ipts68FromIts90(c.T90));
        EXPECT_NEAR(soundSpeedBy(delGrosso, c.S, T68, c.bars * 10), c.expected, 0.02);
    }
}

TEST_F(SoundSpeed, MethodsAgreeInTheOpenOcean) {
    const float S = 35, T = 10, P = 1000;
    const float speeds[] = {soundSpeedBy(wilson, S, T, P), soundSpeedBy(eos80, S, T, P),
                            soundSpeedBy(chenMillero, S, T, P), soundSpeedBy(chenMilleroLi, S, T, P)};
    for (const float speed : speeds) {
        EXPECT_NEAR(speed, speeds[0], 0.2);
    }
    // Del Grosso's deep-water speeds lie a little below Chen and Millero's (a known difference).
    EXPECT_NEAR(soundSpeedBy(delGrosso, S, T, P), speeds[chenMilleroLi - 1] - 0.03, 0.02);
    EXPECT_EQ(*std::max_element(std::begin(speeds), std::end(speeds)), speeds[chenMillero - 1]);
    EXPECT_EQ(*std::min_element(std::begin(speeds), std::end(speeds)), speeds[chenMilleroLi - 1]);
}

// The thermodynamic speed from the EOS-80 density and lapse rate tracks the Chen–Millero fit to which
// EOS-80 was adjusted; dropping the adiabatic correction would move it by about 4 m/s.
TEST_F(SoundSpeed, Eos80MatchesChenMilleroInTheUpperOcean) {
    for (float S = 0; S <= 42; S += 7) {
        for (float T = -3; T <= 40; T += 4.3f) {
            for (float P = 0; P <= 1000; P += 250) {
                SCOPED_TRACE(testing::Message() << "S=" << S << " T=" << T << " P=" << P);
                EXPECT_NEAR(soundSpeedBy(eos80, S, T, P), soundSpeedBy(chenMillero, S, T, P), 1.0);
            }
        }
    }
}

// The dialog's four methods over the range its fields admit; Del Grosso (which grows fast outside its
// domain, fresh warm water under 8000 dbar) is finite there and plausible inside its domain.
TEST_F(SoundSpeed, EveryMethodIsFiniteAndPlausibleOverTheAdmittedRange) {
    for (std::int32_t method = wilson; method <= chenMilleroLi; ++method) {
        for (float S = 0; S <= 42; S += 10.5f) {
            for (float T = -3; T <= 40; T += 8.6f) {
                for (float P = 0; P <= 11000; P += 2750) {
                    SCOPED_TRACE(testing::Message()
                                 << "method " << method << " S=" << S << " T=" << T << " P=" << P);
                    const float speed = soundSpeedBy(method, S, T, P);
                    EXPECT_GT(speed, 1350);
                    EXPECT_LT(speed, 1800);
                }
            }
        }
    }
}

TEST_F(SoundSpeed, DelGrossoIsFiniteEverywhereAndPlausibleInItsDomain) {
    for (float S = 0; S <= 42; S += 10.5f) {
        for (float T = -3; T <= 40; T += 8.6f) {
            for (float P = 0; P <= 11000; P += 2750) {
                SCOPED_TRACE(testing::Message() << "S=" << S << " T=" << T << " P=" << P);
                const float speed = soundSpeedBy(delGrosso, S, T, P);
                EXPECT_TRUE(std::isfinite(speed));
                if (S >= 30 && S <= 40 && T >= 0 && T <= 30 && P <= 9806.65f) {
                    EXPECT_GT(speed, 1400);
                    EXPECT_LT(speed, 1750);
                }
            }
        }
    }
}

TEST_F(SoundSpeed, LiCorrectionVanishesAtTheSurface) {
    for (const float S : {0.0f, 20.0f, 42.0f}) {
        for (const float T : {-3.0f, 10.0f, 40.0f}) {
            for (const float P : {0.0f, -0.0f}) {
                SCOPED_TRACE(testing::Message() << "S=" << S << " T=" << T << " P=" << P);
                EXPECT_EQ(soundSpeedBy(chenMilleroLi, S, T, P), soundSpeedBy(chenMillero, S, T, P));
            }
        }
    }
}

TEST_F(SoundSpeed, OutOfRangeMethodBecomesEos80AndIsWrittenBack) {
    const float expected = soundSpeedBy(eos80, 35, 10, 1000);
    for (const std::int32_t outOfRange : {0, 6, -1}) {
        SCOPED_TRACE(testing::Message() << "method " << outOfRange);
        std::int32_t method = outOfRange;
        EXPECT_EQ(static_cast<float>(nerlo::soundSpeed(35, 10, 1000, method)), expected);
        EXPECT_EQ(method, eos80);
    }
    for (std::int32_t valid = wilson; valid <= delGrosso; ++valid) {
        std::int32_t method = valid;
        nerlo::soundSpeed(35, 10, 1000, method);
        EXPECT_EQ(method, valid);
    }
}

// Only the EOS-80 method calls into the equation of state, so only it selects EOS-80.
TEST_F(SoundSpeed, OnlyTheEos80MethodSelectsTheEquationOfState) {
    for (std::int32_t method = wilson; method <= delGrosso; ++method) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        nerlo::methodSettings.eosMethod = 0;
        const float withStraySetting = soundSpeedBy(method, 35, 10, 1000);
        EXPECT_EQ(nerlo::methodSettings.eosMethod, method == eos80 ? 1 : 0);
        EXPECT_EQ(withStraySetting, soundSpeedBy(method, 35, 10, 1000));
    }
}

// Method 2 always uses the EOS-80 lapse rate, whatever the user chose for the lapse-rate property.
TEST_F(SoundSpeed, Eos80IgnoresTheLapseRateSetting) {
    const float withDefault = soundSpeedBy(eos80, 35, 10, 1000);
    nerlo::methodSettings.lapseRateMethod = 1;
    EXPECT_EQ(soundSpeedBy(eos80, 35, 10, 1000), withDefault);
    EXPECT_EQ(nerlo::methodSettings.lapseRateMethod, 1);
}

} // namespace
