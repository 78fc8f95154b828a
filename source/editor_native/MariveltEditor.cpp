#include "MariveltEditor.h"
#include "processor/MariveltAudioProcessor.h"

MariveltEditor::MariveltEditor (MariveltAudioProcessor& processorToEdit) : juce::AudioProcessorEditor (processorToEdit)
{
    setSize (960, 600);
}

MariveltEditor::~MariveltEditor() = default;

void MariveltEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
