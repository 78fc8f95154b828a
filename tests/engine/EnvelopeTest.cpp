/*
 * Checks the envelope generator and the glide coefficient against timings worked out from an
 * exponential approach. makeEnvelope builds an envelope at the shared oversampled rate, and
 * setTimes gives it its times and sustain level. A test then writes stage directly to enter the
 * stage it checks and steps next() through runStage, which records how many samples a stage lasted
 * and its largest single-sample rise and fall. Expected durations come from approachSeconds. The
 * curve and coefficient tests compare the time curves, the stored coefficients and
 * glideCoefficientFor with tabled points and double-precision references.
 */
#include "engine/Envelope.h"
#include "engine/EnvelopeTimeCurves.h"
#include "engine/Glide.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
using shared_test_values::oversampledRate;

// linearTail picks whether a release ends in the linear tail stage or goes straight to idle, as
// the rows of ReleaseEndsInIdle expect.
Envelope makeEnvelope (bool linearTail)
{
    Envelope envelope;
    envelope.sampleRate = static_cast<float> (oversampledRate);
    // The per-sample drop that carries 0.0001 down to zero in 0.01 s, spread over 0.01 ×
    // oversampledRate samples: the linear 10 ms tail.
    envelope.tailStep = static_cast<float> (0.0001 / (static_cast<double> (oversampledRate) * 0.01));
    envelope.linearTail = linearTail;
    return envelope;
}

// Converts a sample count into seconds at the oversampled rate, so stage lengths can be compared
// with times.
double seconds (long samples)
{
    return static_cast<double> (samples) / oversampledRate;
}

// Runs the envelope while it stays in its present stage, for at most maxSeconds, so that a stage
// that never ends fails the test instead of hanging it.
struct StageRun
{
    long samples = 0;
    float largestRise = 0.0f;
    float largestFall = 0.0f;
};

// Each rise and fall is taken against the level before its call. A stage that only rises therefore
// keeps largestFall at 0.
StageRun runStage (Envelope& envelope, double maxSeconds)
{
    StageRun run;
    // The stage is read once. The loop stops after the first call of next() that moves to any
    // other stage, and that call is counted in samples.
    const int stage = envelope.stage;
    // maxSeconds × rate is truncated. When this limit ends the run, the stage is still the one it
    // started in, and the tests' stage assertions catch that.
    const auto limit = static_cast<long> (maxSeconds * oversampledRate);

    while (envelope.stage == stage && run.samples < limit)
    {
        const float before = envelope.level;
        const float after = envelope.next();
        run.largestRise = std::max (run.largestRise, after - before);
        run.largestFall = std::max (run.largestFall, before - after);
        ++run.samples;
    }

    return run;
}

// Time for an exponential approach with -46 dB per time to shrink a distance to a threshold.
double approachSeconds (double timeSeconds, double distance, double threshold)
{
    // 5.3 is ln of the amplitude ratio of 46 dB (46/20 × ln 10 ≈ 5.30). Example: time 0.3,
    // distance 0.6 and threshold 0.0001 give 0.3 × ln 6000 / 5.3 ≈ 0.3 × 8.70 / 5.3 ≈ 0.492 s. A
    // distance already within the threshold needs no time.
    return distance > threshold ? timeSeconds * std::log (distance / threshold) / 5.3 : 0.0;
}
} // namespace

// Rows at -1 and 2 must give the same times as 0 and 1, showing that each curve clamps its input
// to that range.
TEST (EnvelopeTimeCurves, PointsAndClamping)
{
    const struct
    {
        const char* name;
        float (*curve) (float);
        float v;
        double expected, tolerance;
    } rows[] {
        { "attack", attackTimeForValue, 0.0f, 0.00133014168, 1e-10 },
        { "attack", attackTimeForValue, 0.0625f, 0.0033605079, 1e-9 }, // halfway between the first two points
        { "attack", attackTimeForValue, 0.5f, 0.356663555, 1e-7 },
        { "attack", attackTimeForValue, 1.0f, 35.1031075, 1e-5 },
        { "attack", attackTimeForValue, 2.0f, 35.1031075, 1e-5 },
        { "attack", attackTimeForValue, -1.0f, 0.00133014168, 1e-10 },
        { "decay", decayTimeForValue, -1.0f, 0.005, 1e-9 },
        { "decay", decayTimeForValue, 0.125f, 0.01171875, 1e-9 },
        { "decay", decayTimeForValue, 0.9375f, 53.671875, 1e-5 },
        { "decay", decayTimeForValue, 2.0f, 80.0, 1e-5 },
        { "release", releaseTimeForValue, 0.0f, 0.0039975, 1e-7 },
        { "release", releaseTimeForValue, 0.5f, 0.17, 1e-3 },
        { "release", releaseTimeForValue, 1.0f, 81.95, 0.01 },
        { "release", releaseTimeForValue, -1.0f, 0.0039975, 1e-7 },
        { "release", releaseTimeForValue, 2.0f, 81.95, 0.01 },
    };

    // The streamed name and value label whichever row fails.
    for (const auto& row : rows)
        EXPECT_NEAR (row.curve (row.v), row.expected, row.tolerance) << row.name << " at " << row.v;
}

