/*
 * Tests the processor's effect section, made of the tone stage followed by the module slots in
 * serial or parallel routing. It runs the section on a fixed pair of sines and compares each
 * sample with a reference built from separately prepared ToneStage and FxSlot units. SectionProbe
 * is a processor whose module mixes are all zero before prepareToPlay, so a test switches on only
 * the modules it sets; Reference reads the same settings back from the probe. The reference units
 * keep their own state, so every block the probe runs must also be fed to the reference, in the
 * same order, including blocks whose output is ignored.
 */
#include "effects/EffectMath.h"
#include "effects/EffectUnitFixture.h"
#include "processor/TolvarinProcessor.h"
#include "support/AllocationCounter.h"
#include "support/EffectSlots.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using shared_test_values::rate;
constexpr int blockLength = 512;
using effect_slots::vibe;
using effect_slots::space;

using effect_fixture::Stereo;

// Left is a 220 Hz sine at 0.4 and right a 331 Hz sine at 0.3, so swapped or mixed channels show
// up. t counts from block × blockLength, so consecutive blocks join without a phase jump.
Stereo testSignal (int block)
{
    Stereo s { std::vector<float> (blockLength), std::vector<float> (blockLength) };
    for (int i = 0; i < blockLength; ++i)
    {
        const double t = (block * blockLength + i) / rate;
        s.left[static_cast<size_t> (i)] = static_cast<float> (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
        s.right[static_cast<size_t> (i)] = static_cast<float> (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t));
    }
    return s;
}

// Runs the section alone on a signal we choose.
struct SectionProbe : TolvarinProcessor
{
    // Each module's mix parameter is its id plus "Mix", for example "mVibeMix", and a mix of 0
    // leaves the module off.
    SectionProbe()
    {
        for (int module = 0; module < numEffectModules; ++module)
            set (juce::String (getModuleId (module)) + "Mix", 0.0f);
        // Prepared after the mixes are zeroed, so the first block starts with every module off.
        prepareToPlay (rate, blockLength);
    }

    void set (const juce::String& id, float plain)
    {
        setPlainValue (id, plain);
    }

    Stereo run (int block, bool frozen = false)
    {
        auto s = testSignal (block);
        // Processes the buffer in place. frozen is passed straight to the section, which the
        // freeze test uses to hold the previous block's settings.
        runEffectSection (s.left.data(), s.right.data(), blockLength, frozen);
        return s;
    }

    using MariveltAudioProcessor::readModuleSettings;
};

// The tone stage and one module slot driven the way the section drives them, to tell what the
// section mixes from what the units make.
struct Reference
{
    // Each slot is prepared with its module index, matching the slot the section uses for that
    // module.
    explicit Reference (SectionProbe& p) : probe (p)
    {
        tone.prepare (rate);
        for (int module = 0; module < numEffectModules; ++module)
            slots[static_cast<size_t> (module)].prepare (rate, module);
    }

    Stereo toneOutput (int block)
    {
        auto s = testSignal (block);
        // The drive parameter is scaled by 0.1 before it reaches the tone stage, matching the
        // section the probe runs.
        tone.setParameters (probe.getParameterValue ("drive") * 0.1f, probe.getParameterValue ("toneLow"),
                            probe.getParameterValue ("toneHigh"));
        tone.process (s.left.data(), s.right.data(), blockLength);
        return s;
    }

    // active tells the slot whether its module is on; running a slot inactive keeps its state in
    // step with the probe's slot during blocks where the module is off.
    Stereo moduleOutput (int module, const Stereo& input, bool active)
    {
        EffectType type;
        EffectParams params;
        probe.readModuleSettings (module, type, params);
        auto& slot = slots[static_cast<size_t> (module)];
        // The smoothing coefficient is built from the block length, 0.02 and the rate, as the
        // section is expected to build it, so parameter smoothing matches sample for sample.
        slot.setParameters (type, params, active, timeConstantCoefficient (blockLength, 0.02, rate));
        auto s = input;
        slot.process (s.left.data(), s.right.data(), blockLength);
        return s;
    }

    SectionProbe& probe;
    ToneStage tone;
    std::array<FxSlot, numEffectModules> slots;
};

// A linear fade across 480 samples: i = 0 gives 1/480, i = 239 gives 0.5, and from i = 479 on it
// stays at 1. At 48 kHz that is 10 ms.
float rampUp (int i) { return std::min (static_cast<float> (i + 1) / 480.0f, 1.0f); }

