#include "PresetRenameTable.h"
#include <cstring>

// The bound comes from the rows, so a row count other than the declared one does not compile.
const PresetRename presetRenameTable[] {
#include "PresetRenameTable.inc"
};

juce::String translatePresetName (const juce::String& name)
{
    const auto* text = name.toRawUTF8();

    for (const auto& row : presetRenameTable)
        if (std::strcmp (text, row.oldName) == 0)
            return juce::String::fromUTF8 (row.newName);

    return name;
}
