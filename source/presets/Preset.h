#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One named set of values for the preset parameters, in plain units, one value per
// entry of getPresetParameterIds() and in that order.
struct Preset
{
    juce::String name;
    juce::String category;
    std::vector<float> values;
};

// The 161 ids a preset holds: the core parameters without the two wheels, then per effect
// module its id plus "On", "Model", "A".."F", "S1", "S2", "Sel", "Mix".
const std::vector<juce::String>& getPresetParameterIds();

// Position of an id in getPresetParameterIds(), or -1.
int findPresetParameterIndex (const juce::String& id);
