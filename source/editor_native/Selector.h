#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mvlt
{
// A combo box of one choice parameter's choices (item ids from 1), with its caption above it.
class Selector : public juce::Component
{
public:
    // An id that names no parameter, or a parameter without choices, gives an empty box.
    Selector (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox box;
    juce::StringArray itemLabels; // the items the effect-module layout last put into the box
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    juce::String label;
    int labelHeight = 14;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace mvlt
