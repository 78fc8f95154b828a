#pragma once

#include "effects/BbdUnit.h"
#include "effects/BitcrusherUnit.h"
#include "effects/Bl20FlangerUnit.h"
#include "effects/ChopUnit.h"
#include "effects/ChorusUnit.h"
#include "effects/CompressorUnit.h"
#include "effects/DelayUnit.h"
#include "effects/DistortionUnit.h"
#include "effects/EffectParams.h"
#include "effects/EffectUnit.h"
#include "effects/FlangerUnit.h"
#include "effects/GrainUnit.h"
#include "effects/MultiFilterUnit.h"
#include "effects/MultibandUnit.h"
#include "effects/ParamEqUnit.h"
#include "effects/PhaserUnit.h"
#include "effects/PitchDelayUnit.h"
#include "effects/ReverbUnit.h"
#include "effects/SpectralUnit.h"
#include "effects/StereoPanUnit.h"
#include "effects/TapeEchoUnit.h"
#include "processor/EffectModuleCatalogue.h"
#include <juce_core/juce_core.h>
#include <initializer_list>
#include <memory>

// Four characters packed into a seed, the first in the most significant byte.
constexpr juce::int64 fourCharacterSeed (const char (&characters)[5]) noexcept
{
    juce::int64 seed = 0;
    for (int i = 0; i < 4; ++i)
        seed = (seed << 8) | static_cast<unsigned char> (characters[i]);
    return seed;
}

// The fixed seed of each noisy unit's generator, so that a render from a fresh preparation repeats;
// 0 for the effects that draw no random numbers.
constexpr juce::int64 randomSeedFor (EffectType type) noexcept
{
    if (type == EffectType::bitcrusher)
        return fourCharacterSeed ("LOFI");
    if (type == EffectType::chop)
        return fourCharacterSeed ("MARI");
    if (type == EffectType::grain)
        return fourCharacterSeed ("GRAN");
    if (type == EffectType::bbd)
        return fourCharacterSeed ("BBD!");
    return 0;
}

// The effect container of one module: it holds every effect unit, runs the one that the module's
// Model selects and smooths the module's knobs and mix per block. Each unit applies its own dry and
// wet balance. Built in place by the processor, never copied or moved.
struct FxSlot
{
    FxSlot();
    FxSlot (const FxSlot&) = delete;
    FxSlot& operator= (const FxSlot&) = delete;

    // Prepares the units that the module's variants can select; the others stay empty.
    void prepare (double sampleRate, int moduleIndex);

    // Clears every unit's signal memory; the next setParameters takes its values unsmoothed.
    void reset();

    // Once per block before process. A new type resets the slot; smoothingCoefficient is the
    // per-block step of the knobs and mix.
    void setParameters (EffectType newType, const EffectParams& params, bool isActive, float smoothingCoefficient);

    // In place; "none" and an inactive slot leave the buffers untouched.
    void process (float* left, float* right, int numSamples);

    EffectType type = EffectType::none;
    bool active = false;
    EffectParams smoothed;
    bool primed = false;

    // The record the selected unit gets: smoothed knobs and mix, the block's switches and selector,
    // and the last usable host tempo.
    EffectParams unitParams;
    double lastGoodBpm = 120.0;

    // One bit per unit in forEachUnit's order: units that may hold signal or settings since their last
    // reset. A reset clears only these, so a program change does not wipe seconds of clear delay memory.
    juce::uint32 unitsToClear = 0;
    juce::uint32 selectedUnitBit = 0;

    // Every effect unit; the four with large buffers live on the heap. A new unit joins forEachUnit and
    // visitSelectedUnit in FxSlot.cpp.
    ChorusUnit chorus;
    DelayUnit delay;
    ReverbUnit reverb;
    TapeEchoUnit tapeEcho;
    PitchDelayUnit pitchDelay;
    FlangerUnit flanger;
    Bl20FlangerUnit bl20Flanger;
    PhaserUnit phaser;
    CompressorUnit compressor;
    MultibandUnit multiband;
    BitcrusherUnit bitcrusher;
    MultiFilterUnit multiFilter;
    ParamEqUnit paramEq;
    StereoPanUnit stereoPan;
    DistortionUnit distortion;
    std::unique_ptr<ChopUnit> chop = std::make_unique<ChopUnit>();
    std::unique_ptr<GrainUnit> grain = std::make_unique<GrainUnit>();
    std::unique_ptr<BbdUnit> bbd = std::make_unique<BbdUnit>();
    std::unique_ptr<SpectralUnit> spectral = std::make_unique<SpectralUnit>();

private:
    template <typename Visit>
    void forEachUnit (Visit&& visit);

    template <typename Visit>
    void visitSelectedUnit (Visit&& visit);

    template <typename Unit>
    void handParameters (Unit& unit);
    void handParameters (DelayUnit& unit);
    void handParameters (ReverbUnit& unit);
    void handParameters (ChorusUnit& unit);

    void seedRandomGenerators();
    juce::uint32 unitBitFor (EffectType unitType);
};
