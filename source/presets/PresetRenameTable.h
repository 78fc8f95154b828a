#pragma once

#include <juce_core/juce_core.h>

// An earlier name of a factory preset and the name it has now.
struct PresetRename
{
    const char* oldName;
    const char* newName;
};

// Grouped by category in the factory categories' order, each group in byte order of the old names.
extern const PresetRename presetRenameTable[516];

// The new name of the first row whose old name equals the name byte for byte, else the name itself.
// One step only: a new name that is also an old name is not looked up again.
juce::String translatePresetName (const juce::String& name);
