#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class MariveltAudioProcessor;

// The face's preset strip: the current program's name (a dot marks a user preset), its position and
// the number of user presets, arrows that step through the program list, and "SAVE" and "DELETE",
// which go through the user preset library. It reads the list and the processor afresh whenever it
// paints or acts, and repaints within 125 ms of a program change made elsewhere. Message thread only.
class PresetBar : public juce::Component, public juce::Timer
{
public:
    explicit PresetBar (MariveltAudioProcessor& processor);
    ~PresetBar() override;

    void stepPreset (int delta);
    // Asks for a name, prefilled with the current one, and saves the current sound under it.
    void showSaveDialog();
    // Asks before deleting the current program; only a user preset can be deleted.
    void confirmDelete();

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Called on a release inside the name field.
    std::function<void()> onNameClicked;

    MariveltAudioProcessor& processor;
    juce::TextButton previousButton { "<" }, nextButton { ">" }, saveButton { "SAVE" }, deleteButton { "DELETE" };
    std::unique_ptr<juce::AlertWindow> saveWindow;
    juce::Rectangle<int> nameArea, countArea;
    int lastGeneration = -1;
    bool hover = false;

    // What the save dialog says when the library refused the name or could not write the file.
    static inline const juce::String saveRefusedMessage =
        "not saved: the name cannot be used, or the user folder cannot be written";

private:
    void openSaveDialog (const juce::String& name, const juce::String& message);
    void saveDialogEnded (int result);
    void deleteConfirmed (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
