#include "TolvarinProcessor.h"
#include "editor_web/Editor.h"

TolvarinProcessor::TolvarinProcessor() = default;
TolvarinProcessor::~TolvarinProcessor() = default;

const juce::String TolvarinProcessor::getName() const { return "Tolvarin Marivelt Zaza"; }

juce::AudioProcessorEditor* TolvarinProcessor::createEditor() { return new Editor (*this); }

// Called by JUCE's wrappers in both deliverables.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TolvarinProcessor(); }
