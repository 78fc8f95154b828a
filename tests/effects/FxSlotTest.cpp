/*
 * Tests FxSlot, which keeps a smoothed copy of each block's EffectParams and hands the result on
 * as unitParams, and the PlainUnitArguments functions that turn such a record into delay, reverb,
 * chorus and Jun6 arguments. The first setParameters after construction, a reset or a change of
 * effect type takes values as given; later calls move each knob and the mix a fixed fraction
 * toward the new target. Switches, selector and tempo skip the smoothing, and a tempo that cannot
 * be used is replaced by the last good one. The tests drive one slot through a set order of calls
 * and read its public fields after each.
 */
#include "effects/FxSlot.h"
#include "effects/PlainUnitArguments.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
// Builds a record with all six knobs at one value, so a test can check any knob index after a
// single call.
EffectParams record (float knobs, float mix)
{
    EffectParams params;
    params.knobs.fill (knobs);
    params.mix = mix;
    return params;
}

// Fraction of the remaining distance covered per call: 0.2 toward 0.6 lands on 0.2 + 0.25 × 0.4 =
// 0.3.
constexpr float coefficient = 0.25f;
} // namespace

TEST (FxSlot, StartsAsTheSlotOfNothing)
{
    const FxSlot slot;
    EXPECT_EQ (slot.type, EffectType::none);
    EXPECT_FALSE (slot.active);
    EXPECT_FALSE (slot.primed);
    for (float knob : slot.smoothed.knobs)
        EXPECT_EQ (knob, 0.5f);
    EXPECT_EQ (slot.smoothed.mix, 0.5f);
    EXPECT_EQ (slot.smoothed.bpm, 120.0);
    EXPECT_FALSE (slot.smoothed.s1 || slot.smoothed.s2);
    EXPECT_EQ (slot.smoothed.sel, 0);
}

TEST (FxSlot, NoneAndUnknownTypesLeaveTheSignalUntouched)
{
    // These values, cast to EffectType, must leave both channels bit-identical, yet the slot still
    // reports active, because active follows the flag passed to setParameters.
    for (int type : { 0, -1, 21, 99 })
    {
        FxSlot slot;
        slot.prepare (48000.0, 4);
        slot.setParameters (static_cast<EffectType> (type), record (1.0f, 1.0f), true, coefficient);

        float left[] { 0.5f, -0.25f, 1.0f };
        float right[] { -1.0f, 0.125f, 0.0f };
        slot.process (left, right, 3);

        EXPECT_EQ (std::vector<float> (left, left + 3), (std::vector<float> { 0.5f, -0.25f, 1.0f })) << type;
        EXPECT_EQ (std::vector<float> (right, right + 3), (std::vector<float> { -1.0f, 0.125f, 0.0f })) << type;
        EXPECT_TRUE (slot.active);
    }
}

TEST (FxSlot, FirstValuesAreTakenAsTheyAreAndLaterOnesSmoothed)
{
    FxSlot slot;
    slot.setParameters (EffectType::reverb, record (0.2f, 0.8f), true, coefficient);
    EXPECT_TRUE (slot.primed);
    EXPECT_EQ (slot.smoothed.knobs[3], 0.2f);
    EXPECT_EQ (slot.smoothed.mix, 0.8f);

    slot.setParameters (EffectType::reverb, record (0.6f, 0.0f), true, coefficient);
    // The mix moves 0.8 + 0.25 × (0.0 − 0.8) = 0.6, by the same rule as the knobs.
    EXPECT_FLOAT_EQ (slot.smoothed.knobs[3], 0.3f);
    EXPECT_FLOAT_EQ (slot.smoothed.mix, 0.6f);

    // After a reset, as after construction.
    slot.reset();
    EXPECT_FALSE (slot.primed);
    // With primed cleared by the reset, this call takes 0.9 and 0.1 directly rather than stepping
    // from the old 0.3 and 0.6.
    slot.setParameters (EffectType::reverb, record (0.9f, 0.1f), true, coefficient);
    EXPECT_EQ (slot.smoothed.knobs[3], 0.9f);
    EXPECT_EQ (slot.smoothed.mix, 0.1f);
}

