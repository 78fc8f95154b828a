#include "EffectUnitFixture.h"

using namespace effect_fixture;

namespace
{
// Every effect the harness runs, one line each: a module variant joins as, for example,
//     { "SpaceHall", moduleVariant (EffectModule::space, 2), { .tailSeconds = 8.0, .bypassesAtMixZero = true } },
const EffectCase effectCases[] {
    { "ToneStage", toneStage(), { .peakLimit = 32.0f, .tailSeconds = 1.0 } },
    { "SlotNone", slotOfType (EffectType::none), { .tailSeconds = 0.0, .bypassesAtMixZero = true } },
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

TEST_P (EffectUnits, RenderTheSameAfterRePreparation) { checkRepeatsAfterRePreparation (GetParam()); }

TEST_P (EffectUnits, ResetSilencesAtOnce)
{
    if (! GetParam().properties.silentAfterReset)
        GTEST_SKIP() << "makes sound from silence";
    checkResetSilences (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Harness, EffectUnits, testing::ValuesIn (effectCases),
                          [] (const testing::TestParamInfo<EffectCase>& effect) { return std::string (effect.param.name); });
