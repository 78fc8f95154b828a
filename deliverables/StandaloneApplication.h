#pragma once

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "JackReconnection.h"
#include "JackServerProbe.h"
#include "QuitOnSignal.h"

// The standalone program: one window holding the instrument and its audio and MIDI settings, kept in
// "~/.config/<name>.settings". Every way out (the close button, a quit request, SIGINT, SIGTERM)
// saves the instrument's state and the device settings first.
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    // Built with the application, before the window's device manager first looks for a JACK server.
    JackServerProbe jackServerProbe;
    // False when a settings file that JUCE could not read safely stayed in place: it is left unread.
    bool settingsReadable = true;
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    std::unique_ptr<JackReconnection> jackReconnection;
};