// ASSERT_NEAR returns at the first mismatch, so a broken block reports one sample rather than 512.
void expectNear (const Stereo& actual, const std::function<float (int, int)>& expected, const char* what)
{
    for (int i = 0; i < blockLength; ++i)
    {
        ASSERT_NEAR (actual.left[static_cast<size_t> (i)], expected (0, i), 1.0e-5f) << what << " left " << i;
        ASSERT_NEAR (actual.right[static_cast<size_t> (i)], expected (1, i), 1.0e-5f) << what << " right " << i;
    }
}

// Channel 0 is left and any other channel is right.
float at (const Stereo& s, int channel, int i) { return (channel == 0 ? s.left : s.right)[static_cast<size_t> (i)]; }
} // namespace

TEST (EffectSection, SerialModuleFadesInOver480SamplesAt48k)
{
    SectionProbe probe;
    Reference reference (probe);
    // A non-zero low tone setting makes the tone stage's output differ from the dry signal.
    probe.set ("toneLow", 4.0f);
    probe.run (0);
    reference.toneOutput (0);
    // The vibe slot runs inactive here so that its state matches the probe's slot before the
    // fade-in block.
    reference.moduleOutput (vibe, testSignal (0), false);

    probe.set ("mVibeMix", 6.0f);
    const auto out = probe.run (1);
    const auto tone = reference.toneOutput (1);
    const auto wet = reference.moduleOutput (vibe, tone, true);
    // The serial fade crossfades from the tone output to the module's wet output using the ramp.
    expectNear (out, [&] (int c, int i) { return at (tone, c, i) + (at (wet, c, i) - at (tone, c, i)) * rampUp (i); }, "fade-in");
    EXPECT_NE (out.left[0], tone.left[0]) << "the first faded sample already carries 1/480 of the wet signal";
}

TEST (EffectSection, ParallelMixFormulas)
{
    SectionProbe probe;
    Reference reference (probe);
    // A routing value of 1 selects parallel routing for the modules.
    probe.set ("fxRouting", 1.0f);

    // No module on: the tone stage's output passes unchanged.
    const auto alone = probe.run (0);
    const auto tone0 = reference.toneOutput (0);
    EXPECT_EQ (alone.left, tone0.left);
    EXPECT_EQ (alone.right, tone0.right);
    reference.moduleOutput (vibe, tone0, false);
    reference.moduleOutput (space, tone0, false);

    // Vibe on at once (priming after a reset), Space fading in: (first + w x second) / (1 + w).
    probe.resetEffects();
    for (auto& slot : reference.slots)
        slot.reset();
    reference.tone.reset();
    probe.set ("mVibeMix", 5.0f);
    probe.run (1);
    const auto tone1 = reference.toneOutput (1);
    reference.moduleOutput (vibe, tone1, true);
    reference.moduleOutput (space, tone1, false);

    probe.set ("mSpaceMix", 5.0f);
    const auto fadingIn = probe.run (2);
    const auto tone2 = reference.toneOutput (2);
    const auto first2 = reference.moduleOutput (vibe, tone2, true);
    const auto second2 = reference.moduleOutput (space, tone2, true);
    expectNear (fadingIn, [&] (int c, int i) {
        const float w = rampUp (i);
        return (at (first2, c, i) + w * at (second2, c, i)) / (1.0f + w);
    }, "one on, one fading in");
    // At sample 239 the ramp is 0.5, so the output is (first + 0.5 × second) / 1.5.
    EXPECT_NEAR (fadingIn.left[239], (first2.left[239] + 0.5f * second2.left[239]) / 1.5f, 2.0e-6f);

    // Both fully on: their average.
    const auto both = probe.run (3);
    const auto tone3 = reference.toneOutput (3);
    const auto first3 = reference.moduleOutput (vibe, tone3, true);
    const auto second3 = reference.moduleOutput (space, tone3, true);
    expectNear (both, [&] (int c, int i) { return (at (first3, c, i) + at (second3, c, i)) / 2.0f; }, "two on");

    // Vibe off, Space off: two modules fading out at weight w give w (a + b) / max (2w, 1) + (1 - min (2w, 1)) tone.
    probe.set ("mVibeMix", 0.0f);
    probe.set ("mSpaceMix", 0.0f);
    const auto fadingOut = probe.run (4);
    const auto tone4 = reference.toneOutput (4);
    const auto first4 = reference.moduleOutput (vibe, tone4, true);
    const auto second4 = reference.moduleOutput (space, tone4, true);
    expectNear (fadingOut, [&] (int c, int i) {
        const float w = 1.0f - rampUp (i);
        const float weight = 2.0f * w;
        return w * (at (first4, c, i) + at (second4, c, i)) / std::max (weight, 1.0f) + at (tone4, c, i) * (1.0f - std::min (weight, 1.0f));
    }, "two fading out");
}

