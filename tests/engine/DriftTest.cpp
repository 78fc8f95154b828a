/*
 * Checks the per-voice drift. Each voice holds random-walk channels seeded by its index at
 * prepare, and driftValue combines a channel's walk with a fixed figure for the voice's slot,
 * scaled by an amount shaped through a curve. updateBlock moves each walk part of the way to its
 * target according to the block's length, and a walk that arrives draws a new target. The tests
 * run blocks with default EngineParams, copy the channels out with walkOf and compare them bit for
 * bit with sameWalk.
 */
#include "engine/Voice.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
using shared_test_values::oversampledRate;
constexpr float pitchCurve = 2.0f;
constexpr float defaultCutoffCurve = 2.5f;
// One 512-sample block at 44.1 kHz, about 11.6 ms.
constexpr float blockSeconds = 512.0f / 44100.0f;

Voice preparedVoice (int index)
{
    Voice voice;
    voice.prepare (oversampledRate, index, 4);
    return voice;
}

// Copies the channels so a later state can be compared with this one.
std::array<DriftChannel, numDriftChannels> walkOf (const Voice& voice)
{
    std::array<DriftChannel, numDriftChannels> channels;
    std::copy (std::begin (voice.drift), std::end (voice.drift), channels.begin());
    return channels;
}

bool sameWalk (const std::array<DriftChannel, numDriftChannels>& a, const std::array<DriftChannel, numDriftChannels>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), [] (const DriftChannel& x, const DriftChannel& y)
                       { return x.value == y.value && x.target == y.target && x.rate == y.rate; });
}
} // namespace

TEST (Drift, AmountZeroGivesExactlyZero)
{
    EngineParams params;

    // Amount 0 must give exactly 0, not a tiny value, for every voice index, channel and curve,
    // even after the walks have moved.
    for (int index = 0; index < 32; ++index)
    {
        auto voice = preparedVoice (index);

        for (int block = 0; block < 50; ++block)
            voice.updateBlock (params, blockSeconds);

        for (int channel = 0; channel < numDriftChannels; ++channel)
            for (auto curve : { 1.0f, pitchCurve, defaultCutoffCurve })
                ASSERT_EQ (voice.driftValue (channel, 0.0f, curve), 0.0f) << "voice " << index << ", channel " << channel;
    }
}

TEST (Drift, SeedsPerVoiceIndex)
{
    // Each voice draws its six first targets and speeds from its own seed, target before rate.
    for (int index : { 0, 3, 19, 31 })
    {
        const auto voice = preparedVoice (index);
        // Rebuilds the voice's seed and draws in the same order, target then rate for each
        // channel; targets lie in −1 to 1 and rates in 0.08 to 0.63.
        juce::Random random (index * 7919 + 6221056);
        // Slots repeat every 16 voices, so voice 19 shares slot 3 and voice 20 shares slot 4.
        EXPECT_EQ (voice.driftSlot, index % 16);

        for (const auto& channel : voice.drift)
        {
            EXPECT_EQ (channel.value, 0.0f);
            EXPECT_EQ (channel.target, 2.0f * random.nextFloat() - 1.0f);
            EXPECT_EQ (channel.rate, random.nextFloat() * 0.55f + 0.08f);
            EXPECT_GE (channel.rate, 0.08f);
            EXPECT_LT (channel.rate, 0.63f);
        }
    }
}

TEST (Drift, ShapedAmountAndFixedCharacter)
{
    struct Case
    {
        const char* what;
        int voice;
        int channel;
        float amount;
        float curve;
        double expected; // right after prepare, where every walk stands at 0
    };

    // The curve c shapes an amount a as (e^(ac) − 1) / (e^c − 1): 0.3 with curve 2.5 gives 0.0999,
    // while the case with curve 1 expects 0.3 unchanged.
    const double shapedCutoff = std::expm1 (0.3 * 2.5) / std::expm1 (2.5); // 0.0999

    // With the walks at 0 right after prepare, each expected value is 0.75 times the slot's fixed
    // figure for the channel times the shaped amount, such as −0.59 for voice 12's pitch and −0.31
    // for slot 4's amplitude.
    const Case cases[] {
        { "cutoff at the default 0.3 with curve 2.5", 2, 2, 0.3f, defaultCutoffCurve, 0.75 * shapedCutoff },
        { "the same with curve 1", 2, 2, 0.3f, 1.0f, 0.75 * 0.3 },
        { "pitch of voice 12 at full drift", 12, 0, 1.0f, pitchCurve, 0.75 * -0.59 },
        { "amplitude of voice 20 shares slot 4", 20, 5, 0.5f, 1.0f, 0.75 * -0.31 * 0.5 },
        { "envelope time of voice 13", 13, 4, 1.0f, 1.0f, 0.75 },
    };

    EXPECT_NEAR (shapedCutoff, 0.0999, 1e-4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (preparedVoice (c.voice).driftValue (c.channel, c.amount, c.curve), c.expected, 1e-6);
    }
}

