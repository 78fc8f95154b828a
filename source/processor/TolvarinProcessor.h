#pragma once

#include "MariveltAudioProcessor.h"

// The edition both deliverables create: it names itself and opens the web editor.
class TolvarinProcessor : public MariveltAudioProcessor
{
public:
    TolvarinProcessor();
    ~TolvarinProcessor() override;

    const juce::String getName() const override;
    juce::AudioProcessorEditor* createEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvarinProcessor)
};
