/*
 * Checks the single-voice ladder filter: how setControls turns cutoff, resonance and revision into
 * the integrator gain g, the feedback k and the input and output gains, and how process behaves on
 * audio. The helpers read these fields back. cutoffHz inverts g to hertz, measuredGain drives a
 * sine through process and correlates the output, and linearLadderGain gives an ideal four-pole
 * ladder built from the same g and k. Further tests compare measured and ideal gain at small
 * signals, ring the filter at full resonance, drive it hard while its controls jump, and check the
 * Newton correction functions against a double-precision form.
 */
#include "engine/LadderFilter.h"
#include "engine/LadderStage.h"
#include "support/AllocationCounter.h"
#include "support/SharedTestValues.h"
#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>

namespace
{
using shared_test_values::pi;

// Returned by value, so each call yields a fresh filter whose controls were set once at the given
// rate.
LadderFilter filterAt (double sampleRate, float cutoffCv, float resonance, bool revision3)
{
    LadderFilter filter;
    filter.sampleRate = static_cast<float> (sampleRate);
    filter.setControls (cutoffCv, resonance, revision3);
    return filter;
}

// The cutoff that the filter's integrator gain stands for.
double cutoffHz (const LadderFilter& filter)
{
    // Inverts g = tan(pi × 1.018 × f / rate), with 1.018 relating the cutoff to the stages'
    // corner.
    return std::atan (static_cast<double> (filter.g)) * filter.sampleRate / (pi * 1.018);
}

// The control value asking for a cutoff, from 6.9 Hz × 900.6^cv.
float cvForCutoff (double hz) { return static_cast<float> (std::log (hz / 6.9) / std::log (900.6)); }

double decibels (double gain) { return 20.0 * std::log10 (gain); }

// Gain of the filter for a steady sine, found by correlating the output with the input's phases.
double measuredGain (LadderFilter filter, double frequency, double amplitude)
{
    const double sampleRate = filter.sampleRate;
    // The first 0.2 s are dropped so the start-up transient stays out of the sums. The next 0.5 s
    // are correlated.
    const auto settle = static_cast<int> (0.2 * sampleRate);
    const auto length = static_cast<int> (0.5 * sampleRate);
    double sine = 0.0, cosine = 0.0;

    for (int i = 0; i < settle + length; ++i)
    {
        const double phase = 2.0 * pi * frequency * i / sampleRate;
        const double y = filter.process (static_cast<float> (amplitude * std::sin (phase)));

        if (i >= settle)
        {
            sine += y * std::sin (phase);
            cosine += y * std::cos (phase);
        }
    }

    // The two sums hold the in-phase and quadrature parts of the output, each about length ×
    // amplitude × gain / 2 in size. Twice their hypotenuse over length and amplitude is therefore
    // the gain, whatever the phase shift.
    return 2.0 * std::hypot (sine, cosine) / length / amplitude;
}

// The ideal four-pole ladder with the same prewarped integrators, for a small signal.
double linearLadderGain (const LadderFilter& filter, double frequency)
{
    // omega is the frequency in units of the integrators' prewarped corner. Each stage is 1 / (1 +
    // j omega), and k feeds back around all four stages. At omega 0 the gain is inputGain ×
    // outputGain / (1 + k).
    const double omega = std::tan (pi * frequency / filter.sampleRate) / filter.g;
    const auto pole = std::complex<double> (1.0, omega);
    return filter.inputGain * filter.outputGain / std::abs (pole * pole * pole * pole + static_cast<double> (filter.k));
}
} // namespace

