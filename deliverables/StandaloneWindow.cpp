#include "StandaloneWindow.h"
#include "presets/SafeFileWriter.h"

namespace
{
enum MenuItem
{
    audioSettings = 1,
    saveState,
    loadState,
    resetState
};
} // namespace

// A page that holds the pitch wheel bent lets go of it only as the editor closes: saved before that,
// the next start would play bent.
void StandaloneWindow::closeEditorAndSaveState()
{
    clearContentComponent();
    // JUCE's constrainer still points at the content just deleted.
    setConstrainer (nullptr);
    pluginHolder->savePluginState();
}

void StandaloneWindow::closeButtonPressed()
{
    closeEditorAndSaveState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options(), [window = SafePointer<StandaloneWindow> (this)] (int result)
    {
        if (window == nullptr || result == 0)
            return;
        if (result == saveState)
            window->askUserToSaveState();
        else
            window->handleMenuResult (result);
    });
}

void StandaloneWindow::askUserToSaveState()
{
    auto& holder = *pluginHolder;
    holder.stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), holder.getLastFile(),
                                                                   juce::StandalonePluginHolder::getFilePatterns ({}));
    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    // The holder owns the dialog, so it outlives the callback.
    holder.stateFileChooser->launchAsync (chooserFlags, [&holder] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;
        holder.setLastFile (chooser);

        juce::MemoryBlock state;
        holder.processor->getStateInformation (state);
        if (SafeFileWriter::write (chooser.getResult(), state.getData(), state.getSize()).failed())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error whilst saving"),
                                                    TRANS ("Couldn't write to the specified file!"));
    });
}
