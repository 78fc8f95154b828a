#pragma once

#include "effects/EffectMath.h"
#include "effects/FxSlot.h"
#include "effects/ToneStage.h"
#include "processor/EffectModuleCatalogue.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// One harness for every effect: it drives a module variant through its slot, as the processor
// does, or the tone stage, and runs the checks that every effect must pass.
namespace effect_fixture
{
// A module's controls in the processor's plain units: knobs and Mix 0 to 10, Sel an item index.
struct ModuleControls
{
    std::array<float, 6> knobs { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };
    bool s1 = false;
    bool s2 = false;
    int sel = 0;
    float mix = 5.0f;
    double bpm = 120.0;
};

// Fully wet with every other control at one end: the extremes that expose blow-ups.
inline ModuleControls allAtMinimum()
{
    ModuleControls controls;
    controls.knobs.fill (0.0f);
    controls.mix = 10.0f;
    return controls;
}

inline ModuleControls allAtMaximum()
{
    ModuleControls controls;
    controls.knobs.fill (10.0f);
    controls.s1 = controls.s2 = true;
    controls.sel = 8;
    controls.mix = 10.0f;
    return controls;
}

inline ModuleControls randomControls (juce::Random& random)
{
    ModuleControls controls;
    for (auto& knob : controls.knobs)
        knob = 10.0f * random.nextFloat();
    controls.s1 = random.nextBool();
    controls.s2 = random.nextBool();
    controls.sel = random.nextInt (9);
    controls.mix = 10.0f * random.nextFloat();
    return controls;
}

// What the harness drives. setControls runs once per block, before process.
class EffectRig
{
public:
    virtual ~EffectRig() = default;
    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual void setControls (const ModuleControls& controls, int numSamples) = 0;
    virtual void process (float* left, float* right, int numSamples) = 0;
};

// A slot fed as the effect section feeds it, kept active so that Mix 0 reaches the unit.
class SlotRig final : public EffectRig
{
public:
    SlotRig (int moduleIndex, EffectType effectType, int variantSubMode)
        : module (moduleIndex), type (effectType), subMode (variantSubMode)
    {
    }

    void prepare (double sampleRate) override
    {
        rate = sampleRate;
        slot.prepare (sampleRate, module);
    }

    void reset() override { slot.reset(); }

    void setControls (const ModuleControls& controls, int numSamples) override
    {
        EffectParams params;
        for (size_t k = 0; k < params.knobs.size(); ++k)
            params.knobs[k] = std::clamp (controls.knobs[k] * 0.1f, 0.0f, 1.0f);
        params.s1 = controls.s1;
        params.s2 = controls.s2;
        params.sel = subMode >= 0 ? subMode : controls.sel;
        params.mix = std::clamp (controls.mix * 0.1f, 0.0f, 1.0f);
        params.bpm = controls.bpm;
        slot.setParameters (type, params, true, timeConstantCoefficient (numSamples, 0.02, rate));
    }

    void process (float* left, float* right, int numSamples) override { slot.process (left, right, numSamples); }

private:
    FxSlot slot;
    int module;
    EffectType type;
    int subMode;
    double rate = 48000.0;
};

// Knob A is the drive, B and C the low and high shelf gains over their -12 to 12 dB range.
class ToneStageRig final : public EffectRig
{
public:
    void prepare (double sampleRate) override { stage.prepare (sampleRate); }
    void reset() override { stage.reset(); }

    void setControls (const ModuleControls& controls, int) override
    {
        const auto decibels = [] (float knob) { return (std::clamp (knob, 0.0f, 10.0f) - 5.0f) * 2.4f; };
        stage.setParameters (std::clamp (controls.knobs[0] * 0.1f, 0.0f, 1.0f), decibels (controls.knobs[1]),
                             decibels (controls.knobs[2]));
    }

