#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MariveltAudioProcessor;

// The base processor's component editor; neither deliverable opens it.
class MariveltEditor : public juce::AudioProcessorEditor
{
public:
    explicit MariveltEditor (MariveltAudioProcessor& processor);
    ~MariveltEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MariveltEditor)
};
