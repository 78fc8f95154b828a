#pragma once

#include <juce_core/juce_core.h>
#include <array>

// The effect kinds an effect slot can run; the value is the index of the name in getEffectTypeNames.
enum class EffectType : int
{
    none = 0,
    reverb,
    delay,
    tapeEcho,
    psDelay,
    chorus,
    jun6,
    flanger,
    phaser,
    compressor,
    multiband,
    bitcrusher,
    multiFilter,
    paramEq,
    stereoPan,
    distortion,
    bl20Flanger,
    chop,
    grain,
    bbd,
    spectral
};

inline constexpr int numEffectTypes = 21;

// Module index; also the serial order and the order of the module parameters.
enum class EffectModule : int
{
    drive = 0,
    lofi,
    chop,
    grain,
    vibe,
    scan,
    delay,
    space
};

inline constexpr int numEffectModules = 8;

struct ModuleVariant
{
    const char* label;
    int type;    // an EffectType value
    int subMode; // -1 when the module's "Sel" supplies it
};

struct ModuleVariants
{
    const ModuleVariant* rows = nullptr;
    int count = 0;
};

struct EffectLabels
{
    std::array<juce::String, 6> knobs;
    juce::String s1, s2, selector;
    juce::StringArray choices;
};

// Tempo divisions offered by the delays and the stereo pan, shortest first.
inline constexpr std::array<const char*, 9> divisionChoices { "1/16", "1/16.", "1/8", "1/8.", "1/4",
                                                              "1/4.", "1/2", "1/2.", "1/1" };

juce::StringArray getEffectTypeNames();
const char* getModuleName (int module);
const char* getModuleId (int module);
ModuleVariants getModuleVariants (int module) noexcept;
EffectLabels getEffectLabels (int type);
EffectLabels getVariantLabels (int module, int variant);