TEST (FxSlot, AnotherEffectTypeResetsTheSlotAndTakesItsFirstValuesUnsmoothed)
{
    FxSlot slot;
    slot.setParameters (EffectType::distortion, record (0.2f, 0.2f), true, coefficient);
    slot.setParameters (EffectType::compressor, record (0.8f, 0.9f), true, coefficient);

    EXPECT_EQ (slot.type, EffectType::compressor);
    // Smoothing from the distortion's 0.2 would give 0.35; exactly 0.8 shows the switch reset the
    // slot first.
    EXPECT_EQ (slot.smoothed.knobs[1], 0.8f);
    EXPECT_EQ (slot.unitParams.knobs[1], 0.8f);
    EXPECT_EQ (slot.unitParams.mix, 0.9f);
}

TEST (FxSlot, VariantsOfOneEffectTypeKeepTheSmoothingGoing)
{
    // "tube" to "fold": the sub-mode changes, the type stays.
    FxSlot slot;
    auto tube = record (0.2f, 0.2f);
    tube.sel = 0;
    slot.setParameters (EffectType::distortion, tube, true, coefficient);

    auto fold = record (0.6f, 0.6f);
    fold.sel = 3;
    slot.setParameters (EffectType::distortion, fold, true, coefficient);

    EXPECT_TRUE (slot.primed);
    // Same type, so knob 1 and the mix step 0.2 → 0.3 while sel jumps straight to 3.
    EXPECT_FLOAT_EQ (slot.unitParams.knobs[1], 0.3f);
    EXPECT_FLOAT_EQ (slot.unitParams.mix, 0.3f);
    EXPECT_EQ (slot.unitParams.sel, 3);
}

TEST (FxSlot, TheDelaysTakeTheirTimeKnobAtOnce)
{
    const std::pair<EffectType, bool> cases[] {
        { EffectType::delay, true },   { EffectType::tapeEcho, true }, { EffectType::psDelay, true },
        { EffectType::bbd, true },     { EffectType::reverb, false },  { EffectType::chorus, false },
        { EffectType::chop, false },   { EffectType::none, false },
    };

    for (const auto& [type, atOnce] : cases)
    {
        FxSlot slot;
        slot.setParameters (type, record (0.2f, 0.5f), true, coefficient);
        slot.setParameters (type, record (0.6f, 0.5f), true, coefficient);

        // For the four delay types knob 0 lands on 0.6 in one call; every type, delays included,
        // still smooths knob 1 to 0.3.
        EXPECT_FLOAT_EQ (slot.unitParams.knobs[0], atOnce ? 0.6f : 0.3f) << static_cast<int> (type);
        EXPECT_FLOAT_EQ (slot.unitParams.knobs[1], 0.3f) << static_cast<int> (type);
    }
}

TEST (FxSlot, SmoothedValuesSnapOntoTheirTarget)
{
    FxSlot slot;
    slot.setParameters (EffectType::phaser, record (0.5f, 0.5f), true, coefficient);
    // One step would leave a gap of 0.75 × 1.2e-5; exact equality means gaps this small snap to
    // the target.
    slot.setParameters (EffectType::phaser, record (0.500012f, 0.5f), true, coefficient);
    EXPECT_EQ (slot.smoothed.knobs[0], 0.500012f);

    slot.setParameters (EffectType::phaser, record (0.6f, 0.5f), true, coefficient);
    EXPECT_NE (slot.smoothed.knobs[0], 0.6f);
    // Sixty-one steps at 0.25 shrink the 0.1 gap to 0.1 × 0.75^61, about 2e-9, so the value must
    // reach 0.6 exactly.
    for (int block = 0; block < 60; ++block)
        slot.setParameters (EffectType::phaser, record (0.6f, 0.5f), true, coefficient);
    EXPECT_EQ (slot.smoothed.knobs[0], 0.6f);
}

