/*
 * Tests the preset browser overlay against a processor whose factory list holds ten categories of
 * eight presets, plus user presets saved during a test. The fixture builds the browser with a
 * callback that logs each loaded index in chosen, and search types into the real search box, then
 * pumps messages so the browser sees the change. The checks cover the centred panel layout,
 * category and preset rows with their highlights, a trimmed, case-blind search that also reaches
 * user presets, and clicks that load only once the message loop runs and never after the browser
 * is gone. A press outside the panel hides the browser and keeps its state.
 */
#include "MessagePump.h"
#include "SyntheticMouse.h"
#include "support/UserPresetFolder.h"
#include "editor_native/PresetBrowser.h"
#include "presets/FactoryPresetSelection.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// A browser over a face of the design size, with its load reports counted.
struct PresetBrowserFixture : ::testing::Test
{
    // At the design size the 600 by 430 panel is centred: (1060 - 600) / 2 = 230 across and (757 -
    // 430) / 2 = 163 down, with the half pixel dropped.
    PresetBrowserFixture() { browser->setBounds (0, 0, 1060, 757); }

    std::unique_ptr<PresetBrowser> makeBrowser()
    {
        // Tests that change the current program or save user presets call this again, so the new
        // browser starts from that state.
        return std::make_unique<PresetBrowser> (processor, [this] (int index) { chosen.push_back (index); });
    }

    // Types into the search box as the user would: the browser hears it through the message loop.
    void search (const juce::String& text)
    {
        browser->searchBox.setText (text);
        pumpMessages();
    }

    std::vector<juce::String> presetNames() const
    {
        std::vector<juce::String> names;
        // The rows come back in display order, so a row's position here matches its position in
        // rowToPreset.
        for (const auto& row : browser->presetColumn.rows)
            names.push_back (row);
        return names;
    }

    // Calls the column's click handler directly, so no mouse routing through the list boxes takes
    // part.
    void clickPreset (int row) { browser->presetColumn.listBoxItemClicked (row, leftButtonEventOn (*browser, {})); }
    void clickCategory (int row) { browser->categoryColumn.listBoxItemClicked (row, leftButtonEventOn (*browser, {})); }

    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    std::vector<int> chosen;
    // Declared last, so it is built after the processor it is given and destroyed before it.
    std::unique_ptr<PresetBrowser> browser = makeBrowser();
};

// Returns the position of the category's first factory preset, or -1 when no factory preset has
// that category.
int firstFactoryIndexOf (const juce::String& category)
{
    const auto& factory = getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        if (factory[i].category == category)
            return static_cast<int> (i);
    return -1;
}
} // namespace

