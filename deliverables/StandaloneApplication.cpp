#include "StandaloneApplication.h"
#include "SettingsFileCheck.h"

StandaloneApplication::StandaloneApplication()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    if (SettingsFileCheck::setAsideIfFaulty (options.getDefaultFile()))
        settings = std::make_unique<StandaloneSettings> (options.getDefaultFile());
}

const juce::String StandaloneApplication::getApplicationName()    { return JucePlugin_Name; }
const juce::String StandaloneApplication::getApplicationVersion() { return JucePlugin_VersionString; }
bool StandaloneApplication::moreThanOneInstanceAllowed()          { return true; }

void StandaloneApplication::initialise (const juce::String&)
{
    // Before the window, so that a signal during start-up still quits through the saving path.
    quitOnSignal = std::make_unique<QuitOnSignal> ([this] { systemRequestedQuit(); });

    const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    window = std::make_unique<StandaloneWindow> (getApplicationName(), background, settings.get(), false);
    window->setVisible (true);
    jackReconnection = std::make_unique<JackReconnection> (window->getDeviceManager(), jackServerProbe);
}

void StandaloneApplication::shutdown()
{
    // The window's holder writes the device settings as it closes the device.
    jackReconnection = nullptr;
    window = nullptr;
    quitOnSignal = nullptr;
    if (settings != nullptr)
        settings->saveIfNeeded();
}

void StandaloneApplication::systemRequestedQuit()
{
    if (window != nullptr)
        window->closeEditorAndSaveState();

    // An open dialog (the audio settings) closes asynchronously: ask again once it has gone.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (100, [] {
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });
    else
        quit();
}

START_JUCE_APPLICATION (StandaloneApplication)
