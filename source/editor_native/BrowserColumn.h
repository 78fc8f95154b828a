#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// One list column of the preset browser: a list box that is its own model. It draws its rows in
// lower case and shows as selected only the row its owner names; the list box's own selection never
// shows. Clicks go to the owner, which answers with new rows. Message thread only.
class BrowserColumn : public juce::Component, public juce::ListBoxModel
{
public:
    BrowserColumn (float fontHeight, bool isPresetColumn);
    ~BrowserColumn() override;

    // Replaces rows, markers and highlighted row (-1 for none) together, and scrolls the highlighted
    // row into view. Markers are per row: 0 none, above 0 a green dot, below 0 a warning dot (preset
    // column only); a shorter list leaves the remaining rows unmarked.
    void setRows (juce::StringArray newRows, int newSelectedRow, juce::Array<int> newMarkers);

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void resized() override;

    // Called with a clicked row that exists.
    std::function<void (int)> onRowClicked;

    juce::ListBox listBox;
    juce::StringArray rows;
    juce::Array<int> markers;
    int selectedRow = -1;
    const float fontHeight;
    const bool isPresetColumn;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserColumn)
};