TEST (EffectSection, SwitchingOffFadesToTheDrySignalThenBypassesEverything)
{
    // twin keeps the section on, to supply the fully processed output that the probe fades away
    // from.
    SectionProbe probe, twin;
    for (auto* p : { &probe, &twin })
    {
        p->set ("mVibeMix", 7.0f);
        p->set ("drive", 6.0f);
        p->run (0);
    }

    // Turning fxOn off fades the whole section from its full output to the unprocessed input over
    // 480 samples.
    probe.set ("fxOn", 0.0f);
    const auto fading = probe.run (1);
    const auto full = twin.run (1);
    const auto dry = testSignal (1);
    expectNear (fading, [&] (int c, int i) {
        const float w = 1.0f - rampUp (i);
        return at (dry, c, i) + (at (full, c, i) - at (dry, c, i)) * w;
    }, "section fade-out");

    // The tone stage's stored DC-filter input works as a marker: if the stage ran in this block,
    // the value would change.
    const auto toneStateBefore = probe.toneStage.dcLastIn[0];
    const auto bypassed = probe.run (2);
    const auto dry2 = testSignal (2);
    // Once the fade has ended, the output is the input unchanged, bit for bit.
    EXPECT_EQ (bypassed.left, dry2.left);
    EXPECT_EQ (bypassed.right, dry2.right);
    EXPECT_EQ (probe.toneStage.dcLastIn[0], toneStateBefore) << "the tone stage no longer runs";
}

TEST (EffectSection, ModuleRecordsAreClampedFromTheRawParameters)
{
    SectionProbe probe;
    // Storing into the raw atomics skips the parameters' own range limits, so the clamping seen
    // below is done by readModuleSettings.
    auto raw = [&probe] (const char* id) { return probe.parameters.getRawParameterValue (id); };
    EffectType type;
    EffectParams params;

    // Model 99 is past Drive's six variants and selects the last one. Knob A of 14 and B of −2
    // clamp to 1 and 0 after scaling by 0.1, and a mix of 3 gives 0.3.
    raw ("mDriveModel")->store (99.0f);
    raw ("mDriveA")->store (14.0f);
    raw ("mDriveB")->store (-2.0f);
    raw ("mDriveMix")->store (3.0f);
    EXPECT_TRUE (probe.readModuleSettings (0, type, params));
    EXPECT_EQ (type, EffectType::multiband) << "beyond the count selects the last variant";
    EXPECT_EQ (params.knobs[0], 1.0f);
    EXPECT_EQ (params.knobs[1], 0.0f);
    EXPECT_FLOAT_EQ (params.mix, 0.3f);

    raw ("mDriveModel")->store (-3.0f);
    raw ("mDriveSel")->store (5.0f);
    raw ("mDriveMix")->store (0.0f);
    // The call returned true with a mix of 3 and returns false with a mix of 0.
    EXPECT_FALSE (probe.readModuleSettings (0, type, params));
    // The first variant, tube, has sub-mode 0, and that value is used in place of the stored
    // selector of 5.
    EXPECT_EQ (type, EffectType::distortion) << "a negative Model selects the first variant";
    EXPECT_EQ (params.sel, 0) << "the variant's own shape, not the selector";

    // Vibe's first variant is chorus with sub-mode −1, so the selector value of 3 is passed
    // through. S2 was never set and reads false.
    raw ("mVibeModel")->store (0.0f);
    raw ("mVibeSel")->store (3.0f);
    raw ("mVibeS1")->store (1.0f);
    probe.hostBpm = 97.0;
    probe.readModuleSettings (vibe, type, params);
    EXPECT_EQ (type, EffectType::chorus);
    EXPECT_EQ (params.sel, 3) << "a variant without a sub-mode takes the selector";
    EXPECT_TRUE (params.s1);
    EXPECT_FALSE (params.s2);
    EXPECT_EQ (params.bpm, 97.0);
}

