#include "engine/Double4.h"
#include "engine/LadderFilter.h"
#include "engine/VoiceSamplePath.h"
#include "support/SharedTestValues.h"
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Distance between two finite floats of one sign in units in the last place.
int64_t ulpsApart (float a, float b)
{
    int32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return std::abs (static_cast<int64_t> (x) - static_cast<int64_t> (y));
}

using shared_test_values::sameBits;

// One curve of the pitch and cutoff controls: the engine's form, one lane and four, and the
// C library's float functions it replaces.
struct Curve
{
    const char* name;
    float from, to;
    int64_t tolerance; // ulps from the reference
    std::function<float (float)> reference;
    std::function<float (float)> oneLane;
    std::function<Float4 (Float4)> fourLanes;
};

constexpr float oversampledRateFloat = 176400.0f;

float cutoffReference (float cv, bool wantGain)
{
    float cutoff = std::pow (900.6f, cv) * 6.9f;
    cutoff = cutoff < 8.0f ? 8.0f : std::min (cutoff, std::min (oversampledRateFloat * 0.35f, 18000.0f));
    const float ratio = cutoff / 430.0f;
    return wantGain ? std::pow (10.0f, -(4.15f / (ratio * ratio + 1.0f) + 1.28f) / 20.0f) * 1.45f
                    : std::tan (cutoff * 3.1415927f * 1.018f / oversampledRateFloat);
}

template <typename Floats, typename Doubles>
Floats cutoffCurve (Floats cv, bool wantGain)
{
    Floats g, outputGain;
    cutoffCoefficients<Floats, Doubles> (cv, oversampledRateFloat, false, g, outputGain);
    return wantGain ? outputGain : g;
}
} // namespace

// The pitch's power is worked out in double and rounded once, the filter's curves in single precision
// (their every float input is checked by the FilterCurveAccuracy bench). Against the C library's float
// functions that leaves at most one ulp; the increment's reference rounds once more; the cutoff in
// Hz, rounded once instead of twice, moves the tangent and the gain that follow it by a few ulps
// (0.5 ppm, far below a cent or a hundredth of a decibel). The four-lane form gives the one-lane bits.
TEST (CurveMath, WithinAnUlpOfTheLibraryAndTheSameInFourLanes)
{
    using voiceSamplePath::phaseIncrement;
    const Curve curves[] {
        { "2^x", -14.0f, 14.0f, 1, [] (float x) { return std::exp2 (x); },
          [] (float x) { return static_cast<float> (curveMath::exp2 (static_cast<double> (x))); },
          [] (Float4 x) { return toFloat (curveMath::exp2 (toDouble (x))); } },
        { "6.9 x 900.6^cv", -0.05f, 1.15f, 1, [] (float cv) { return static_cast<float> (6.9L * std::pow (static_cast<long double> (900.6f), static_cast<long double> (cv))); },
          [] (float cv) { return filterCurves::cutoffForControl (cv); },
          [] (Float4 cv) { return filterCurves::cutoffForControl (cv); } },
        { "10^x", -0.2716f, -0.064f, 1, [] (float x) { return std::pow (10.0f, x); },
          [] (float x) { return filterCurves::outputGainForExponent (x, true); },
          [] (Float4 x) { return filterCurves::outputGainForExponent (x, true); } },
        { "tan", 1.0e-5f, 1.12f, 1, [] (float x) { return std::tan (x); },
          [] (float x) { return filterCurves::tan<float, double> (x); },
          [] (Float4 x) { return filterCurves::tan<Float4, Double4> (x); } },
        { "phase increment", -40.0f, 200.0f, 2,
          [] (float pitch) { return std::min (std::exp2 ((pitch - 69.0f) * (1.0f / 12.0f)) * 440.0f / oversampledRateFloat, 0.45f); },
          [] (float pitch) { return phaseIncrement<float, double> (pitch, 1.0f, oversampledRateFloat); },
          [] (Float4 pitch) { return phaseIncrement<Float4, Double4> (pitch, 1.0f, oversampledRateFloat); } },
        { "cutoff g", -0.05f, 1.15f, 4, [] (float cv) { return cutoffReference (cv, false); },
          [] (float cv) { return cutoffCurve<float, double> (cv, false); },
          [] (Float4 cv) { return cutoffCurve<Float4, Double4> (cv, false); } },
        { "output gain", -0.05f, 1.15f, 4, [] (float cv) { return cutoffReference (cv, true); },
          [] (float cv) { return cutoffCurve<float, double> (cv, true); },
          [] (Float4 cv) { return cutoffCurve<Float4, Double4> (cv, true); } },
    };

    constexpr int steps = 40000;

    for (const auto& curve : curves)
    {
        SCOPED_TRACE (curve.name);
        int64_t largest = 0;

        for (int i = 0; i < steps; i += 4)
        {
            float x[4];

            for (int lane = 0; lane < 4; ++lane)
                x[lane] = curve.from + (curve.to - curve.from) * static_cast<float> (i + lane) / steps;

            const Float4 lanes = curve.fourLanes (Float4::of (x[0], x[1], x[2], x[3]));

            for (int lane = 0; lane < 4; ++lane)
            {
                const float one = curve.oneLane (x[lane]);
                largest = std::max (largest, ulpsApart (one, curve.reference (x[lane])));
                ASSERT_TRUE (sameBits (lanes.lane (lane), one)) << x[lane];
            }
        }

        EXPECT_LE (largest, curve.tolerance) << "ulps";
    }
}
