#pragma once

#include "MariveltLookAndFeel.h"
#include <juce_audio_processors/juce_audio_processors.h>

class MariveltAudioProcessor;

// The base processor's component editor; neither deliverable opens it. It shows one face, laid out at a
// fixed design size and only ever scaled into the editor, and keeps its resize limits and aspect ratio in
// step with the face's size and with the display it is on.
class MariveltEditor : public juce::AudioProcessorEditor
{
public:
    class Face;

    explicit MariveltEditor (MariveltAudioProcessor& processor);
    ~MariveltEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Limits, aspect ratio and size from the face's current size and the display; also scales the face.
    void updateSizeLimits();

    Face& getFace() { return *face; }

private:
    MariveltAudioProcessor& processorRef;
    mvlt::MariveltLookAndFeel lookAndFeel; // before the face, so that it outlives it
    std::unique_ptr<Face> face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MariveltEditor)
};
