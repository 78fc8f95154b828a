#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TolvarinProcessor;

// The edition's editor. Until the page can be shown it offers the host's generic controls.
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (TolvarinProcessor& processor);
    ~Editor() override;

    void resized() override;

private:
    juce::GenericAudioProcessorEditor controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
