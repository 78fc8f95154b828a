#pragma once

#include "JackReconnection.h"
#include "JackServerProbe.h"
#include "QuitOnSignal.h"
#include "StandaloneSettings.h"
#include "StandaloneWindow.h"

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
    // Null when a settings file that JUCE could not read safely stayed in place: it is left unread.
    std::unique_ptr<StandaloneSettings> settings;
    // Built with the application, before the window's device manager first looks for a JACK server.
    JackServerProbe jackServerProbe;
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<JackReconnection> jackReconnection;
};