TEST (Drift, FullDriftPitchOfVoice12StaysInItsRange)
{
    // 0.35 x (0.75 x -0.59 + 0.45 x value), value within -1 to 1.
    auto voice = preparedVoice (12);
    EngineParams params;
    float lowest = 1.0f, highest = -1.0f;

    for (int block = 0; block < 20000; ++block)
    {
        voice.updateBlock (params, blockSeconds);
        const float pitch = voice.driftValue (0, 1.0f, pitchCurve) * 0.35f;
        lowest = std::min (lowest, pitch);
        highest = std::max (highest, pitch);

        for (const auto& channel : voice.drift)
            ASSERT_LE (std::abs (channel.value), 1.0f);
    }

    // These bounds follow from the formula above: 0.35 × (−0.4425 − 0.45) = −0.3124, and 0.35 ×
    // (−0.4425 + 0.45) ≈ 0.0026, with a little slack above.
    EXPECT_GE (lowest, -0.3124f);
    EXPECT_LE (highest, 0.0034f);
    EXPECT_LT (lowest, -0.28f); // the walk does roam its range
    EXPECT_GT (highest, -0.03f);
}

TEST (Drift, WalkGlidesTowardTheTargetAndLandsOnItInLongBlocks)
{
    auto voice = preparedVoice (5);
    EngineParams params;
    const auto before = walkOf (voice);

    voice.updateBlock (params, 0.01f);

    for (int channel = 0; channel < numDriftChannels; ++channel)
    {
        const auto& was = before[(size_t) channel];
        // A block moves each walk a fraction 6 × rate × seconds of the way to its target. Starting
        // from 0, it lands at that fraction times the target: rate 0.3 over 0.01 s gives 0.018 of
        // the target.
        const float step = 0.01f * was.rate * 6.0f;
        EXPECT_FLOAT_EQ (voice.drift[channel].value, step * was.target);
    }

    const auto ahead = walkOf (voice);
    voice.updateBlock (params, 10.0f); // longer than any time constant: the step is clamped to 1

    for (int channel = 0; channel < numDriftChannels; ++channel)
    {
        // Clamped to 1, the step lands the walk exactly on its target.
        EXPECT_FLOAT_EQ (voice.drift[channel].value, ahead[(size_t) channel].target);
        EXPECT_NE (voice.drift[channel].target, ahead[(size_t) channel].target); // arrived, so a new target
    }
}

TEST (Drift, VoicesSharingASlotWalkApart)
{
    auto voice3 = preparedVoice (3);
    auto voice19 = preparedVoice (19);
    EngineParams params;

    // Voices 3 and 19 share slot 3, so while their walks stand at 0 they drift alike; their own
    // seeds part them once blocks run.
    for (int channel = 0; channel < numDriftChannels; ++channel)
        EXPECT_EQ (voice3.driftValue (channel, 1.0f, 1.0f), voice19.driftValue (channel, 1.0f, 1.0f));

    for (int block = 0; block < 100; ++block)
    {
        voice3.updateBlock (params, blockSeconds);
        voice19.updateBlock (params, blockSeconds);
    }

    EXPECT_NE (voice3.driftValue (0, 1.0f, pitchCurve), voice19.driftValue (0, 1.0f, pitchCurve));
}

TEST (Drift, OnlyPrepareRestartsTheWalk)
{
    auto voice = preparedVoice (7);
    EngineParams params;

    for (int block = 0; block < 40; ++block)
        voice.updateBlock (params, blockSeconds);

    const auto walked = walkOf (voice);

    // Start, release, kill and reset must all leave the walk untouched.
    voice.start (64, 1.0f, -1.0f, false);
    voice.release (false);
    voice.kill();
    voice.reset();
    EXPECT_TRUE (sameWalk (walkOf (voice), walked));

    voice.updateBlock (params, blockSeconds);
    auto twin = preparedVoice (7);

    // Gives the twin 41 blocks, the 40 run before the note events plus the one after, so a match
    // shows the walk went on from where it stood.
    for (int block = 0; block < 41; ++block)
        twin.updateBlock (params, blockSeconds);

    EXPECT_TRUE (sameWalk (walkOf (voice), walkOf (twin))); // the walk went on where it stood

    // Only a new prepare puts the walk back to its seeded start.
    voice.prepare (oversampledRate, 7, 4);
    EXPECT_TRUE (sameWalk (walkOf (voice), walkOf (preparedVoice (7))));
}
