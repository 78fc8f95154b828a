#include "PresetPosition.h"

std::optional<int> steppedProgram (juce::int64 current, juce::int64 count, int delta)
{
    if (count <= 0)
        return std::nullopt;

    // The truncating remainder lies strictly between -count and count, so it fits an int.
    return static_cast<int> ((current + count + delta) % count);
}

juce::String presetCounterText (juce::int64 current, juce::int64 count, juce::int64 userCount)
{
    auto text = juce::String (current + 1) + "/" + juce::String (count);

    if (userCount > 0)
        text << "   " << juce::String (userCount) << " saved";

    return text;
}
