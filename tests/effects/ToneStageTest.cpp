/*
 * Checks a stereo tone stage from outside, through its public fields. Drive sets an input gain
 * before a soft clipper and a make-up gain after it, then a low shelf at 180 Hz, a high shelf at
 * 3200 Hz and a DC blocker shape the signal. Each test prepares the stage at a rate, sets drive
 * and the shelf decibels, then processes blocks, and rebuilds its expected values from the same
 * shelf designs and clipper. Settings are smoothed from block to block, with the gains moving in a
 * line across each block, except on the first block after prepare, which takes them at once.
 */
#include "FilterMeasurement.h"
#include "effects/ToneStage.h"
#include <gtest/gtest.h>

using namespace filter_measurement;

namespace
{
// Prepares before setting, the order used throughout these tests; the stage is returned by value,
// so each test works on its own stage.
ToneStage preparedStage (double sampleRate, float drive, float lowDb, float highDb)
{
    ToneStage stage;
    stage.prepare (sampleRate);
    stage.setParameters (drive, lowDb, highDb);
    return stage;
}

// Runs one block of the same samples on both channels and returns the left one.
std::vector<float> processBlock (ToneStage& stage, std::vector<float> samples)
{
    auto right = samples;
    stage.process (samples.data(), right.data(), static_cast<int> (samples.size()));
    return samples;
}

bool sameCoefficients (const ShelfCoefficients& a, const ShelfCoefficients& b)
{
    // Exact float equality on all five coefficients, so a redesign from the same inputs must
    // reproduce the same bits.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// The DC blocker as these tests model it: the numerator 1 − z⁻¹ puts a zero at DC, and the
// denominator has its pole at 0.9995; its dB response is added to the two shelves in the
// measured-response test.
const SectionCoefficients<double> dcBlocker { 1.0, -1.0, 0.0, -0.9995, 0.0 };
} // namespace

TEST (ToneStage, DriveSetsInputAndMakeUpGains)
{
    // Each case is drive, expected input gain and expected make-up gain, following gain = 1 + 11 ×
    // drive and make-up = 1 / (1 + 7 × drive): drive 0.5 gives 6.5 and 1 / 4.5, drive 1 gives 12
    // and 1 / 8.
    const std::tuple<float, float, float> cases[] { { 0.0f, 1.0f, 1.0f }, { 0.5f, 6.5f, 1.0f / 4.5f }, { 1.0f, 12.0f, 0.125f } };

    for (const auto& [drive, gain, makeup] : cases)
    {
        const auto stage = preparedStage (48000.0, drive, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ (stage.driveGain, gain) << drive;
        EXPECT_FLOAT_EQ (stage.makeupGain, makeup) << drive;
    }
}

TEST (ToneStage, ClipperReachesExactlyOneAtThree)
{
    for (float v : { 3.0f, 3.5f, 100.0f })
    {
        // Values at and beyond 3 in either sign must come out as exactly ±1, not merely close to
        // it.
        EXPECT_EQ (softClip (v), 1.0f) << v;
        EXPECT_EQ (softClip (-v), -1.0f) << v;
    }
    EXPECT_EQ (softClip (0.0f), 0.0f);
    // Near zero the curve has unit slope, while at 1 it already bends below its input.
    EXPECT_NEAR (softClip (0.01f), 0.01f, 1.0e-6f);
    EXPECT_LT (softClip (1.0f), 1.0f);

    // At drive 0 the stage passes the clipper's bend: the first sample meets empty filters.
    auto stage = preparedStage (48000.0, 0.0f, 0.0f, 0.0f);
    // Drive 0 means an input gain of 1 and a make-up of 1, so 5 clips to 1; the 0 dB shelves and
    // the DC blocker have b0 of 1 and no history yet, so that 1 reaches the output unchanged.
    EXPECT_EQ (processBlock (stage, { 5.0f }).front(), 1.0f);
}

TEST (ToneStage, NeutralSettingsPassQuietSignalsAtUnity)
{
    for (double frequency : { 100.0, 1000.0, 8000.0 })
    {
        auto stage = preparedStage (48000.0, 0.0f, 0.0f, 0.0f);
        const auto run = [&stage] (float* samples, int count)
        {
            std::vector<float> right (samples, samples + count);
            stage.process (samples, right.data(), count);
        };
        // With drive 0 and flat shelves, the stage must sit within 0.01 dB of unity at low, middle
        // and high frequencies; the DC blocker's loss at 100 Hz has to stay inside that too.
        EXPECT_NEAR (measuredGainDb (run, frequency, 48000.0, 0.01), 0.0, 0.01) << frequency;
    }
}

TEST (ToneStage, ZeroDecibelShelvesAreTheIdentity)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
        for (const auto& shelf : { makeLowShelf (rate, 180.0f, 0.0f), makeHighShelf (rate, 3200.0f, 0.0f) })
        {
            // A b0 of 1, with the numerator equal to the denominator, makes the transfer function
            // exactly 1, so a 0 dB shelf changes nothing at any of these rates.
            EXPECT_EQ (shelf.b0, 1.0f) << rate;
            EXPECT_EQ (shelf.b1, shelf.a1) << rate;
            EXPECT_EQ (shelf.b2, shelf.a2) << rate;
        }
}

TEST (ToneStage, ShelfDesignsHaveTheirGainAtTheEndsAndHalfOfItAtTheCorner)
{
    // Float coefficients of a low corner at a high rate lose about 0.01 dB at DC.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float db : { -12.0f, -3.5f, 6.0f, 12.0f })
        {
            const auto low = makeLowShelf (rate, 180.0f, db);
            const auto high = makeHighShelf (rate, 3200.0f, db);
            // Checks each design at its three landmarks. The low shelf has the full gain at DC,
            // half of it in dB at 180 Hz and none at Nyquist, and the high shelf mirrors that with
            // its corner at 3200 Hz; for 12 dB, 6 dB is expected at each corner.
            EXPECT_NEAR (responseDb (low, 0.0, rate), db, 0.02) << rate << " " << db;
            EXPECT_NEAR (responseDb (low, 180.0, rate), db / 2, 0.01) << rate << " " << db;
            EXPECT_NEAR (responseDb (low, rate / 2, rate), 0.0, 0.01) << rate << " " << db;
            EXPECT_NEAR (responseDb (high, 0.0, rate), 0.0, 0.01) << rate << " " << db;
            EXPECT_NEAR (responseDb (high, 3200.0, rate), db / 2, 0.01) << rate << " " << db;
            EXPECT_NEAR (responseDb (high, rate / 2, rate), db, 0.01) << rate << " " << db;
        }
}

TEST (ToneStage, MeasuredShelvesMatchTheirDesign)
{
    const std::tuple<double, float, float> cases[] { // frequency, low dB, high dB
        { 50.0, 12.0f, 0.0f }, { 50.0, -12.0f, 0.0f }, { 50.0, 6.0f, -6.0f },
        { 10000.0, 0.0f, 12.0f }, { 10000.0, 0.0f, -12.0f }, { 10000.0, -6.0f, 9.0f },
    };

    for (double rate : { 44100.0, 96000.0 })
        for (const auto& [frequency, lowDb, highDb] : cases)
        {
            auto stage = preparedStage (rate, 0.0f, lowDb, highDb);
            const auto run = [&stage] (float* samples, int count)
            {
                std::vector<float> right (samples, samples + count);
                stage.process (samples, right.data(), count);
            };
            // The sections are in series, so their dB responses add; the measured gain of the
            // whole stage must match this sum within 0.1 dB.
            const double designed = responseDb (makeLowShelf (rate, 180.0f, lowDb), frequency, rate)
                                    + responseDb (makeHighShelf (rate, 3200.0f, highDb), frequency, rate)
                                    + responseDb (dcBlocker, frequency, rate);
            EXPECT_NEAR (measuredGainDb (run, frequency, rate, 0.01), designed, 0.1)
                << rate << " Hz rate, " << frequency << " Hz, " << lowDb << " / " << highDb;
            // Checks the cases themselves: 50 Hz lies far below 180 Hz and 10 kHz far above 3200
            // Hz, so the designed sum must be within 1 dB of the shelf setting on that side.
            EXPECT_NEAR (designed, frequency < 1000.0 ? lowDb : highDb, 1.0);
        }
}

TEST (ToneStage, FirstBlockAfterPrepareIsNotRamped)
{
    auto stage = preparedStage (48000.0, 0.0f, 0.0f, 0.0f);
    // Runs a block of silence first, so the stage has already processed before the re-prepare
    // under test.
    processBlock (stage, std::vector<float> (256, 0.0f));

    // Re-preparing starts over: the next block takes drive 0.5 and the shelf settings at once,
    // rather than ramping from drive 0.
    stage.prepare (48000.0);
    stage.setParameters (0.5f, 6.0f, -6.0f);
    const float first = processBlock (stage, std::vector<float> (64, 0.1f)).front();

    // After prepare the filters hold no history, so the first output is each shelf's b0 times the
    // clipped input, where 0.1 driven by 6.5 is 0.65, scaled by the make-up of 1 / 4.5. The
    // shelves' b0 stay outside softClip, so the clipper comes before both shelves.
    const float expected = makeHighShelf (48000.0, 3200.0f, -6.0f).b0 * makeLowShelf (48000.0, 180.0f, 6.0f).b0
                           * softClip (6.5f * 0.1f) / 4.5f;
    EXPECT_NEAR (first, expected, 1.0e-6f);
}

TEST (ToneStage, DriveAndMakeUpRampAcrossTheBlock)
{
    constexpr double rate = 48000.0;
    constexpr int n = 512;
    auto stage = preparedStage (rate, 0.0f, 0.0f, 0.0f);
    processBlock (stage, std::vector<float> (n, 0.0f));

    stage.setParameters (1.0f, 0.0f, 0.0f);
    std::vector<float> impulseAt300 (n, 0.0f);
    impulseAt300[300] = 0.01f;
    const auto out = processBlock (stage, impulseAt300);

    // Over one block the drive moves from 0 toward 1 with a 15 ms time constant: 512 samples at 48
    // kHz is 512 / 720 of it, so currentDrive ends near 1 − e^−0.711 ≈ 0.509, an input gain near
    // 6.6 and a make-up near 0.219.
    EXPECT_NEAR (stage.currentDrive, 1.0 - std::exp (-n / (0.015 * rate)), 1.0e-6);
    const float g1 = 1.0f + 11.0f * stage.currentDrive, m1 = 1.0f / (1.0f + 7.0f * stage.currentDrive);
    EXPECT_FLOAT_EQ (stage.driveGain, g1);
    EXPECT_FLOAT_EQ (stage.makeupGain, m1);

    // Within the block the gains run in a straight line from their old values of 1 to the block's
    // end values, so sample 300 of 512 is 300 / 512 of the way along. The lone impulse meets zero
    // filter history and 0 dB shelves, which leaves only gain, clip and make-up.
    const float gain = 1.0f + 300.0f * (g1 - 1.0f) / n;
    const float makeup = 1.0f + 300.0f * (m1 - 1.0f) / n;
    EXPECT_NEAR (out[300], softClip (gain * 0.01f) * makeup, 1.0e-7f);
}

TEST (ToneStage, OneSampleBlockUsesTheNewShelvesButTheOldGains)
{
    constexpr double rate = 48000.0;
    auto stage = preparedStage (rate, 0.0f, 0.0f, 0.0f);
    processBlock (stage, std::vector<float> (64, 0.0f));

    stage.setParameters (1.0f, 12.0f, -12.0f);
    // A one-sample block still switches both shelves to this block's smoothed dB values, yet the
    // gains keep drive 0's values of 1. After the silent block every filter state is zero, so the
    // output is the two b0 times softClip(0.5).
    const float out = processBlock (stage, { 0.5f }).front();

    // Guards that smoothing has moved the low shelf at all, so the comparison below is not between
    // two 0 dB designs.
    ASSERT_GT (stage.currentLowDb, 0.0f);
    const auto low = makeLowShelf (rate, 180.0f, stage.currentLowDb);
    const auto high = makeHighShelf (rate, 3200.0f, stage.currentHighDb);
    EXPECT_TRUE (sameCoefficients (stage.lowShelf, low));
    EXPECT_TRUE (sameCoefficients (stage.highShelf, high));
    EXPECT_NEAR (out, high.b0 * low.b0 * softClip (0.5f), 1.0e-6f);
}

TEST (ToneStage, ALowShelfChangeRedesignsTheHighShelfUnchanged)
{
    auto stage = preparedStage (48000.0, 0.0f, 0.0f, 6.0f);
    const auto highBefore = stage.highShelf;

    stage.setParameters (0.0f, -6.0f, 6.0f);
    processBlock (stage, std::vector<float> (128, 0.0f));

    // Only the low dB changed, so the high shelf's ramp start, its ramp end and its current
    // coefficients all stay bit-identical to before, while the low shelf gets distinct start and
    // end designs to move between.
    EXPECT_TRUE (sameCoefficients (stage.highShelfFrom, highBefore));
    EXPECT_TRUE (sameCoefficients (stage.highShelfTo, highBefore));
    EXPECT_TRUE (sameCoefficients (stage.highShelf, highBefore));
    EXPECT_FALSE (sameCoefficients (stage.lowShelfTo, stage.lowShelfFrom));
}

TEST (ToneStage, RePreparedAtAnotherRateItRedesignsWithoutNewSettings)
{
    auto stage = preparedStage (48000.0, 0.0f, 6.0f, -3.0f);
    processBlock (stage, std::vector<float> (64, 0.0f));

    // A program-change fade may start right away: no setParameters before the first block.
    stage.prepare (96000.0);
    processBlock (stage, std::vector<float> (64, 0.0f));

    // Re-prepared at 96 kHz, the first block redesigns both shelves from the settings held before,
    // matching fresh designs at the new rate.
    EXPECT_TRUE (sameCoefficients (stage.lowShelf, makeLowShelf (96000.0, 180.0f, 6.0f)));
    EXPECT_TRUE (sameCoefficients (stage.highShelf, makeHighShelf (96000.0, 3200.0f, -3.0f)));
}

TEST (ToneStage, ResetClearsSignalButKeepsSettings)
{
    auto stage = preparedStage (48000.0, 0.4f, 3.0f, 3.0f);
    processBlock (stage, std::vector<float> (64, 0.3f));
    stage.reset();

    // reset keeps the stage primed and its settings, but clears the filter history, so silence in
    // gives exact zeros out.
    EXPECT_TRUE (stage.primed);
    EXPECT_EQ (processBlock (stage, std::vector<float> (64, 0.0f)), std::vector<float> (64, 0.0f));

    // Settled settings are not taken again at once: a new value is smoothed.
    stage.setParameters (1.0f, 3.0f, 3.0f);
    processBlock (stage, std::vector<float> (64, 0.0f));
    // One 64-sample block must leave the drive only partly moved from the settled 0.4 toward 1,
    // not jumped to 1 as it would be after prepare.
    EXPECT_GT (stage.currentDrive, 0.4f);
    EXPECT_LT (stage.currentDrive, 0.6f);
}

TEST (ToneStage, SteadyInputDecaysThroughTheDcBlocker)
{
    auto stage = preparedStage (48000.0, 0.0f, 0.0f, 0.0f);
    std::vector<float> out;
    // Feeds 200 blocks of 512, which is 102,400 samples or over two seconds at 48 kHz, of a
    // constant 0.5; the DC blocker's zero at DC must bring the output below 10⁻⁶ by the end.
    for (int block = 0; block < 200; ++block)
        out = processBlock (stage, std::vector<float> (512, 0.5f));

    EXPECT_LT (std::abs (out.back()), 1.0e-6f);
}
