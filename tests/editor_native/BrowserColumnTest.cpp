/*
 * Tests the browser column's list model by painting one row at a time into a recording context and
 * reading back the recorded paths and text runs. setRows takes the row texts, the highlighted row
 * and a list of marker values. paintListBoxItem draws the highlight bar or the marker dot, then
 * the row text. listBoxItemClicked passes clicks to onRowClicked. Two constructor flags give two
 * layouts: a category column and a preset column with a dot gutter. The scroll test sizes the
 * column, so the list box's viewport can be checked after each setRows call.
 */
#include "RecordingContext.h"
#include "SyntheticMouse.h"
#include "editor_native/BrowserColumn.h"
#include "editor_native/EmbeddedFonts.h"
#include "editor_native/Palette.h"
#include <gtest/gtest.h>

namespace
{
// One row painted as the list box would paint it.
std::unique_ptr<Recording> paintRow (BrowserColumn& column, int row, int width, int height)
{
    // The canvas is at least 1 px wide even when a row of zero width is asked for; the row itself
    // is still painted at the width given.
    auto recording = std::make_unique<Recording> (juce::jmax (width, 1), height);
    // The list box's own selection flag is always passed as false, so any highlight seen in these
    // recordings comes from the row given to setRows.
    column.paintListBoxItem (row, recording->graphics, width, height, false);
    return recording;
}

std::vector<DrawCall> paths (const Recording& recording)
{
    // Keeps only path fills, which here are the accent bar and the marker dots, and drops text
    // runs and other calls.
    std::vector<DrawCall> result;
    for (const auto& shape : recording.context.shapes())
        if (shape.kind == DrawCall::Kind::path)
            result.push_back (shape);
    return result;
}
} // namespace

TEST (BrowserColumn, RowsAre24PxForCategoriesAnd33ForPresets)
{
    // The boolean picks the preset layout, with 33-px rows and a marker gutter, against 24-px
    // category rows; the float is the text height, checked as 14 in the next test.
    BrowserColumn categories (14.0f, false), presets (17.0f, true);
    EXPECT_EQ (categories.listBox.getRowHeight(), 24);
    EXPECT_EQ (presets.listBox.getRowHeight(), 33);
    EXPECT_EQ (categories.getNumRows(), 0);
    // A fresh column has no rows and no highlight, shown as -1.
    EXPECT_EQ (categories.selectedRow, -1);
}

TEST (BrowserColumn, TheCategoryColumnMarksOnlyTheSelectedRowWithTheAccentBar)
{
    BrowserColumn column (14.0f, false);
    // Row 1 is highlighted and the marker list is empty.
    column.setRows ({ "Keys   8", "Bass   8" }, 1, {});

    const auto selected = paintRow (column, 1, 190, 24);
    const auto selectedPaths = paths (*selected);
    ASSERT_EQ (selectedPaths.size(), 1u);
    // The bar is 2 px wide, 4 px in from the left and centred vertically: (24 - 14) / 2 = 5 from
    // the top, 14 tall.
    EXPECT_EQ (selectedPaths[0].bounds, juce::Rectangle<float> (4.0f, 5.0f, 2.0f, 14.0f));
    EXPECT_EQ (selectedPaths[0].colour(), mvlt::Palette::accent);

    const auto texts = selected->context.texts();
    ASSERT_EQ (texts.size(), 1u);
    // The text is drawn in lower case, so "Bass   8" comes back as "bass8".
    EXPECT_EQ (texts[0].text, "bass8"); // blanks are not drawn
    EXPECT_EQ (texts[0].colour, mvlt::Palette::text);
    EXPECT_EQ (texts[0].font.getHeight(), 14.0f);
    EXPECT_EQ (texts[0].font.getTypefacePtr(), mvlt::valueFont (14.0f).getTypefacePtr());
    // The text starts about 14 px in, clear of the bar.
    EXPECT_NEAR (texts[0].origin.x, 14.0f, 1.5f);

    const auto other = paintRow (column, 0, 190, 24);
    EXPECT_TRUE (paths (*other).empty());
    // A row that is not highlighted keeps the text colour's RGB at a lower alpha, 0x57.
    EXPECT_EQ (other->context.texts()[0].colour, juce::Colour (0x57f4f8fbu));

    // Rows outside 0 .. size - 1 record nothing, and that includes -1.
    EXPECT_TRUE (paintRow (column, 2, 190, 24)->context.calls.empty()); // past the end
    EXPECT_TRUE (paintRow (column, -1, 190, 24)->context.calls.empty());
}

