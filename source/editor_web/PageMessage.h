#pragma once

#include <juce_core/juce_core.h>

// A message the page posted, read without trusting whatever carried it. JUCE's JSON reader recurses
// once per level of nesting, so text nested deeper than the page ever sends never reaches it.
namespace PageMessage
{
// The page sends three levels: the event, its payload and the call's arguments, all plain values.
// The rest is room for an argument that is a small array or object.
inline constexpr int maximumDepth = 8;

struct Reading
{
    // The message as JSON; where it could not be read whole, its outline: the event and its payload,
    // with every array or object inside the payload as null, so that a call can still be answered.
    juce::var event;
    bool whole = false;
};

Reading read (const juce::String& text);

// The deepest nesting of arrays and objects in the text, as JUCE's reader would meet it: brackets
// inside strings of either quote kind do not count, and a backslash takes the character after it.
int nestingDepth (std::string_view utf8);
} // namespace PageMessage