TEST_F (PresetBrowserFixture, LaysOutThePanelAndItsPartsAtTheDesignSize)
{
    // The search box is inset 12 px from the panel (230 + 12 = 242, 600 - 24 = 576); the preset
    // column starts 14 px after the 190 px category column, at 242 + 190 + 14 = 446, and ends at
    // 818 like the search box.
    EXPECT_EQ (browser->panel, juce::Rectangle<int> (230, 163, 600, 430));
    EXPECT_EQ (browser->searchBox.getBounds(), juce::Rectangle<int> (242, 175, 576, 28));
    EXPECT_EQ (browser->categoryColumn.getBounds(), juce::Rectangle<int> (242, 219, 190, 358));
    EXPECT_EQ (browser->presetColumn.getBounds(), juce::Rectangle<int> (446, 219, 372, 358));

    // A browser smaller than the panel must still leave every child with a non-negative size.
    browser->setBounds (0, 0, 40, 30);
    for (auto* child : browser->getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
}

TEST_F (PresetBrowserFixture, ListsTheTenCategoriesWithTheirCountsAndTheChosenOnesPresets)
{
    // Each row is the category name, three blanks and its count of factory presets.
    const juce::StringArray expected { "Keys   8",  "Bass   8",    "Lead   8",     "Pad   8",   "Brass   8",
                                       "Strings   8", "Organ   8", "Sequence   8", "Synth   8", "Texture   8" };
    EXPECT_EQ (browser->categoryColumn.rows, expected);

    // Built on "Floating Choir": its category is chosen and its row highlighted.
    const auto& current = getPresetList()[(size_t) processor.currentProgram];
    // The browser opens on the current program's category, and the highlighted preset row must map
    // back to that same program.
    EXPECT_EQ (browser->categoryColumn.selectedRow, browser->categories.indexOf (current.category));
    ASSERT_EQ (browser->presetColumn.rows.size(), 8);
    EXPECT_EQ (browser->rowToPreset[(size_t) browser->presetColumn.selectedRow], processor.currentProgram);
    // rowToPreset maps each row to an index in the full program list, and each row shows that
    // preset's name.
    for (size_t r = 0; r < browser->rowToPreset.size(); ++r)
        EXPECT_EQ (browser->presetColumn.rows[(int) r], getPresetList()[(size_t) browser->rowToPreset[r]].name);
}

TEST_F (PresetBrowserFixture, StartsOnTheFirstCategoryWhenTheCurrentProgramIsNoFactoryPreset)
{
    // One user preset makes 80 a real program with no factory category, while -3 and 500 name no
    // program at all.
    ASSERT_TRUE (UserPresetLibrary::getInstance().save ("Mine", processor.capturePresetValues()));
    for (const int program : { 80, -3, 500 })
    {
        processor.currentProgram = program;
        browser = makeBrowser();
        // Each case falls back to the first category with no preset row highlighted.
        EXPECT_EQ (browser->selectedCategory, 0) << program;
        EXPECT_EQ (browser->presetColumn.selectedRow, -1) << program;
    }
}

TEST_F (PresetBrowserFixture, SearchFindsEveryProgramIgnoringCaseAndBlanksAndReachesUserPresets)
{
    const auto& factory = getFactoryPresets();
    // A user preset with this factory preset's name shows whether a search lists both entries.
    const auto shared = factory[(size_t) firstFactoryIndexOf ("Pad")].name;
    for (const auto& name : { shared, juce::String ("zz own sound") })
        ASSERT_TRUE (UserPresetLibrary::getInstance().save (name, processor.capturePresetValues()));

    browser = makeBrowser();
    clickCategory (browser->categories.indexOf ("Pad"));
    const auto padRows = presetNames();
    // Browsing by category lists factory presets only, so the shared name appears once.
    EXPECT_EQ (std::count (padRows.begin(), padRows.end(), shared), 1); // no user preset without a search

    // Outer blanks and upper case are ignored; the user copy comes after the 80 factory presets,
    // so the last row maps to program 80.
    search ("  " + shared.toUpperCase() + " ");
    const auto found = presetNames();
    EXPECT_EQ (std::count (found.begin(), found.end(), shared), 2); // the factory preset and its user namesake
    EXPECT_EQ (browser->rowToPreset.back(), 80);

    search ("ZZ OWN");
    EXPECT_EQ (presetNames(), std::vector<juce::String> { "zz own sound" });

    // A search of blanks alone counts as none and brings back the Pad category's rows.
    search ("  ");
    EXPECT_EQ (presetNames(), padRows);
}

TEST_F (PresetBrowserFixture, ACategoryClickWhileSearchingOnlyMovesTheHighlight)
{
    // A search lists matches regardless of category, so clicking a category here only moves its
    // highlight.
    search ("a");
    const auto rows = presetNames();
    clickCategory (3);
    EXPECT_EQ (browser->categoryColumn.selectedRow, 3);
    EXPECT_EQ (presetNames(), rows);

    // Clearing the search lists the category that was picked while searching.
    search ("");
    EXPECT_EQ (getPresetList()[(size_t) browser->rowToPreset.front()].category, browser->categories[3]);
}

TEST_F (PresetBrowserFixture, AClickLoadsOnlyOnceTheMessageLoopRunsAndTheBrowserStaysOpenOnThatRow)
{
    browser->setVisible (true);
    clickCategory (browser->categories.indexOf ("Bass"));
    const auto generation = processor.presetGeneration.load();
    const auto before = processor.currentProgram;

    // The click only posts the load: program, generation and callback stay unchanged until
    // messages are pumped.
    clickPreset (5);
    const auto index = browser->rowToPreset[5];
    EXPECT_EQ (processor.currentProgram, before);
    EXPECT_EQ (processor.presetGeneration.load(), generation);
    EXPECT_TRUE (chosen.empty());

    // The rows change before the load arrives: the clicked preset loads all the same.
    browser->searchBox.setText (getPresetList()[(size_t) index].name.toUpperCase(), false);
    browser->refreshPresets();
    pumpMessages();
    EXPECT_EQ (processor.currentProgram, index);
    // The load applies once: the generation rises by exactly one and the callback hears the index
    // once.
    EXPECT_EQ (processor.presetGeneration.load(), generation + 1);
    EXPECT_EQ (chosen, std::vector<int> { index });
    EXPECT_TRUE (browser->isVisible());
    // The browser stays open and highlights the loaded preset among the rebuilt rows.
    ASSERT_GE (browser->presetColumn.selectedRow, 0);
    EXPECT_EQ (browser->rowToPreset[(size_t) browser->presetColumn.selectedRow], index);

    // Rows outside the list post no load, so after pumping the callback has still been called only
    // once.
    clickPreset (5000); // no such row
    clickPreset (-1);
    pumpMessages();
    EXPECT_EQ (chosen.size(), 1u);
}

TEST_F (PresetBrowserFixture, ALoadPostedBeforeTheBrowserIsDestroyedAppliesNothing)
{
    const auto generation = processor.presetGeneration.load();
    const auto before = processor.currentProgram;
    clickPreset (0);
    // Destroying the browser before the posted load runs must drop it: neither the processor nor
    // the callback sees anything.
    browser.reset();
    pumpMessages();
    EXPECT_EQ (processor.currentProgram, before);
    EXPECT_EQ (processor.presetGeneration.load(), generation);
    EXPECT_TRUE (chosen.empty());
}

TEST_F (PresetBrowserFixture, APressOutsideThePanelHidesItAndHidingKeepsItsState)
{
    browser->setVisible (true);
    search ("ch");
    clickCategory (2);
    const auto rows = presetNames();

    // The panel's top left pixel, its bottom right pixel (830 and 593 are exclusive edges) and a
    // point in its left margin all count as inside.
    for (const juce::Point<float> inside : { juce::Point<float> (230.0f, 163.0f), { 829.0f, 592.0f }, { 236.0f, 400.0f } })
    {
        browser->mouseDown (leftButtonEventOn (*browser, inside));
        EXPECT_TRUE (browser->isVisible()) << inside.toString();
    }

    // x 229 is one pixel left of the panel, so this press hides the browser.
    browser->mouseDown (leftButtonEventOn (*browser, { 229.0f, 300.0f }));
    EXPECT_FALSE (browser->isVisible());

    // Shown again, the browser must keep the same search text, category highlight and rows.
    browser->setVisible (true);
    EXPECT_EQ (browser->searchBox.getText(), "ch");
    EXPECT_EQ (browser->categoryColumn.selectedRow, 2);
    EXPECT_EQ (presetNames(), rows);
}
