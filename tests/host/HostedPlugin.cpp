/*
 * Finds and creates the built bundle through JUCE's VST3PluginFormat, and reaches into the host
 * state JUCE keeps for a VST3 instance to read or replace the component's own bytes. describe
 * feeds instantiate. componentState and loadComponentState are inverses over one wrapper: an XML
 * element whose IComponent child holds those bytes in base64, stored in copyXmlToBinary's form.
 * Failures record a test failure and return an empty value, so callers check for null or empty.
 */
#include "HostedPlugin.h"
#include <gtest/gtest.h>

juce::File HostedPlugin::bundle() { return juce::File (MARIVELT_VST3_BUNDLE); }

std::unique_ptr<juce::PluginDescription> HostedPlugin::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    // Zero descriptions and several are both failures, and both return null.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundle().getFullPathName() << ", found " << found.size();
        return {};
    }
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::instantiate (double sampleRate, int blockSize)
{
    const auto description = describe();
    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate: " << error;
    return instance;
}

juce::Array<juce::AudioProcessorParameter*> HostedPlugin::ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* parameter : instance.getParameters())
    {
        const auto name = parameter->getName (100);
        // The wrapper adds its own bypass and program-change parameters.
        if (! name.startsWith ("MIDI CC ") && name != "Program" && parameter != instance.getBypassParameter())
            own.add (parameter);
    }
    return own;
}

juce::MemoryBlock HostedPlugin::componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    // A null result means the host state is not XML in the binary form copyXmlToBinary writes.
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    juce::MemoryBlock component;
    // Any missing piece yields an empty block, never a partial one.
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};
    return component;
}

void HostedPlugin::loadComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
{
    // The built state carries only the IComponent child, so loading it hands the plug-in the
    // component bytes and nothing else.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    instance.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}
