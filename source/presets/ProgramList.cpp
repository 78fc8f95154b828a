/*
 * Builds the single preset list that program indices point into: the factory presets, then the
 * library's user presets. It is rebuilt only when the library's generation changes, and every
 * switched-off module's Mix is zeroed in the copies. getPresetList shares one static ProgramList,
 * and getPresetListLock returns the library lock that guards it.
 */
#include "ProgramList.h"

#include "FactoryPresetSelection.h"
#include "processor/EffectModuleCatalogue.h"
#include <algorithm>

namespace
{
// A module that is off sounds as a module at zero Mix: the presets hold no parameter for On.
void foldModuleSwitchesIntoMix (std::vector<Preset>& presets)
{
    for (int module = 0; module < numEffectModules; ++module)
    {
        const juce::String moduleId (getModuleId (module));
        const auto on = findPresetParameterIndex (moduleId + "On");
        const auto mix = findPresetParameterIndex (moduleId + "Mix");

        if (on < 0 || mix < 0)
            continue;

        // A preset needs more values than the larger index: with On at 7 and Mix at 9, it needs
        // more than 9 values. Shorter presets are skipped.
        const auto needed = static_cast<size_t> (std::max (on, mix));

        for (auto& preset : presets)
            if (preset.values.size() > needed && preset.values[static_cast<size_t> (on)] <= 0.5f)
                preset.values[static_cast<size_t> (mix)] = 0.0f;
    }
}
} // namespace

ProgramList::ProgramList (UserPresetLibrary& libraryToList)
    : library (libraryToList)
{
}

const std::vector<Preset>& ProgramList::getPresets()
{
    const juce::ScopedLock scopedLock (library.getLock());

    // A rebuild replaces the vector, which invalidates earlier references into it.
    if (library.generation != presetListGeneration)
    {
        presets = getFactoryPresets();
        presets.insert (presets.end(), library.presets.begin(), library.presets.end());
        presetListGeneration = library.generation;
        // Folded after copying, so the factory and library sources keep their values.
        foldModuleSwitchesIntoMix (presets);
    }

    return presets;
}

const std::vector<Preset>& getPresetList()
{
    static ProgramList list (UserPresetLibrary::getInstance());
    return list.getPresets();
}

juce::CriticalSection& getPresetListLock()
{
    return UserPresetLibrary::getInstance().getLock();
}
