#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built VST3 bundle through JUCE's own VST3 hosting, as a host would.
struct HostedPlugin
{
    static juce::File bundle();

    // The bundle's one instrument description; fails the calling test when the bundle yields none.
    static std::unique_ptr<juce::PluginDescription> describe();

    static std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 48000.0, int blockSize = 512);

    // The plug-in's own parameters, without the MIDI controller and bypass parameters the VST3 wrapper adds.
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance);

    // The VST3 component's own state inside a JUCE host's state, as the plug-in wrote it (empty when the
    // host's state holds none), and a host state built around one, loaded as a host loads a project.
    static juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);
    static void loadComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component);
};
