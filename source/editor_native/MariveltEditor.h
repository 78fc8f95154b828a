#pragma once

#include "MariveltLookAndFeel.h"
#include "WidgetSampler.h"
#include <juce_audio_processors/juce_audio_processors.h>

class MariveltAudioProcessor;

// The base processor's component editor; neither deliverable opens it. Until its face stands it shows
// the widget sampler. The look-and-feel is set on the editor before any widget exists, so every
// descendant draws through it.
class MariveltEditor : public juce::AudioProcessorEditor
{
public:
    explicit MariveltEditor (MariveltAudioProcessor& processor);
    ~MariveltEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    mvlt::MariveltLookAndFeel lookAndFeel;
    std::unique_ptr<mvlt::WidgetSampler> sampler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MariveltEditor)
};