TEST (FxSlot, SwitchesSelectorAndTempoPassUnsmoothed)
{
    FxSlot slot;
    slot.setParameters (EffectType::stereoPan, record (0.5f, 0.5f), true, coefficient);

    auto params = record (0.5f, 0.5f);
    params.s1 = true;
    params.s2 = true;
    params.sel = 7;
    params.bpm = 93.5;
    // Passing false as the third argument clears active, while s1, s2, sel and bpm still arrive in
    // unitParams on the same call.
    slot.setParameters (EffectType::stereoPan, params, false, coefficient);

    EXPECT_FALSE (slot.active);
    EXPECT_TRUE (slot.unitParams.s1 && slot.unitParams.s2);
    EXPECT_EQ (slot.unitParams.sel, 7);
    EXPECT_EQ (slot.unitParams.bpm, 93.5);
}

// A host that reports no usable tempo must not hand a synced delay an infinite or negative time.
TEST (FxSlot, AnUnusableHostTempoKeepsTheLastGoodOne)
{
    FxSlot slot;
    auto params = record (0.5f, 0.5f);
    params.s1 = true;
    // With s1 on, sel 4 makes the delay time one beat: 60 / 140 s at the tempo set next.
    params.sel = 4;

    params.bpm = 140.0;
    slot.setParameters (EffectType::delay, params, true, coefficient);

    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 0.0, -120.0, 1.0e-300 })
    {
        params.bpm = bad;
        slot.setParameters (EffectType::delay, params, true, coefficient);
        EXPECT_EQ (slot.unitParams.bpm, 140.0) << bad;
        EXPECT_FLOAT_EQ (delayArguments (slot.unitParams).leftSeconds, 60.0f / 140.0f) << bad;
    }

    params.bpm = 90.0;
    slot.setParameters (EffectType::delay, params, true, coefficient);
    EXPECT_EQ (slot.unitParams.bpm, 90.0);

    // A tempo before the first good one reads as 120.
    FxSlot fresh;
    params.bpm = std::numeric_limits<double>::quiet_NaN();
    fresh.setParameters (EffectType::delay, params, true, coefficient);
    EXPECT_EQ (fresh.unitParams.bpm, 120.0);
}

TEST (FxSlot, NoisyUnitsGetTheirFourCharacterSeeds)
{
    // Each listed type maps to a fixed seed so its random draws repeat from one render to the
    // next; reverb is expected to get 0.
    EXPECT_EQ (randomSeedFor (EffectType::bitcrusher), 0x4C4F4649);
    EXPECT_EQ (randomSeedFor (EffectType::chop), 0x4D415249);
    EXPECT_EQ (randomSeedFor (EffectType::grain), 1196573006);
    EXPECT_EQ (randomSeedFor (EffectType::bbd), 1111639073);
    EXPECT_EQ (randomSeedFor (EffectType::reverb), 0);
}

TEST (PlainUnitArguments, DelayTimeFollowsTheKnobOrTheTempo)
{
    auto params = record (0.5f, 0.7f);
    params.knobs = { 0.5f, 1.0f, 0.25f, 0.75f, 0.5f, 0.0f };
    params.s2 = true;

    const auto free = delayArguments (params);
    // With s1 off the time follows knob 0 as 0.02 × 100^knob seconds: 0.5 gives 0.2 s, and knobs 0
    // and 1 give 0.02 s and 2 s below.
    EXPECT_NEAR (free.leftSeconds, 0.2f, 1.0e-6f);
    EXPECT_NEAR (free.rightSeconds, 0.2f * 1.2f, 1.0e-6f);
    // Knob 1 at full gives a feedback of 0.95; knobs 2 and 3 pass through as tone and high-pass,
    // s2 as ping-pong.
    EXPECT_FLOAT_EQ (free.feedback, 0.95f);
    EXPECT_EQ (free.tone, 0.25f);
    EXPECT_EQ (free.highPass, 0.75f);
    EXPECT_TRUE (free.pingPong);
    EXPECT_EQ (free.mix, 0.7f);

    // At 120 bpm "1/4" lasts half a second; the selector uses the same block's tempo.
    const std::tuple<int, double, float> synced[] { { 4, 120.0, 0.5f }, { 0, 120.0, 0.125f }, { 8, 120.0, 2.0f },
                                                    { -3, 60.0, 0.25f }, { 11, 240.0, 1.0f }, { 3, 100.0, 0.45f } };
    params.s1 = true;
    for (const auto& [division, bpm, seconds] : synced)
    {
        params.sel = division;
        params.bpm = bpm;
        EXPECT_FLOAT_EQ (delayArguments (params).leftSeconds, seconds) << division << " at " << bpm;
    }

    EXPECT_NEAR (delayArguments (record (0.0f, 1.0f)).leftSeconds, 0.02f, 1.0e-7f);
    EXPECT_NEAR (delayArguments (record (1.0f, 1.0f)).leftSeconds, 2.0f, 1.0e-6f);
}

