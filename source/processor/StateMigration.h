#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Edits to a loaded state tree, before it replaces the parameter tree's state.

// The first "PARAM" child whose "id" is exactly the given id; invalid when there is none.
juce::ValueTree findParameterChild (const juce::ValueTree& state, const juce::String& id);

// Moves the three generic effect slots of older states onto the effect modules they map to, then
// drops the slot entries so that a saved and reloaded state is not migrated again.
void migrateLegacySlots (juce::ValueTree& state);

// Turns each module's older on switch into its Mix: a module that was off loads at Mix 0.
void foldModuleOnIntoMix (juce::ValueTree& state);