TEST (LadderFilter, CutoffControlMapsToHertz)
{
    struct Row
    {
        float cv;
        double sampleRate;
        double hz;
    };
    // Example of the upper limit: cv 1.15 gives 17241 Hz at 176400 Hz but only 14000 Hz at 40000
    // Hz. At 16000 Hz, cv 1 asks for 6214 Hz and is held at 0.35 × 16000 = 5600 Hz.
    const Row rows[] {
        { -1.0f, 176400.0, 8.0 },     // clamped to -0.05: 4.9 Hz, then the 8 Hz floor
        { 0.0f, 176400.0, 8.0 },      // 6.9 Hz, under the floor
        { 0.1f, 176400.0, 13.624 },
        { 0.5f, 176400.0, 207.07 },
        { 1.0f, 176400.0, 6214.1 },
        { 1.15f, 176400.0, 17241.0 },
        { 2.0f, 176400.0, 17241.0 },  // clamped to 1.15
        { 1.15f, 40000.0, 14000.0 },  // 0.35 of the rate
        { 1.0f, 16000.0, 5600.0 },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (cutoffHz (filterAt (row.sampleRate, row.cv, 0.0f, true)), row.hz, row.hz * 1.0e-3)
            << "cv " << row.cv << " at " << row.sampleRate << " Hz";
}

TEST (LadderFilter, ResonanceInterpolatesTheFeedbackTable)
{
    struct Row
    {
        float resonance;
        float k;
    };
    // k must match an interpolated table whose ends, 0.433 and 4.4, hold for resonance below 0 and
    // above 1. inputGain must be 1 + 0.044 × k, for example about 1.194 at k 4.4.
    const Row rows[] {
        { -1.0f, 0.433f }, { 0.0f, 0.433f }, { 0.05f, 1.0845f }, { 0.45f, 3.139f },
        { 0.8f, 3.992f },  { 0.95f, 4.21f }, { 1.0f, 4.4f },     { 3.0f, 4.4f },
    };

    for (const auto& row : rows)
    {
        const auto filter = filterAt (96000.0, 0.5f, row.resonance, true);
        EXPECT_NEAR (filter.k, row.k, 1.0e-5f) << "resonance " << row.resonance;
        EXPECT_NEAR (filter.inputGain, 1.0f + 0.044f * row.k, 1.0e-5f) << "resonance " << row.resonance;
    }
}

TEST (LadderFilter, OutputGainLawAndRevisionLevels)
{
    struct Row
    {
        float cv;
        double lossDb; // of "rev 3"
    };
    // For rev 3 the output gain falls as the cutoff falls, from -1.28 dB at 17.2 kHz to -5.43 dB
    // at 8 Hz. At each row the rev 1/2 outputGain is 1.45 times that of rev 3, with drive 1.9
    // against 2.8.
    const Row rows[] {
        { -1.0f, 5.4286 },                 // 8 Hz
        { cvForCutoff (430.0), 3.355 },
        { cvForCutoff (1000.0), 1.9276 },
        { 1.15f, 1.2826 },                 // 17.2 kHz
    };

    for (const auto& row : rows)
    {
        const auto revision3 = filterAt (176400.0, row.cv, 0.3f, true);
        const auto revision12 = filterAt (176400.0, row.cv, 0.3f, false);

        EXPECT_NEAR (decibels (revision3.outputGain), -row.lossDb, 0.01) << "cv " << row.cv;
        EXPECT_FLOAT_EQ (revision12.outputGain / revision3.outputGain, 1.45f) << "cv " << row.cv;
        EXPECT_TRUE (revision3.revision3);
        EXPECT_FALSE (revision12.revision3);
        EXPECT_FLOAT_EQ (revision3.drive, 2.8f);
        EXPECT_FLOAT_EQ (revision12.drive, 1.9f);
        EXPECT_FLOAT_EQ (revision12.inverseDrive, 1.0f / 1.9f);
    }
}

// The controls are worked out again only when an input changed; a filter walked through a run of
// changes must hold what a fresh filter works out for the same inputs.
TEST (LadderFilter, ControlsFollowEveryChangeOfTheirInputs)
{
    struct Step
    {
        const char* what;
        float sampleRate, cv, resonance;
        bool revision3;
    };

    // Each step changes one input from the step before. A repeat with nothing changed is included,
    // and so are two cvs that both lie above the 1.15 clamp.
    const Step steps[] {
        { "start", 176400.0f, 0.6f, 0.3f, true },
        { "same again", 176400.0f, 0.6f, 0.3f, true },
        { "revision only", 176400.0f, 0.6f, 0.3f, false },
        { "resonance only", 176400.0f, 0.6f, 0.8f, false },
        { "cutoff only", 176400.0f, 0.2f, 0.8f, false },
        { "rate only", 96000.0f, 0.2f, 0.8f, false },
        { "clamped cutoff, then another above the clamp", 96000.0f, 1.3f, 0.8f, false },
        { "...", 96000.0f, 2.0f, 0.8f, false },
    };

    LadderFilter walked;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        walked.sampleRate = step.sampleRate;
        walked.setControls (step.cv, step.resonance, step.revision3);
        const auto fresh = filterAt (step.sampleRate, step.cv, step.resonance, step.revision3);

        // Exact equality: any value left over from an earlier step would show as a difference in
        // its bits.
        EXPECT_EQ (walked.g, fresh.g);
        EXPECT_EQ (walked.k, fresh.k);
        EXPECT_EQ (walked.inputGain, fresh.inputGain);
        EXPECT_EQ (walked.outputGain, fresh.outputGain);
        EXPECT_EQ (walked.drive, fresh.drive);
        EXPECT_EQ (walked.revision3, fresh.revision3);
    }
}

