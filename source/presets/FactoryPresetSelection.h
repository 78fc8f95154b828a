#pragma once

#include "Preset.h"
#include <juce_core/juce_core.h>

// The ten categories of the offered factory presets in display order, as a new array on each call.
juce::StringArray getFactoryCategories();

// The names of the eighty factory presets offered as programs. Only membership counts: the offered
// order comes from the bank.
const juce::StringArray& getFactoryPresetSelection();

// Copies of the bank entries whose name the selection holds, category by category in the order of
// getFactoryCategories() and in bank order within each; names and categories compare exactly.
std::vector<Preset> selectFactoryPresets (const std::vector<Preset>& bank, const juce::StringArray& selection);

// selectFactoryPresets over the factory bank and the selection.
std::vector<Preset> buildFactoryPresets();

// The offered factory presets, built once on the first call; program indices 0 to 79.
const std::vector<Preset>& getFactoryPresets();

// Position of "Floating Choir", after translatePresetName, in getFactoryPresets(); 0 when absent.
int findDefaultProgramIndex();

// findDefaultProgramIndex(), computed on the first call and kept.
int getDefaultProgramIndex();
