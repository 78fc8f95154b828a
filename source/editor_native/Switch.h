#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mvlt
{
// An on/off chip bound to a parameter: on while the plain value is at least 0.5; a click writes 1 or 0.
class Switch : public juce::ToggleButton
{
public:
    Switch (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
            juce::Colour sectionColour);

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};
} // namespace mvlt
