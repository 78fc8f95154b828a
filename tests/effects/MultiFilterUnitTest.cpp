#include "effects/MultiFilterUnit.h"
#include "FilterMeasurement.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <complex>

using namespace filter_measurement;

namespace
{
using shared_test_values::rate;

EffectParams filterSettings (float frequency, float resonance, float comb, int mode)
{
    EffectParams params;
    params.knobs = { frequency, resonance, comb, 0.5f, 0.5f, 0.5f };
    params.sel = mode;
    params.mix = 1.0f;
    return params;
}

double measuredDb (const EffectParams& params, double frequency)
{
    MultiFilterUnit unit;
    unit.prepare (rate);
    unit.setParameters (params);
    const auto run = [&unit] (float* samples, int count)
    {
        std::vector<float> right (samples, samples + count);
        unit.process (samples, right.data(), count);
    };
    return measuredGainDb (run, frequency, rate, 0.1);
}

// The analogue state-variable prototype (low, high, band, notch), read at the frequency that the
// prewarped bilinear transform maps onto the digital one.
double prototypeDb (int mode, double cutoff, double damping, double frequency)
{
    const std::complex<double> s (0.0, std::tan (pi * frequency / rate) / std::tan (pi * cutoff / rate));
    const std::complex<double> numerators[] { 1.0, s * s, s, s * s + 1.0 };
    return decibels (std::abs (numerators[mode] / (s * s + damping * s + 1.0)));
}

// A feedback comb whose output adds the delayed signal to the input, at its peaks and troughs.
double combPeakDb (double feedback) { return decibels ((2.0 - feedback) / (1.0 - feedback)); }
double combTroughDb (double feedback) { return decibels (feedback / (1.0 + feedback)); }
} // namespace

TEST (MultiFilterUnit, FilterModesFollowTheStateVariablePrototype)
{
    constexpr double cutoff = 600.0; // frequency knob 0.5: 20 x 900^0.5
    struct Case
    {
        int sel;
        int mode; // as the selector should read it
    };
    // Selector indices below the list read as its first mode.
    const Case modes[] { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { -1, 0 } };

    for (float resonance : { 0.0f, 0.5f })
    {
        const double damping = 2.0 - 1.95 * resonance;
        for (const auto& [sel, mode] : modes)
            for (double frequency : { cutoff / 4.0, cutoff, cutoff * 4.0 })
            {
                const double measured = measuredDb (filterSettings (0.5f, resonance, 0.5f, sel), frequency);
                const double expected = prototypeDb (mode, cutoff, damping, frequency);
                const auto where = "sel " + std::to_string (sel) + ", resonance " + std::to_string (resonance) + ", "
                                   + std::to_string (frequency) + " Hz";

                if (std::isfinite (expected))
                    EXPECT_NEAR (measured, expected, 0.1) << where;
                else
                    EXPECT_LT (measured, -40.0) << where; // the notch's null
            }
    }
}

TEST (MultiFilterUnit, CombPeaksAtItsFrequencyWithFeedbackFromTheResonance)
{
    struct Case
    {
        float comb;
        float resonance;
        int sel;
        double frequency;
        double expectedDb;
    };
    // Comb knob 1 is 2000 Hz (24 samples); knob 0 asks for 20 Hz, whose 50 ms delay is held to
    // 40 ms, 25 Hz. Feedback is 0.4 at resonance 0 and 0.95 at 1. Selector indices past the list
    // read as the comb.
    const Case cases[] {
        { 1.0f, 0.0f, 4, 2000.0, combPeakDb (0.4) },   { 1.0f, 0.0f, 4, 1000.0, combTroughDb (0.4) },
        { 1.0f, 1.0f, 5, 4000.0, combPeakDb (0.95) },  { 1.0f, 1.0f, 9, 3000.0, combTroughDb (0.95) },
        { 0.0f, 0.0f, 4, 25.0, combPeakDb (0.4) },     { 0.0f, 0.0f, 4, 12.5, combTroughDb (0.4) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (measuredDb (filterSettings (0.5f, c.resonance, c.comb, c.sel), c.frequency), c.expectedDb, 0.1)
            << "comb " << c.comb << ", resonance " << c.resonance << ", sel " << c.sel << ", " << c.frequency << " Hz";
}
