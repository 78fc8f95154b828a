#pragma once

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// JUCE's standalone window with its options menu, except that "Save current state..." writes
// through SafeFileWriter: JUCE's own moved whatever part of the state reached a full disk over the
// chosen file, an empty file when none did, and said nothing. On the way out the editor closes before
// the state is saved.
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using StandaloneFilterWindow::StandaloneFilterWindow;

    // Every way out of the program calls this before it quits.
    void closeEditorAndSaveState();

private:
    void closeButtonPressed() override;
    // The options button: JUCE's menu, its items and their numbers.
    void buttonClicked (juce::Button*) override;
    void askUserToSaveState();
};
