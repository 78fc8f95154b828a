#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>

// The bundle's library opened as a VST3 host opens it, for tests that talk to the VST3 interfaces
// themselves: entered, its factory at hand; on going, the factory released, exited and closed.
// A library, entry point or factory that is missing fails the test that opened it.
class HostedModule
{
public:
    HostedModule();
    ~HostedModule();

    static juce::File library();

    // Null when the module could not be opened.
    Steinberg::IPluginFactory* factory() const { return pluginFactory; }

private:
    using ExitFunction = bool (*)();

    void* handle = nullptr;
    ExitFunction moduleExit = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HostedModule)
};
