#include "Editor.h"
#include "processor/TolvarinProcessor.h"

Editor::Editor (TolvarinProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), controls (processorToEdit)
{
    addAndMakeVisible (controls);
    setSize (720, 560);
}

Editor::~Editor() = default;

void Editor::resized() { controls.setBounds (getLocalBounds()); }