// A note held through all stages and released: rising, falling to the sustain level, held, ended.
TEST (Envelope, StagesOfAHeldAndReleasedNote)
{
    auto envelope = makeEnvelope (true);
    // The arguments are attack, decay and release in seconds, with the sustain level third, as
    // every test here passes them.
    envelope.setTimes (0.01f, 0.2f, 0.6f, 0.3f);
    envelope.stage = Envelope::attackStage;

    const auto attack = runStage (envelope, 1.0);
    ASSERT_EQ (envelope.stage, Envelope::decayStage);
    // The attack may never step down, and it must land exactly on 1.0 when it hands over to the
    // decay.
    EXPECT_EQ (attack.largestFall, 0.0f);
    EXPECT_EQ (envelope.level, 1.0f);

    const auto decay = runStage (envelope, 1.0);
    ASSERT_EQ (envelope.stage, Envelope::sustainStage);
    EXPECT_EQ (decay.largestRise, 0.0f);

    // The sustain stage doesn't end by itself, so this run stops at its 1 s limit, and the level
    // must not move at all.
    const auto sustain = runStage (envelope, 1.0);
    EXPECT_EQ (envelope.stage, Envelope::sustainStage);
    EXPECT_EQ (sustain.largestRise + sustain.largestFall, 0.0f);
    EXPECT_EQ (envelope.level, 0.6f);

    // Release is entered by writing the stage. The run ends when the level passes into the tail
    // stage.
    envelope.stage = Envelope::releaseStage;
    const auto release = runStage (envelope, 1.0);
    ASSERT_EQ (envelope.stage, Envelope::tailStage);
    EXPECT_EQ (release.largestRise, 0.0f);
    // Falling from 0.6 to the 0.0001 tail threshold over 0.3 s takes about 0.492 s, within 1 ms.
    EXPECT_NEAR (seconds (release.samples), approachSeconds (0.3, 0.6, 0.0001), 0.001);

    // The tail covers at most 0.0001 in about 10 ms, well inside the 1 s limit, and must finish at
    // exactly 0.
    runStage (envelope, 1.0);
    EXPECT_EQ (envelope.stage, Envelope::idleStage);
    EXPECT_EQ (envelope.level, 0.0f);
}

