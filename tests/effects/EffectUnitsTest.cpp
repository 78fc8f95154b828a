#include "EffectUnitFixture.h"

using namespace effect_fixture;

namespace
{
// Every effect the harness runs, one line each (units with stereo spread, ping-pong, per-channel noise
// or modulation treat their channels apart): a module variant joins as, for example,
//     { "SpaceHall", moduleVariant (EffectModule::space, 2), { .tailSeconds = 8.0, .bypassesAtMixZero = true } },
const EffectCase effectCases[] {
    { "ToneStage", toneStage(), { .peakLimit = 32.0f, .tailSeconds = 1.0 } },
    { "SlotNone", slotOfType (EffectType::none), { .tailSeconds = 0.0, .bypassesAtMixZero = true } },
    // The shapers stay within 1, the post high-pass at full resonance rings up to 12 times that and
    // the DC blocker can double it.
    { "DriveTube", moduleVariant (EffectModule::drive, 0), { .peakLimit = 25.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    { "DriveTape", moduleVariant (EffectModule::drive, 1), { .peakLimit = 25.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    { "DriveOpAmp", moduleVariant (EffectModule::drive, 2), { .peakLimit = 25.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    { "DriveFold", moduleVariant (EffectModule::drive, 3), { .peakLimit = 25.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    // Up to 24 dB of make-up on a full-scale impulse.
    { "DriveCompress", moduleVariant (EffectModule::drive, 4), { .peakLimit = 16.0f, .tailSeconds = 0.0, .bypassesAtMixZero = true } },
    { "DriveMultiband", moduleVariant (EffectModule::drive, 5), { .peakLimit = 1.0f, .tailSeconds = 0.1, .bypassesAtMixZero = true } },
    // Quantised values within 1 plus 8 % noise; tape's high-pass can double its input.
    { "LofiSample", moduleVariant (EffectModule::lofi, 0), { .peakLimit = 1.1f, .tailSeconds = 0.5, .bypassesAtMixZero = true, .channelsAlike = false } },
    // Tape hiss follows an envelope that a reset keeps: after loud noise it starts at about 0.021.
    { "LofiTape", moduleVariant (EffectModule::lofi, 1), { .peakLimit = 2.5f, .tailSeconds = 0.5, .bypassesAtMixZero = true, .resetFloor = 0.025f, .channelsAlike = false } },
    { "LofiDigital", moduleVariant (EffectModule::lofi, 2), { .peakLimit = 1.1f, .tailSeconds = 0.5, .bypassesAtMixZero = true, .channelsAlike = false } },
    // Shuffle reaches up to 20 slices back, 5 s at the default rate.
    { "ChopStutter", moduleVariant (EffectModule::chop, 0), { .peakLimit = 1.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    { "ChopReverse", moduleVariant (EffectModule::chop, 1), { .peakLimit = 1.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true } },
    { "ChopShuffle", moduleVariant (EffectModule::chop, 2), { .peakLimit = 1.0f, .tailSeconds = 6.0, .bypassesAtMixZero = true } },
    // A loop gain of up to 0.95 lets a 0.5 input ring at up to 10 in the combs and the allpass chain.
    { "VibeFlanger", moduleVariant (EffectModule::vibe, 2), { .peakLimit = 12.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "VibeBl20", moduleVariant (EffectModule::vibe, 3), { .peakLimit = 12.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "VibePhaser", moduleVariant (EffectModule::vibe, 4), { .peakLimit = 12.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "VibePan", moduleVariant (EffectModule::vibe, 5), { .peakLimit = 1.42f, .tailSeconds = 0.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    // The comb at full resonance rings at 21 times its input, the band-pass at 20 times.
    { "ScanFilter", moduleVariant (EffectModule::scan, 0), { .peakLimit = 32.0f, .tailSeconds = 0.5, .bypassesAtMixZero = true } },
    // Three bands of up to 15 dB each. Its knob values glide on across a new prepare, by design.
    { "ScanEq", moduleVariant (EffectModule::scan, 1), { .peakLimit = 90.0f, .tailSeconds = 0.5, .bypassesAtMixZero = true, .repeatsAfterRePreparation = false } },
    // The voices are averaged, so the wet is no louder than the input but for what feeds back.
    { "VibeChorus", moduleVariant (EffectModule::vibe, 0), { .peakLimit = 2.0f, .tailSeconds = 0.5, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "VibeJun6", moduleVariant (EffectModule::vibe, 1), { .peakLimit = 2.0f, .tailSeconds = 0.1, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "DelayDigital", moduleVariant (EffectModule::delay, 0), { .peakLimit = 8.0f, .tailSeconds = 6.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "DelayTape", moduleVariant (EffectModule::delay, 1), { .peakLimit = 8.0f, .tailSeconds = 6.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "DelayPitch", moduleVariant (EffectModule::delay, 3), { .peakLimit = 8.0f, .tailSeconds = 4.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    // The record stage clips at 1.1 and the expander doubles at most. Its record noise, 0.0025 x the
    // noise knob, keeps circulating in silence.
    { "DelayBbd", moduleVariant (EffectModule::delay, 2), { .peakLimit = 4.0f, .tailSeconds = 2.0, .bypassesAtMixZero = true, .tailFloor = 0.002f, .channelsAlike = false } },
    // The network rings up to about three times its input; at the default size the hall, with a loop
    // gain of 0.85, rings longest.
    { "SpaceRoom", moduleVariant (EffectModule::space, 0), { .peakLimit = 4.0f, .tailSeconds = 3.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "SpacePlate", moduleVariant (EffectModule::space, 1), { .peakLimit = 4.0f, .tailSeconds = 3.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "SpaceHall", moduleVariant (EffectModule::space, 2), { .peakLimit = 4.0f, .tailSeconds = 4.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "SpaceSpring", moduleVariant (EffectModule::space, 3), { .peakLimit = 4.0f, .tailSeconds = 2.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "GrainClassic", moduleVariant (EffectModule::grain, 0), { .peakLimit = 8.0f, .tailSeconds = 1.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    // Crystal grains read up to 0.6 s back at the default pitch, and feed back on each pass.
    { "GrainCrystal", moduleVariant (EffectModule::grain, 1), { .peakLimit = 8.0f, .tailSeconds = 3.0, .bypassesAtMixZero = true, .channelsAlike = false } },
    { "ScanSpectral", moduleVariant (EffectModule::scan, 2), { .peakLimit = 8.0f, .tailSeconds = 0.1, .bypassesAtMixZero = true } },
};

class EffectUnits : public testing::TestWithParam<EffectCase>
{
};
} // namespace

TEST_P (EffectUnits, StayFiniteAndBoundedWithoutAllocating) { checkRobustness (GetParam()); }

TEST_P (EffectUnits, TailsDecay) { checkTailDecays (GetParam()); }

TEST_P (EffectUnits, MixZeroLeavesTheSignalBitIdentical)
{
    if (! GetParam().properties.bypassesAtMixZero)
        GTEST_SKIP() << "mixes at every Mix";
    checkMixZeroBypass (GetParam());
}

TEST_P (EffectUnits, RenderTheSameAfterRePreparation)
{
    if (! GetParam().properties.repeatsAfterRePreparation)
        GTEST_SKIP() << "its settings glide on from their values before the preparation";
    checkRepeatsAfterRePreparation (GetParam());
}

TEST_P (EffectUnits, ResetSilencesAtOnce) { checkResetSilences (GetParam()); }

TEST_P (EffectUnits, TreatTheirChannelsAlike)
{
    if (! GetParam().properties.channelsAlike)
        GTEST_SKIP() << "treats its channels apart";
    checkChannelsAlike (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Harness, EffectUnits, testing::ValuesIn (effectCases),
                          [] (const testing::TestParamInfo<EffectCase>& effect) { return std::string (effect.param.name); });
