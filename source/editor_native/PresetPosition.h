#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Where the preset bar's arrows lead and what its counter reads. Positions are 64-bit: a restored
// state may carry any program index, and the sums must not overflow.

// The position a step of delta leads to from current in a list of count programs, wrapping at both
// ends; nothing for an empty list. A current position far below the list gives a negative result,
// which names no program.
std::optional<int> steppedProgram (juce::int64 current, juce::int64 count, int delta);

// "28/85", followed by "   5 saved" when there are user presets.
juce::String presetCounterText (juce::int64 current, juce::int64 count, juce::int64 userCount);