TEST (LadderFilter, SmallSignalGainMatchesTheLinearLadder)
{
    struct Row
    {
        bool revision3;
        float resonance;
        double frequencyRatio; // to the stages' corner, 1.018 × cutoff
    };
    const Row rows[] {
        { true, 0.0f, 0.1 },  { true, 0.0f, 1.0 },  { true, 0.0f, 4.0 },  { true, 0.5f, 1.0 },
        { false, 0.0f, 0.1 }, { false, 0.0f, 1.0 }, { false, 0.0f, 4.0 }, { false, 0.5f, 1.0 },
    };

    for (const auto& row : rows)
    {
        // Cutoff near 1 kHz at 176400 Hz. The rows probe 0.1, 1 and 4 times the stages' corner.
        const auto filter = filterAt (176400.0, cvForCutoff (1000.0), row.resonance, row.revision3);
        const double frequency = row.frequencyRatio * 1.018 * cutoffHz (filter);

        // An amplitude of 0.01 keeps the saturating stages close to linear, so measured and ideal
        // gain must agree within 0.05 dB.
        EXPECT_NEAR (decibels (measuredGain (filter, frequency, 0.01)), decibels (linearLadderGain (filter, frequency)), 0.05)
            << (row.revision3 ? "rev 3" : "rev 1/2") << ", resonance " << row.resonance << ", " << frequency << " Hz";
    }
}

TEST (LadderFilter, FullResonanceKeepsRingingNearTheCutoff)
{
    constexpr double sampleRate = 176400.0;

    for (const bool revision3 : { true, false })
    {
        auto filter = filterAt (sampleRate, cvForCutoff (1000.0), 1.0f, revision3);
        const auto length = static_cast<int> (sampleRate);
        const auto tail = static_cast<int> (0.25 * sampleRate);
        float peak = 0.0f, previous = 0.0f;
        int crossings = 0;

        for (int i = 0; i < length; ++i)
        {
            // Eight samples at 1 excite the filter. After them only the resonance can keep it
            // sounding.
            const float y = filter.process (i < 8 ? 1.0f : 0.0f);

            if (i >= length - tail)
            {
                peak = std::max (peak, std::abs (y));
                // Counts upward zero crossings over the last 0.25 s. Then crossings × rate / tail
                // is the ring frequency: for example, 240 crossings in 44100 samples give 960 Hz.
                crossings += (previous <= 0.0f && y > 0.0f) ? 1 : 0;
            }

            previous = y;
        }

        const double ringHz = crossings * sampleRate / tail;
        // After 0.75 s the filter must still ring, stay below 20, and ring between 750 and 1100 Hz
        // around the 1 kHz cutoff.
        EXPECT_GT (peak, 0.1f) << (revision3 ? "rev 3" : "rev 1/2");
        EXPECT_LT (peak, 20.0f) << (revision3 ? "rev 3" : "rev 1/2");
        EXPECT_GT (ringHz, 750.0) << (revision3 ? "rev 3" : "rev 1/2");
        EXPECT_LT (ringHz, 1100.0) << (revision3 ? "rev 3" : "rev 1/2");
    }
}