TEST (PlainUnitArguments, ReverbAndChorusClampTheirSelector)
{
    // The reverb variant is sel clamped to 0..3.
    const std::pair<int, int> reverbVariants[] { { -2, 0 }, { 0, 0 }, { 2, 2 }, { 3, 3 }, { 8, 3 } };
    for (const auto& [sel, variant] : reverbVariants)
    {
        auto params = record (0.5f, 0.5f);
        params.sel = sel;
        EXPECT_EQ (reverbArguments (params).variant, variant) << sel;
    }

    // Chorus voices are sel + 1 within 1..3, and INT_MAX must still give 3, where adding one
    // before clamping would overflow.
    const std::pair<int, int> chorusVoices[] { { -1, 1 }, { 0, 1 }, { 1, 2 }, { 2, 3 }, { 8, 3 },
                                               { std::numeric_limits<int>::max(), 3 } };
    for (const auto& [sel, voices] : chorusVoices)
    {
        auto params = record (0.5f, 0.5f);
        params.sel = sel;
        EXPECT_EQ (chorusArguments (params).voices, voices) << sel;
    }
}

TEST (PlainUnitArguments, RangesAtTheKnobEnds)
{
    // All knobs at 0 and then 1 read off both ends of each range, with s1 on and the mix of 0.4
    // passed through.
    auto params = record (0.0f, 0.4f);
    params.s1 = true;
    const auto reverbLow = reverbArguments (params);
    const auto chorusLow = chorusArguments (params);
    const auto jun6Low = jun6Arguments (params);

    params.knobs.fill (1.0f);
    const auto reverbHigh = reverbArguments (params);
    const auto chorusHigh = chorusArguments (params);
    const auto jun6High = jun6Arguments (params);

    EXPECT_EQ (reverbLow.preDelaySeconds, 0.0f);
    EXPECT_FLOAT_EQ (reverbHigh.preDelaySeconds, 0.2f);
    EXPECT_EQ (reverbHigh.size, 1.0f);
    EXPECT_EQ (reverbHigh.damping, 1.0f);

    // The chorus rate spans 0.1 to 5 Hz, its depth 0 to 10 ms and its base delay 0.6 to 20 ms; s1
    // turns stereo on and triangle stays off with s2 clear.
    EXPECT_NEAR (chorusLow.rateHz, 0.1f, 1.0e-6f);
    EXPECT_NEAR (chorusHigh.rateHz, 5.0f, 1.0e-5f);
    EXPECT_EQ (chorusLow.depthMs, 0.0f);
    EXPECT_EQ (chorusHigh.depthMs, 10.0f);
    EXPECT_FLOAT_EQ (chorusLow.delayMs, 0.6f);
    EXPECT_FLOAT_EQ (chorusHigh.delayMs, 20.0f);
    EXPECT_FLOAT_EQ (chorusHigh.feedback, 0.9f);
    EXPECT_TRUE (chorusHigh.stereo);
    EXPECT_FALSE (chorusHigh.triangle);
    EXPECT_EQ (chorusHigh.mix, 0.4f);

    // The Jun6 rate spans 0.05 to 15 Hz, its depth 0 to 10 ms and the phase between channels 0 to
    // 180 degrees.
    EXPECT_NEAR (jun6Low.rateHz, 0.05f, 1.0e-6f);
    EXPECT_NEAR (jun6High.rateHz, 15.0f, 0.01f);
    EXPECT_EQ (jun6Low.depthMs, 0.0f);
    EXPECT_NEAR (jun6High.depthMs, 10.0f, 0.01f);
    EXPECT_EQ (jun6Low.phaseDegrees, 0.0f);
    EXPECT_NEAR (jun6High.phaseDegrees, 180.0f, 1.0e-3f);
}
