#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <functional>

// Reading a saved state's entries, and edits to them before they replace the parameter tree's state.

// The "PARAM" entries of a saved state that the instrument reads: parameters, by their first copy,
// and the entries of older layouts that the edits below turn into parameters, each with its id and
// value only. Everything else is dropped, so a bloated state cannot bloat every later save. A value
// that is not a finite number counts as missing.
juce::ValueTree readStateEntries (const juce::XmlElement& xml, const std::function<bool (const juce::String&)>& isParameter);

// The first "PARAM" child whose "id" is exactly the given id; invalid when there is none.
juce::ValueTree findParameterChild (const juce::ValueTree& state, const juce::String& id);

// Moves the three generic effect slots of older states onto the effect modules they map to, then
// drops the slot entries so that a saved and reloaded state is not migrated again.
void migrateLegacySlots (juce::ValueTree& state);

// Turns each module's older on switch into its Mix: a module that was off loads at Mix 0.
void foldModuleOnIntoMix (juce::ValueTree& state);
