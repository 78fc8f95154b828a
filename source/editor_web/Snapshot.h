#pragma once

#include <juce_core/juce_core.h>

class TolvarinProcessor;

// The one object through which the page learns the processor's state: live values and texts, the
// program, the meter, the displayed notes and wheels; with withInit also the static descriptions
// the page needs once (parameters, program list with ratings, effect-module labels, effect types).
// Members keep the order in which they are set, which the page protocol relies on. Message thread.
namespace Snapshot
{
juce::var build (TolvarinProcessor& processor, bool withInit);
} // namespace Snapshot
