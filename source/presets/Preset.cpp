/*
 * Defines the fixed order of preset parameter ids that every Preset's values follow, built once:
 * the core ids come first, then twelve suffixed ids per effect module. A linear lookup maps an id
 * to its position.
 */
#include "Preset.h"

#include "../processor/EffectModuleCatalogue.h"

namespace
{
constexpr const char* corePresetIds[] {
    "oscAFreq", "oscASaw",   "oscAPulse",  "oscAPW",    "oscASync",  "oscBFreq",   "oscBFine",   "oscBSaw",
    "oscBTri",  "oscBPulse", "oscBPW",     "oscBLo",    "oscBKbd",   "mixA",       "mixB",       "mixNoise",
    "cutoff",   "reso",      "filtEnvAmt", "filtKbd",   "filtRev",   "velFilter",  "velAmp",     "fAtk",
    "fDec",     "fSus",      "fRel",       "aAtk",      "aDec",      "aSus",       "aRel",       "relOn",
    "pmFiltEnv", "pmOscB",   "pmToFreqA",  "pmToPWA",   "pmToFilter", "lfoRate",   "lfoSync",    "lfoDiv",
    "lfoAmount", "lfoSaw",   "lfoTri",     "lfoSqr",    "lfoSrcMix", "wmFreqA",    "wmFreqB",    "wmPWA",
    "wmPWB",    "wmFilter",  "voices",     "glide",     "glideMode", "unison",     "uniVoices",  "detune",
    "drift",    "bendRange", "masterTune", "volume",    "fxOn",      "drive",      "toneLow",    "toneHigh",
    "fxRouting"
};

// Appended to each module's id in this order, so a module whose id is M gives M + "On" through M +
// "Mix".
constexpr const char* modulePresetSuffixes[] { "On", "Model", "A", "B", "C", "D", "E", "F", "S1", "S2", "Sel", "Mix" };
} // namespace

const std::vector<juce::String>& getPresetParameterIds()
{
    static const std::vector<juce::String> ids = [] {
        std::vector<juce::String> list;
        // 65 core ids plus 12 per module gives 161 for eight modules; reserve is only a capacity
        // hint, so another module count still builds a correct list.
        list.reserve (161);

        for (auto* id : corePresetIds)
            list.emplace_back (id);

        for (int module = 0; module < numEffectModules; ++module)
            for (auto* suffix : modulePresetSuffixes)
                list.push_back (juce::String (getModuleId (module)) + suffix);

        return list;
    }();

    return ids;
}

int findPresetParameterIndex (const juce::String& id)
{
    const auto& ids = getPresetParameterIds();

    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return static_cast<int> (i);

    return -1;
}
