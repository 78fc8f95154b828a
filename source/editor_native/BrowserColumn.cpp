/*
 * Builds a list box that uses the column itself as its model, with a transparent background and a
 * thin, faint scroll bar. Each row is painted from the column's own rows, markers and selectedRow,
 * never from the list box's selection. setRows is the owner's one way in: it swaps all three
 * together, then makes the list box count the rows again through getNumRows. A click on an
 * existing row goes out through onRowClicked.
 */
#include "BrowserColumn.h"
#include "EmbeddedFonts.h"
#include "Palette.h"

namespace
{
const juce::Colour markedDot { 0xff6fb28fu };
constexpr int markerGutter = 14;
} // namespace

BrowserColumn::BrowserColumn (float fontHeightToUse, bool presetColumn)
    : fontHeight (fontHeightToUse), isPresetColumn (presetColumn)
{
    listBox.setModel (this);
    // Row height follows the font. At a font height of 14, preset rows are roundToInt (27.3) = 27
    // px and other rows roundToInt (23.8) = 24 px.
    listBox.setRowHeight (juce::roundToInt (fontHeight * (isPresetColumn ? 1.95f : 1.7f)));
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    // The scroll bar styling is guarded so that a list box without a viewport skips it.
    if (auto* viewport = listBox.getViewport())
    {
        viewport->setScrollBarThickness (5);
        auto& scrollBar = viewport->getVerticalScrollBar();
        scrollBar.setColour (juce::ScrollBar::thumbColourId, mvlt::Palette::text.withAlpha (0.22f));
        scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
        scrollBar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    }

    addAndMakeVisible (listBox);
}

// The list box must not call back into a column that is half gone.
BrowserColumn::~BrowserColumn() { listBox.setModel (nullptr); }

void BrowserColumn::setRows (juce::StringArray newRows, int newSelectedRow, juce::Array<int> newMarkers)
{
    rows = std::move (newRows);
    markers = std::move (newMarkers);
    selectedRow = newSelectedRow;
    // updateContent makes the list box ask getNumRows again. The repaint then redraws every row
    // from the new rows, markers and selectedRow.
    listBox.updateContent();
    listBox.repaint();

    // A negative index skips the scroll.
    if (newSelectedRow >= 0)
        listBox.scrollToEnsureRowIsOnscreen (newSelectedRow);
}

int BrowserColumn::getNumRows() { return rows.size(); }

void BrowserColumn::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool)
{
    // JUCE may ask for rows past the last one to fill the visible space below it, and those rows
    // stay blank.
    if (! juce::isPositiveAndBelow (rowNumber, rows.size()))
        return;

    // Preset text starts at x 16 and loses 26 px of width, while other text starts at x 14 and
    // loses 20. jmax keeps a narrow column from getting a negative width.
    auto textArea = isPresetColumn ? juce::Rectangle<int> (16, 0, juce::jmax (0, width - 26), height)
                                   : juce::Rectangle<int> (14, 0, juce::jmax (0, width - 20), height);
    const auto middle = static_cast<float> (height) / 2.0f;

    if (isPresetColumn)
    {
        if (const auto marker = rowNumber < markers.size() ? markers[rowNumber] : 0; marker != 0)
        {
            // The 6-px dot spans x 16 to 22, inside the 14-px gutter taken off below, so the row's
            // text starts at x 30.
            g.setColour (marker > 0 ? markedDot : mvlt::Palette::warning);
            g.fillEllipse (16.0f, middle - 3.0f, 6.0f, 6.0f);
        }

        // The gutter stays reserved whether or not the row has a dot, so the names line up.
        textArea.removeFromLeft (markerGutter);
    }
    else if (rowNumber == selectedRow)
    {
        // Only the other columns mark their selected row with a 2 x 14 accent bar at x 4, centred
        // vertically. The preset column shows its selection by text brightness alone.
        g.setColour (mvlt::Palette::accent);
        g.fillRoundedRectangle (4.0f, middle - 7.0f, 2.0f, 14.0f, 1.0f);
    }

    const bool selected = rowNumber == selectedRow;
    g.setFont (mvlt::valueFont (fontHeight));
    // Unselected rows are dimmed to 44 % opacity in the preset column and 34 % elsewhere.
    g.setColour (selected ? mvlt::Palette::text : mvlt::Palette::text.withAlpha (isPresetColumn ? 0.44f : 0.34f));
    g.drawText (rows[rowNumber].toLowerCase(), textArea, juce::Justification::centredLeft, true);
}

void BrowserColumn::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // An empty onRowClicked or an out-of-range row drops the click.
    if (onRowClicked && juce::isPositiveAndBelow (row, rows.size()))
        onRowClicked (row);
}

void BrowserColumn::resized() { listBox.setBounds (getLocalBounds()); }