TEST (EffectSection, AFrozenBlockKeepsThePreviousSettingsAndTheNextStartsWithoutFades)
{
    // Modules without free-running modulation, so that a reset one equals a fresh one.
    SectionProbe changed, twin;
    for (auto* p : { &changed, &twin })
    {
        // Scan model 1 is the parametric EQ and Drive model 2 is op amp. Drive's mix stays at zero
        // until the changes below.
        p->set ("mScanModel", 1.0f);
        p->set ("mScanMix", 5.0f);
        p->set ("mDriveModel", 2.0f);
        p->run (0);
    }

    changed.set ("fxRouting", 1.0f);
    changed.set ("mScanA", 9.0f);
    changed.set ("mDriveMix", 8.0f);
    changed.set ("drive", 7.0f);
    changed.set ("toneHigh", -6.0f);
    changed.set ("fxOn", 0.0f);
    // Both probes run frozen, so every change to changed's settings, including switching the
    // section off, is held back for this block.
    const auto frozen = changed.run (1, true);
    const auto unchanged = twin.run (1, true);
    EXPECT_EQ (frozen.left, unchanged.left);
    EXPECT_EQ (frozen.right, unchanged.right);

    // The fade's end resets the effects: the modules' new settings apply at once, with no fade-in.
    // (The tone stage smooths its own settings across a reset.)
    changed.set ("fxOn", 1.0f);
    changed.set ("drive", 0.0f);
    changed.set ("toneHigh", 0.0f);
    // Resetting after the section comes back on makes the held-back module settings apply at once,
    // without fading in.
    changed.resetEffects();
    const auto after = changed.run (2);

    // Only the module and routing settings are copied. The tone parameters are not copied, so the
    // match depends on changed having reset them in the lines above.
    SectionProbe fresh;
    for (const char* id : { "fxRouting", "mScanModel", "mScanMix", "mScanA", "mDriveModel", "mDriveMix" })
        fresh.set (id, changed.getParameterValue (id));
    const auto expected = fresh.run (2);
    EXPECT_EQ (after.left, expected.left);
    EXPECT_EQ (after.right, expected.right);
}

// Runs every module variant in both routings, with the section also switched off, and counts heap
// allocations while voices sound.
TEST (EffectSection, BlocksThroughEveryVariantAllocateNothing)
{
    SectionProbe probe;
    juce::AudioBuffer<float> buffer (2, blockLength);
    juce::MidiBuffer midi;
    // Two notes give the section a non-silent input in the blocks that follow.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 55, 1.0f), 10);
    probe.processBlock (buffer, midi);
    midi.clear();

    // The parameter pointers are looked up before the counter starts, because building the id
    // strings allocates.
    std::array<std::atomic<float>*, numEffectModules> models {}, mixes {};
    for (size_t module = 0; module < models.size(); ++module)
    {
        const juce::String id (getModuleId (static_cast<int> (module)));
        models[module] = probe.parameters.getRawParameterValue (id + "Model");
        mixes[module] = probe.parameters.getRawParameterValue (id + "Mix");
    }
    auto* routingValue = probe.parameters.getRawParameterValue ("fxRouting");
    auto* fxOnValue = probe.parameters.getRawParameterValue ("fxOn");

    ScopedAllocationCounter allocations;
    // Six rounds cover Drive's six variants. Modules with fewer variants receive model values past
    // their count and use the clamped last variant.
    for (int variant = 0; variant < 6; ++variant)
        for (int routing = 0; routing < 2; ++routing)
        {
            for (size_t module = 0; module < models.size(); ++module)
            {
                models[module]->store (static_cast<float> (variant));
                // The on/off pattern shifts with each round, so modules keep fading in and out
                // between rounds.
                mixes[module]->store ((variant + static_cast<int> (module)) % 3 == 0 ? 0.0f : 6.0f);
            }
            routingValue->store (static_cast<float> (routing));
            // Round 3 switches the section off, to cover the fade-out and the bypass path.
            fxOnValue->store (variant == 3 ? 0.0f : 1.0f);
            for (int block = 0; block < 3; ++block)
                probe.processBlock (buffer, midi);
            // The reset between rounds also covers the path where modules start without fading
            // after a reset.
            probe.resetEffects();
        }
    EXPECT_EQ (allocations.count(), 0u);
}