    void process (float* left, float* right, int numSamples) override { stage.process (left, right, numSamples); }

private:
    ToneStage stage;
};

using RigFactory = std::function<std::unique_ptr<EffectRig>()>;

// A module variant, chosen by its Model value, running the effect type and sub-mode of its row.
inline RigFactory moduleVariant (EffectModule module, int variant)
{
    return [module, variant]
    {
        const auto moduleIndex = static_cast<int> (module);
        const auto& row = getModuleVariants (moduleIndex).rows[variant];
        return std::make_unique<SlotRig> (moduleIndex, static_cast<EffectType> (row.type), row.subMode);
    };
}

// A slot held at one effect type; "none" is the type no variant selects.
inline RigFactory slotOfType (EffectType type)
{
    return [type] { return std::make_unique<SlotRig> (0, type, -1); };
}

inline RigFactory toneStage()
{
    return [] { return std::make_unique<ToneStageRig>(); };
}

struct EffectProperties
{
    float peakLimit = 8.0f;         // no output sample of the robustness sweep goes beyond this
    double tailSeconds = 1.0;       // after the input stops, the output is below tailFloor within this
    bool bypassesAtMixZero = false; // Mix 0 at the default knobs leaves every block bit-identical
    float resetFloor = 0.0f;        // after reset, silence in gives no sample beyond this; above 0 only for a unit with a noise floor of its own
    float tailFloor = 1.0e-6f;      // the level the tail falls below; higher only for a unit with a noise floor of its own
    bool repeatsAfterRePreparation = true; // false only for a unit whose settings glide on from before a new prepare
    bool channelsAlike = true;      // the same input on both channels gives the same output on both
};

struct EffectCase
{
    const char* name;
    RigFactory makeRig;
    EffectProperties properties;
};

// Names the case in test failures instead of dumping its bytes.
inline void PrintTo (const EffectCase& effect, std::ostream* stream) { *stream << effect.name; }

enum class Signal
{
    impulse,
    sine,
    noise,
    silence
};

inline const char* nameOf (Signal signal)
{
    constexpr const char* names[] { "impulse", "sine", "noise", "silence" };
    return names[static_cast<int> (signal)];
}

struct Stereo
{
    std::vector<float> left, right;
};

inline Stereo makeSignal (Signal signal, double sampleRate, double seconds)
{
    const auto length = static_cast<size_t> (seconds * sampleRate);
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    juce::Random random (0x5EED);
    constexpr double twoPi = 6.283185307179586;

    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        switch (signal)
        {
            case Signal::impulse:
                s.left[i] = s.right[i] = i == 0 ? 1.0f : 0.0f;
                break;
            case Signal::sine:
                s.left[i] = static_cast<float> (0.5 * std::sin (twoPi * 440.0 * t));
                s.right[i] = static_cast<float> (0.5 * std::sin (twoPi * 660.0 * t));
                break;
            case Signal::noise:
                s.left[i] = random.nextFloat() - 0.5f;
                s.right[i] = random.nextFloat() - 0.5f;
                break;
            case Signal::silence:
                break;
        }
    }
    return s;
}

inline Stereo followedBySilence (Stereo signal, double sampleRate, double seconds)
{
    const auto extra = static_cast<size_t> (seconds * sampleRate);
    signal.left.resize (signal.left.size() + extra, 0.0f);
    signal.right.resize (signal.right.size() + extra, 0.0f);
    return signal;
}

struct Render
{
    Stereo output;
    size_t allocations = 0;
};

// Runs the signal through the rig in blocks, with controlsForBlock's controls for each block,
// counting heap allocations made while doing so.
inline Render render (EffectRig& rig, int blockSize, Stereo signal,
                      const std::function<ModuleControls (int block)>& controlsForBlock)
{
    juce::ScopedNoDenormals noDenormals;
    const auto length = static_cast<int> (signal.left.size());
    ScopedAllocationCounter allocations;

    for (int start = 0, block = 0; start < length; start += blockSize, ++block)
    {
        const int n = std::min (blockSize, length - start);
        rig.setControls (controlsForBlock (block), n);
        rig.process (signal.left.data() + start, signal.right.data() + start, n);
    }

    return { std::move (signal), allocations.count() };
}

inline std::function<ModuleControls (int)> steady (ModuleControls controls)
{
    return [controls] (int) { return controls; };
}

// Seeded, so that two renders get the same jumps.
inline std::function<ModuleControls (int)> randomJumps()
{
    auto random = std::make_shared<juce::Random> (0xC0FFEE);
    return [random] (int) { return randomControls (*random); };
}

inline float peakOf (const Stereo& s, size_t from = 0)
{
    float peak = 0.0f;
    for (const auto* channel : { &s.left, &s.right })
        for (size_t i = from; i < channel->size(); ++i)
            peak = std::max (peak, std::abs ((*channel)[i]));
    return peak;
}

inline bool allFinite (const Stereo& s)
{
    const auto finite = [] (float x) { return std::isfinite (x); };
    return std::all_of (s.left.begin(), s.left.end(), finite) && std::all_of (s.right.begin(), s.right.end(), finite);
}

inline bool sameBits (const Stereo& a, const Stereo& b)
{
    const auto same = [] (const std::vector<float>& x, const std::vector<float>& y)
    { return x.size() == y.size() && std::memcmp (x.data(), y.data(), x.size() * sizeof (float)) == 0; };
    return same (a.left, b.left) && same (a.right, b.right);
}

