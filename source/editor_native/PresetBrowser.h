#pragma once

#include "BrowserColumn.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class MariveltAudioProcessor;

// The overlay that lists presets over the whole face: a search box, the factory categories and the
// presets of the chosen category or of the search, which alone reaches the user presets. A click on
// a preset loads it once the click has been handled and leaves the browser open with that row
// marked; a press outside the panel or Escape hides it, keeping what it showed unless a program was
// loaded elsewhere meanwhile, which it then shows marked in its category. Message thread only.
class PresetBrowser : public juce::Component, public juce::TextEditor::Listener
{
public:
    // onPresetChosen, when set, hears the program index after each load.
    PresetBrowser (MariveltAudioProcessor& processor, std::function<void (int)> onPresetChosen);
    ~PresetBrowser() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void visibilityChanged() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

    void refreshCategories();
    void refreshPresets();

    MariveltAudioProcessor& processor;
    std::function<void (int)> onPresetChosen;
    BrowserColumn categoryColumn { 14.0f, false };
    BrowserColumn presetColumn { 17.0f, true };
    juce::TextEditor searchBox;
    juce::StringArray categories;
    std::vector<int> rowToPreset;
    int selectedCategory = 0;
    int listedProgram = -1; // the current program when the rows were last worked out
    juce::Rectangle<int> panel;

private:
    int categoryOfFactoryPreset (int program) const;
    void categoryClicked (int row);
    void presetClicked (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
