/*
 * Tests the processor's output stage on hand-picked samples, without any voice or effect in front
 * of it. A probe subclass drives the stage and reads its samples back. Its DC blocker follows y[n]
 * = x[n] − x[n−1] + 0.9995·y[n−1], which some tests invert to recover the gained input. The tests
 * cover the soft-clip curve, recovery from a NaN or infinite sample, the 20 ms linear volume ramp,
 * and an effect reset that jumps straight to the current volume.
 */
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Runs the output stage alone on samples we choose.
struct OutputStageProbe : TolvarinProcessor
{
    // The volume is set before prepareToPlay so that preparing starts the stage at that level; a
    // later setVolume then becomes a ramp target.
    explicit OutputStageProbe (double sampleRate = 48000.0, float volumeDb = 0.0f)
    {
        setVolume (volumeDb);
        prepareToPlay (sampleRate, 4096);
    }

    void setVolume (float decibels)
    {
        setPlainValue ("volume", decibels);
    }

    // Returns the value applyOutputStage reports, which the tests treat as the block's peak. The
    // size of the left vector sets the length, so both vectors must have the same size.
    float run (std::vector<float>& left, std::vector<float>& right)
    {
        return applyOutputStage (left.data(), right.data(), static_cast<int> (left.size()), false);
    }

    // One sample through a cleared DC blocker, whose first output is its input.
    float first (float x)
    {
        // Resetting before each call means no earlier point's blocker state leaks into this one.
        // The right channel is fed a plain 0 so only the left sample is probed.
        resetEffects();
        std::vector<float> left { x }, right { 0.0f };
        run (left, right);
        return left[0];
    }
};
} // namespace

TEST (OutputStage, SoftClipPoints)
{
    OutputStageProbe probe;
    // Each pair is input and expected output. Inputs up to 0.7 pass unchanged, larger magnitudes
    // bend toward ±1 with odd symmetry, and ±1e30 saturates at ±1 within 1e-6.
    const std::pair<float, float> points[] {
        { 0.0f, 0.0f },          { 0.5f, 0.5f },           { 0.7f, 0.7f },
        { 1.0f, 0.9284782f },    { -1.0f, -0.9284782f },   { 2.0f, 0.99989665f },
        { 1.0e30f, 1.0f },       { -1.0e30f, -1.0f },
    };
    for (const auto& [in, out] : points)
        EXPECT_NEAR (probe.first (in), out, 1.0e-6f) << in;
}

TEST (OutputStage, ANonFiniteSampleSilencesOnlyItselfAndTheNextBlockRecovers)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        OutputStageProbe probe;
        std::vector<float> left { 0.25f, bad, 0.25f }, right { 0.25f, 0.25f, 0.25f };
        const float peak = probe.run (left, right);
        EXPECT_TRUE (std::isfinite (peak));
        // With a clean previous input of 0.25 and a bad input treated as 0, the blocker gives 0 −
        // 0.25 + 0.9995·left[0].
        EXPECT_EQ (left[1], 0.0f - 0.25f + 0.9995f * left[0]) << "the bad sample enters the blocker as 0";
        EXPECT_NE (right[1], 0.0f) << "the other channel plays on";

        std::vector<float> nextLeft (64, 0.25f), nextRight (64, 0.25f);
        probe.run (nextLeft, nextRight);
        for (float x : nextLeft)
            ASSERT_TRUE (std::isfinite (x));
        // Both channels get the same steady input here, so once the left blocker has settled the
        // two ends agree; a poisoned state would stay non-finite or far off.
        EXPECT_NEAR (nextLeft[63], nextRight[63], 1.0e-3f) << "the blocker's state was not poisoned";
    }
}

TEST (OutputStage, VolumeRampsLinearlyOverTwentyMilliseconds)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        OutputStageProbe probe (rate, 0.0f);
        probe.setVolume (-12.0f);
        // The ramp length is floor(0.02·rate): 882 samples at 44100 Hz and 960 at 48000 Hz. The
        // target is 10^(−12/20), about 0.251.
        const int rampLength = static_cast<int> (std::floor (0.02 * rate));
        const float target = std::pow (10.0f, -0.6f);

        constexpr float input = 0.5f;
        std::vector<float> left (static_cast<size_t> (rampLength + 64), input), right = left;
        probe.run (left, right);

        // Undo the DC blocker to recover gain x input sample by sample.
        double gained = 0.0, previousOut = 0.0;
        // Since x[n] − x[n−1] = y[n] − 0.9995·y[n−1], summing these terms from a zero start
        // rebuilds x[n] = gain·input.
        for (size_t i = 0; i < left.size(); ++i)
        {
            gained += left[i] - 0.9995 * previousOut;
            previousOut = left[i];
            // The gain moves in equal steps and reaches the target at sample rampLength−1. At
            // 48000 Hz, sample 479 expects 1 + (0.251 − 1)·480/960, about 0.626.
            const double expected = i + 1 < static_cast<size_t> (rampLength)
                                        ? 1.0 + (target - 1.0) * static_cast<double> (i + 1) / rampLength
                                        : target;
            ASSERT_NEAR (gained / input, expected, 1.0e-4) << rate << " Hz, sample " << i;
        }
    }
}

TEST (OutputStage, AnEffectResetStartsAtTheCurrentVolumeWithoutARamp)
{
    OutputStageProbe probe (48000.0, 0.0f);
    probe.setVolume (-12.0f); // a program fade's new volume, not yet a target
    probe.resetEffects();
    std::vector<float> left { 0.5f }, right { 0.5f };
    probe.run (left, right);
    // A cleared blocker passes its first sample unchanged, so the output is just 0.5 times the −12
    // dB gain, with no 0 dB start.
    EXPECT_NEAR (left[0], 0.5f * std::pow (10.0f, -0.6f), 1.0e-6f);
}
