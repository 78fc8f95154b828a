#include "MariveltEditor.h"
#include "Palette.h"
#include "processor/MariveltAudioProcessor.h"

MariveltEditor::MariveltEditor (MariveltAudioProcessor& processorToEdit) : juce::AudioProcessorEditor (processorToEdit)
{
    setLookAndFeel (&lookAndFeel);
    sampler = std::make_unique<mvlt::WidgetSampler> (processorToEdit);
    addAndMakeVisible (*sampler);
    setSize (mvlt::WidgetSampler::designWidth, mvlt::WidgetSampler::designHeight);
}

MariveltEditor::~MariveltEditor()
{
    setLookAndFeel (nullptr);
    sampler.reset();
}

void MariveltEditor::paint (juce::Graphics& g) { g.fillAll (mvlt::Palette::editorBackground); }

void MariveltEditor::resized() { sampler->setBounds (getLocalBounds()); }
