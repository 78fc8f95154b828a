#pragma once

#include "presets/Preset.h"
#include <juce_core/juce_core.h>
#include <vector>

// What the preset browser's two columns list, worked out from the preset lists alone.

// One row per category: its name, three blanks and how many of the offered factory presets carry it.
juce::StringArray categoryRows (const juce::StringArray& categories, const std::vector<Preset>& factoryPresets);

struct PresetRows
{
    juce::StringArray names;
    std::vector<int> programs; // the program index each row stands for
    int highlighted = -1;      // the row of the current program, -1 when it is not listed
};

// The programs a search or, without one, a category lists, in program-list order. The search is
// trimmed and ignores case; it looks at every program, the user presets included, which no
// category lists.
PresetRows presetRows (const std::vector<Preset>& programList, const juce::String& search,
                       const juce::String& category, juce::int64 currentProgram);