TEST (LadderFilter, StaysBoundedWithLoudInputAndJumpingCutoff)
{
    for (const double sampleRate : { 88200.0, 176400.0, 352800.0 })
    {
        for (const bool revision3 : { true, false })
        {
            for (const float resonance : { 0.0f, 1.0f })
            {
                LadderFilter filter;
                filter.sampleRate = static_cast<float> (sampleRate);
                // A fixed seed, so a failure repeats.
                juce::Random random (4242);
                float peak = 0.0f;
                bool finite = true;
                // Counts heap allocations while the loop runs. setControls and process must make
                // none.
                ScopedAllocationCounter allocations;

                for (int i = 0; i < static_cast<int> (sampleRate); ++i)
                {
                    // Every 5 samples the cv jumps between -1 and 2, both beyond the clamps, while
                    // the input swings between ±10 at random.
                    filter.setControls ((i / 5) % 2 == 0 ? -1.0f : 2.0f, resonance, revision3);
                    const float y = filter.process (random.nextBool() ? 10.0f : -10.0f);
                    finite = finite && std::isfinite (y);
                    peak = std::max (peak, std::abs (y));
                }

                const auto allocationCount = allocations.count();
                const auto context = ::testing::Message() << sampleRate << " Hz, " << (revision3 ? "rev 3" : "rev 1/2")
                                                          << ", resonance " << resonance;
                EXPECT_EQ (allocationCount, 0u) << context;
                EXPECT_TRUE (finite) << context;
                EXPECT_LT (peak, 20.0f) << context;
            }
        }
    }
}

// The stage solve's Newton step, divided once over the curve's denominator, is the step with the
// curve and its derivative 1 - sat² worked out apart (here in double), for both revisions, across
// the curve's range, at its unit crossing (x = 3), and beyond the ±5 clamp where 1 - sat² < 0.
TEST (LadderFilter, NewtonStepOverOneDenominatorIsTheStepOfTheCurve)
{
    // A rational curve clamped to ±5. At x = 3 it gives 3 × 36 / 108 = 1, and at 5 it gives 5 × 52
    // / 252 ≈ 1.03, which is why 1 - sat² turns negative past the crossing.
    const auto curve = [] (double x)
    {
        x = std::clamp (x, -5.0, 5.0);
        return x * (x * x + 27.0) / (x * x * 9.0 + 27.0);
    };

    const float drive = 2.8f, inverseDrive = 1.0f / drive;
    const float gs[] { 0.004f, 0.3f, 1.9f };
    const float inputs[] { -7.0f, -3.0f, -1.1f, 0.0f, 0.02f, 0.6f, 2.5f, 3.0f, 4.9f, 12.0f };

    for (const float g : gs)
        for (const float x : inputs)
            for (const float v : { -0.8f, 0.1f, 0.45f })
            {
                SCOPED_TRACE (testing::Message() << "g " << g << ", x " << x << ", v " << v);
                // State is tied to v, so v - state = 0.7 v + 0.05 varies with each row and stays
                // nonzero for these v.
                const float state = 0.3f * v - 0.05f;

                const double t3 = curve (((double) x - v) * inverseDrive);
                // Rev 3 saturates the difference between the input and the stage value. The step
                // is the residual (v - state) - t × g × drive over its derivative (1 - t²) × g +
                // 1.
                const double expected3 = (((double) v - state) - t3 * g * drive) / ((1.0 - t3 * t3) * g + 1.0);
                // The tolerance is 2e-6 relative, with 1 added so that steps near zero are
                // compared in absolute terms.
                EXPECT_NEAR (stageCorrectionRevision3 (v, state, x, g, drive, inverseDrive), expected3, 2e-6 * (std::abs (expected3) + 1.0));

                // Rev 1/2 saturates the input and the stage value apart. The input's saturation is
                // computed once and passed in.
                const float saturatedInput = saturate (x * inverseDrive);
                const double t12 = curve ((double) v * inverseDrive);
                const double expected12 = (((double) v - state) - (saturatedInput - t12) * g * drive) / ((1.0 - t12 * t12) * g + 1.0);
                EXPECT_NEAR (stageCorrectionRevision12 (v, state, saturatedInput, g, drive, inverseDrive), expected12,
                             2e-6 * (std::abs (expected12) + 1.0));
            }
}