constexpr double sweepRates[] { 44100.0, 48000.0, 96000.0 };
constexpr int sweepBlockSizes[] { 1, 64, 512 };

// Every rate, block size and signal under extreme and randomly jumping controls: the output stays
// finite and bounded, and setting the controls and processing allocate nothing.
inline void checkRobustness (const EffectCase& effect)
{
    const std::pair<const char*, std::function<std::function<ModuleControls (int)>()>> settings[] {
        { "all at minimum", [] { return steady (allAtMinimum()); } },
        { "all at maximum", [] { return steady (allAtMaximum()); } },
        { "random jumps", [] { return randomJumps(); } },
    };

    for (double rate : sweepRates)
        for (int blockSize : sweepBlockSizes)
            for (Signal signal : { Signal::impulse, Signal::sine, Signal::noise, Signal::silence })
                for (const auto& [settingName, controls] : settings)
                {
                    auto rig = effect.makeRig();
                    rig->prepare (rate);
                    const auto result = render (*rig, blockSize, makeSignal (signal, rate, 0.25), controls());

                    const auto where = std::string (nameOf (signal)) + ", " + settingName + ", " + std::to_string (rate)
                                       + " Hz, blocks of " + std::to_string (blockSize);
                    EXPECT_TRUE (allFinite (result.output)) << where;
                    EXPECT_LE (peakOf (result.output), effect.properties.peakLimit) << where;
                    EXPECT_EQ (result.allocations, 0u) << where;
                }
}

inline void checkTailDecays (const EffectCase& effect)
{
    ModuleControls wet;
    wet.mix = 10.0f;

    for (double rate : sweepRates)
    {
        auto rig = effect.makeRig();
        rig->prepare (rate);
        const auto input = followedBySilence (makeSignal (Signal::noise, rate, 0.5), rate, effect.properties.tailSeconds + 0.1);
        const auto result = render (*rig, 64, input, steady (wet));

        const auto tailEnd = static_cast<size_t> ((0.5 + effect.properties.tailSeconds) * rate);
        EXPECT_LT (peakOf (result.output, tailEnd), effect.properties.tailFloor) << rate << " Hz";
    }
}

inline void checkMixZeroBypass (const EffectCase& effect)
{
    ModuleControls dry;
    dry.mix = 0.0f;

    for (int blockSize : sweepBlockSizes)
    {
        auto rig = effect.makeRig();
        rig->prepare (48000.0);
        const auto input = makeSignal (Signal::noise, 48000.0, 0.25);
        EXPECT_TRUE (sameBits (render (*rig, blockSize, input, steady (dry)).output, input)) << "blocks of " << blockSize;
    }
}

// Released and prepared again, even at another rate in between, the effect renders as it did
// fresh: every memory cleared, every random generator seeded again.
inline void checkRepeatsAfterRePreparation (const EffectCase& effect)
{
    const auto input = makeSignal (Signal::noise, 48000.0, 0.5);
    auto rig = effect.makeRig();
    rig->prepare (48000.0);
    const auto first = render (*rig, 64, input, randomJumps()).output;

    rig->reset();
    rig->prepare (96000.0);
    render (*rig, 512, makeSignal (Signal::noise, 96000.0, 0.25), randomJumps());

    rig->reset();
    rig->prepare (48000.0);
    EXPECT_TRUE (sameBits (render (*rig, 64, input, randomJumps()).output, first));
}

inline void checkResetSilences (const EffectCase& effect)
{
    ModuleControls wet;
    wet.mix = 10.0f;

    auto rig = effect.makeRig();
    rig->prepare (48000.0);
    render (*rig, 64, makeSignal (Signal::noise, 48000.0, 0.5), steady (wet));

    rig->reset();
    const auto after = render (*rig, 64, makeSignal (Signal::silence, 48000.0, 0.25), steady (wet)).output;
    EXPECT_LE (peakOf (after), effect.properties.resetFloor);
}

// A unit that treats its channels alike must give both the same settings: fed one signal on both
// channels under jumping controls, it gives the same bits on both.
inline void checkChannelsAlike (const EffectCase& effect)
{
    auto input = makeSignal (Signal::noise, 48000.0, 0.5);
    input.right = input.left;
    auto rig = effect.makeRig();
    rig->prepare (48000.0);
    const auto result = render (*rig, 64, input, randomJumps()).output;
    EXPECT_TRUE (result.left == result.right);
}
} // namespace effect_fixture