TEST (BrowserColumn, ThePresetColumnDrawsMarkerDotsInItsGutter)
{
    BrowserColumn column (17.0f, true);
    // Row 0 has marker 1 (green dot), row 1 has -2 (warning dot) and row 2 has 0 (no dot); row 3
    // has no entry in the list and gets no dot.
    column.setRows ({ "Glass Keys", "Deep BASS", "Soft", "Warm" }, 0, { 1, -2, 0 });

    struct Case
    {
        int row;
        std::optional<juce::Colour> dot;
    };
    const Case cases[] = { { 0, juce::Colour (0xff6fb28fu) }, { 1, mvlt::Palette::warning }, { 2, {} }, { 3, {} } };

    for (const auto& c : cases)
    {
        const auto recording = paintRow (column, c.row, 372, 33);
        const auto dots = paths (*recording);
        ASSERT_EQ (dots.size(), c.dot.has_value() ? 1u : 0u) << c.row;
        if (c.dot.has_value())
        {
            // Each dot is a 6-px circle at x 16, centred in the 33-px row: (33 - 6) / 2 = 13.5.
            EXPECT_EQ (dots[0].bounds, juce::Rectangle<float> (16.0f, 13.5f, 6.0f, 6.0f));
            EXPECT_EQ (dots[0].colour(), *c.dot);
        }

        const auto texts = recording->context.texts();
        ASSERT_FALSE (texts.empty());
        // The text starts at 30 whether the row has a dot or not.
        EXPECT_NEAR (texts[0].origin.x, 30.0f, 1.5f) << c.row; // the gutter stays reserved
        // Only the highlighted row 0 gets the full text colour; the other rows get alpha 0x70.
        EXPECT_EQ (texts[0].colour, c.row == 0 ? mvlt::Palette::text : juce::Colour (0x70f4f8fbu));
    }

    EXPECT_EQ (paintRow (column, 1, 372, 33)->context.texts()[0].text, "deepbass");

    // 30 px wide: no room for text, the dot still shows.
    const auto narrow = paintRow (column, 0, 30, 33);
    // The text would start at x 30, which is the whole width, so no text run is recorded.
    EXPECT_TRUE (narrow->context.texts().empty());
    EXPECT_EQ (paths (*narrow).size(), 1u);
}

TEST (BrowserColumn, ATextTooLongForItsRowEndsInAnEllipsis)
{
    BrowserColumn column (17.0f, true);
    // -1 means no row is highlighted.
    column.setRows ({ "An Extremely Long Preset Name That Cannot Fit" }, -1, {});
    const auto texts = paintRow (column, 0, 160, 33)->context.texts();
    ASSERT_FALSE (texts.empty());
    // Either the single ellipsis character U+2026 or three full stops is accepted as the ending.
    EXPECT_TRUE (texts.back().text.endsWith (juce::String::charToString (0x2026)) || texts.back().text.endsWith ("..."))
        << texts.back().text;
}

TEST (BrowserColumn, SetRowsScrollsOnlyToAHighlightedRowAndNeverSelectsInTheListBox)
{
    BrowserColumn column (17.0f, true);
    // 358 / 33 gives about 10.8 rows in view.
    column.setSize (372, 358); // about ten rows visible
    juce::StringArray names;
    for (int i = 0; i < 40; ++i)
        names.add ("Preset " + juce::String (i));

    column.setRows (names, -1, {});
    EXPECT_EQ (column.listBox.getViewport()->getViewPositionY(), 0);

    // With row 30 highlighted the view must show its span 990..1023: the top is at most 990 and
    // top + 358 is at least 1023.
    column.setRows (names, 30, {});
    const auto top = column.listBox.getViewport()->getViewPositionY();
    EXPECT_GT (top, 0);
    EXPECT_LE (top, 30 * 33);
    EXPECT_GE (top + 358, 31 * 33);
    // Only selectedRow moves; the list box's own selection stays empty.
    EXPECT_EQ (column.listBox.getNumSelectedRows(), 0);

    // Clearing the highlight with -1 leaves the scroll position as it was.
    column.setRows (names, -1, {});
    EXPECT_EQ (column.listBox.getViewport()->getViewPositionY(), top);
}

TEST (BrowserColumn, ClicksReachTheOwnerOnlyForRowsThatExist)
{
    BrowserColumn column (14.0f, false);
    std::vector<int> clicked;
    // One left-button event at (10, 10) serves every call below; only the row index changes.
    const auto event = leftButtonEventOn (column, { 10.0f, 10.0f });

    column.listBoxItemClicked (0, event); // no owner yet
    column.onRowClicked = [&] (int row) { clicked.push_back (row); };
    column.listBoxItemClicked (0, event); // no rows
    column.setRows ({ "Keys", "Bass", "Lead", "Pad" }, 0, {});
    // -1 and 4 fall outside the four rows, so only rows 0 and 3 reach the callback.
    for (const int row : { -1, 0, 3, 4 })
        column.listBoxItemClicked (row, event);

    EXPECT_EQ (clicked, (std::vector<int> { 0, 3 }));
    // A click does not move selectedRow; it stays at 0, as setRows set it.
    EXPECT_EQ (column.selectedRow, 0); // the owner moves the highlight
}