// From 0 the attack reaches full level after 0.0627 of its time: 2.20 s at the knob's 10, and 1.98 s
// with the 0.9 scale of "rev 1/2".
TEST (Envelope, AttackFromZeroReachesFullLevel)
{
    const struct
    {
        float revisionScale;
        double expectedSeconds;
    } rows[] { { 1.0f, 2.20 }, { 0.9f, 1.98 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("scale " + std::to_string (row.revisionScale));
        auto envelope = makeEnvelope (true);
        // attackTimeForValue (1) is about 35.1 s, so 0.0627 of it is 2.20 s, or 1.98 s after the
        // 0.9 scale. Only the attack is timed, so the other times don't matter.
        envelope.setTimes (attackTimeForValue (1.0f) * 1.0f * row.revisionScale, 0.005f, 1.0f, 0.1f);
        envelope.stage = Envelope::attackStage;

        // A 10 s limit leaves room above 2.2 s. An attack that never ends shows as 10 s with the
        // wrong stage.
        EXPECT_NEAR (seconds (runStage (envelope, 10.0).samples), row.expectedSeconds, 0.005);
        EXPECT_EQ (envelope.stage, Envelope::decayStage);
    }
}

// Long decays round to a standstill short of the sustain level in float; they must still reach the
// sustain stage. Sustain 1 ends the decay at once; sustain 0 ends in the tail only with linearTail.
TEST (Envelope, DecayReachesTheSustainStage)
{
    const struct
    {
        const char* name;
        float decaySeconds, sustain;
        bool linearTail;
        int stageAfterHolding;
    } rows[] {
        { "sustain 1 skips the decay", 80.0f, 1.0f, true, Envelope::sustainStage },
        { "80 s decay to 0.37", 80.0f, 0.37f, true, Envelope::sustainStage },
        { "27 s decay to 0.5", 27.34375f, 0.5f, true, Envelope::sustainStage },
        { "3 s decay to 0.5", 3.0f, 0.5f, false, Envelope::sustainStage },
        { "filter envelope to 0 stays in sustain", 1.0f, 0.0f, false, Envelope::sustainStage },
        { "amplifier envelope to 0 ends while held", 1.0f, 0.0f, true, Envelope::idleStage },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto envelope = makeEnvelope (row.linearTail);
        envelope.setTimes (0.001f, row.decaySeconds, row.sustain, 0.1f);
        envelope.level = 1.0f;
        envelope.stage = Envelope::decayStage;

        const double distance = 1.0 - row.sustain;
        // The limit is the time to come within 0.0001 of sustain plus three samples, so a decay
        // stalled short of sustain fails by staying in decayStage. For the distance 0.63 over 80 s
        // that is 80 × ln 6300 / 5.3 ≈ 132 s. For sustain 1 the distance is 0, leaving three
        // samples.
        const auto decay = runStage (envelope, approachSeconds (row.decaySeconds, distance, 0.0001) + 3.0 / oversampledRate);
        EXPECT_EQ (decay.largestRise, 0.0f);

        ASSERT_EQ (envelope.stage, Envelope::sustainStage);
        // Entering sustain must set the level to exactly the sustain value, not leave it where the
        // float approach stopped.
        EXPECT_EQ (envelope.level, row.sustain);
        // A lower bound: the decay may not end before the distance has shrunk to within 0.1 of
        // sustain. For sustain 1 the bound is 0.
        EXPECT_GE (seconds (decay.samples), approachSeconds (row.decaySeconds, distance, 0.1));

        // A 50 ms hold. Sustain 0 with linearTail passes through the tail to idle in that time,
        // while every other row stays in sustain.
        for (int n = 0; n < static_cast<int> (0.05f * oversampledRate); ++n)
            envelope.next();

        EXPECT_EQ (envelope.stage, row.stageAfterHolding);
    }
}

// "relOn" off leaves only the release floors: 7 ms for the amplifier envelope, which ends in a
// linear 10 ms tail, and 2 ms for the filter envelope, which is cut at 0.00001.
TEST (Envelope, ReleaseEndsInIdle)
{
    const struct
    {
        const char* name;
        bool linearTail;
        float releaseSeconds;
    } rows[] {
        { "relOn off, amplifier floor", true, 0.007f },
        { "relOn off, filter floor", false, 0.002f },
        { "release knob 5, amplifier", true, releaseTimeForValue (0.5f) },
        { "release knob 5, filter", false, releaseTimeForValue (0.5f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto envelope = makeEnvelope (row.linearTail);
        envelope.setTimes (0.001f, 0.1f, 0.8f, row.releaseSeconds);
        envelope.level = 0.8f;
        envelope.stage = Envelope::releaseStage;

        // The amplifier envelope leaves its exponential part at 0.0001 and the filter envelope at
        // 0.00001. For example, 0.8 falling over 7 ms to 0.0001 takes 0.007 × ln 8000 / 5.3 ≈ 11.9
        // ms.
        const double exponentialSeconds = approachSeconds (row.releaseSeconds, 0.8, row.linearTail ? 0.0001 : 0.00001);

        long samples = 0, tailSamples = 0;
        // Bounded at one second of samples, so a release that never reaches idle fails instead of
        // hanging.
        while (envelope.stage != Envelope::idleStage && samples < static_cast<long> (oversampledRate))
        {
            const float before = envelope.level;
            // The stage is read before the step. The sample that enters the tail counts as
            // exponential, and the one that leaves it counts as tail.
            const bool inTail = envelope.stage == Envelope::tailStage;
            envelope.next();
            ++samples;

            if (inTail)
            {
                ++tailSamples;
                // Each step that stays in the tail must fall by tailStep, a straight line. The
                // last step, into idle, is left out of the check.
                if (envelope.stage == Envelope::tailStage)
                {
                    ASSERT_NEAR (before - envelope.level, envelope.tailStep, 1e-10f);
                }
            }
        }

        ASSERT_EQ (envelope.stage, Envelope::idleStage);
        EXPECT_EQ (envelope.level, 0.0f);
        // The exponential part may miss its expected time by 1 % plus two samples for the stage
        // boundaries.
        EXPECT_NEAR (seconds (samples - tailSamples), exponentialSeconds, exponentialSeconds * 0.01 + 2.0 / oversampledRate);

        // A linear tail may take at most 10.1 ms. The filter envelopes must reach idle without a
        // single tail sample.
        if (row.linearTail)
            EXPECT_LE (seconds (tailSamples), 0.0101);
        else
            EXPECT_EQ (tailSamples, 0);
    }
}

// A note struck again while its release runs starts its attack from the level it has.
TEST (Envelope, RetriggerDuringReleaseStartsFromTheCurrentLevel)
{
    auto envelope = makeEnvelope (true);
    envelope.setTimes (0.01f, 0.05f, 0.6f, 0.5f);
    envelope.stage = Envelope::attackStage;

    // Attack, then decay into sustain, then 0.1 s of the 0.5 s release, leaving the level part way
    // down.
    runStage (envelope, 0.1);
    runStage (envelope, 0.2);
    envelope.stage = Envelope::releaseStage;
    runStage (envelope, 0.1);

    // Makes sure the retrigger starts from a clear level above zero, which the rest of the test
    // relies on.
    ASSERT_GT (envelope.level, 0.1f);
    envelope.stage = Envelope::attackStage;

    const auto attack = runStage (envelope, 1.0);
    EXPECT_EQ (attack.largestFall, 0.0f);
    // No single step may exceed 0.02. This rules out the level being reset to 0 or jumping to full
    // at the retrigger.
    EXPECT_LT (attack.largestRise, 0.02f);
    EXPECT_EQ (envelope.stage, Envelope::decayStage);
}

// 1 - exp (-x) in float loses most of its digits for long times; the coefficients must match a
// double-precision reference to float rounding.
TEST (Envelope, CoefficientsForLongTimesAreAccurate)
{
    constexpr float longestScale = 1.36f; // drift stretches times by up to 36 %
    auto envelope = makeEnvelope (true);
    const float attack = attackTimeForValue (1.0f) * longestScale;
    const float decay = decayTimeForValue (1.0f) * longestScale;
    const float release = releaseTimeForValue (1.0f) * longestScale;
    envelope.setTimes (attack, decay, 0.5f, release);

    // -expm1 gives 1 - exp(-x) in double without losing the digits that a tiny x leaves after
    // subtracting from 1.
    const auto reference = [] (double timeConstants, double timeSeconds)
    { return -std::expm1 (-timeConstants / (static_cast<double> (oversampledRate) * timeSeconds)); };

    const struct
    {
        const char* name;
        float actual;
        double expected;
    } rows[] {
        { "attack", envelope.attackCoefficient, reference (24.228573, attack) },
        { "decay", envelope.decayCoefficient, reference (5.3, decay) },
        { "release", envelope.releaseCoefficient, reference (5.3, release) },
        { "sustain follow", envelope.sustainCoefficient, reference (5.3, 0.01) },
        { "glide 2 s", glideCoefficientFor (2.0f, 1, 352000.0), -std::expm1 (-5.0 / (2.0 * 352000.0)) },
    };

    // The tolerance is relative, 2e-7 of the expected value, under two float epsilons.
    for (const auto& row : rows)
        EXPECT_NEAR (row.actual, row.expected, row.expected * 2e-7) << row.name;
}

TEST (Glide, CoefficientFromTimeModeAndRate)
{
    const struct
    {
        const char* name;
        float glideSeconds;
        int glideMode;
        double rate, expected;
    } rows[] {
        { "glide 0 jumps", 0.0f, 1, 176400.0, 1.0 },
        { "mode off jumps", 2.0f, 0, 176400.0, 1.0 },
        { "glide 10, on", 2.0f, 1, 176400.0, -std::expm1 (-5.0 / (2.0 * 176400.0)) },
        { "glide 5, legato", 0.5f, 2, 192000.0, -std::expm1 (-5.0 / (0.5 * 192000.0)) },
        { "shorter than a sample acts as one sample", 1.0e-9f, 1, 176400.0, -std::expm1 (-5.0) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const float c = glideCoefficientFor (row.glideSeconds, row.glideMode, row.rate);
        EXPECT_NEAR (c, row.expected, row.expected * 2e-7);

        // After the glide time an octave glide stands exp (-5) of the octave, 0.08 semitones, short.
        const double samples = std::max (static_cast<double> (row.glideSeconds) * row.rate, 1.0);
        // Skips the jumping rows and the one-sample row, whose glide is over in a single step.
        if (c < 1.0f && samples > 1.0)
        {
            // c = 1 - exp(-5 / samples), so (1 - c)^samples = exp(-5), and 12 × exp(-5) ≈ 0.0809
            // semitones.
            EXPECT_NEAR (12.0 * std::pow (1.0 - c, samples), 0.0809, 0.0005);
        }
    }
}
