#pragma once

#include "processor/MariveltAudioProcessor.h"

// Sets a parameter in its plain units, as a host would, so listeners and attachments follow.
inline void setPlain (MariveltAudioProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}
