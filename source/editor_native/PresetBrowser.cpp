/*
 * Builds the browser overlay and keeps its two columns in step with the processor. The constructor
 * reads the factory categories and starts on the current program's category. refreshPresets works
 * out the preset rows under the preset-list lock and keeps rowToPreset so a clicked row can be
 * turned back into a program index. Typing a search, clicking a category and loading a preset all
 * end in refreshPresets. listedProgram records the program those rows marked, so visibilityChanged
 * rebuilds only when a program was loaded elsewhere while the browser was hidden.
 */
#include "PresetBrowser.h"
#include "EmbeddedFonts.h"
#include "Palette.h"
#include "PresetRows.h"
#include "presets/FactoryPresetSelection.h"
#include "presets/ProgramList.h"
#include "processor/MariveltAudioProcessor.h"

PresetBrowser::PresetBrowser (MariveltAudioProcessor& processorToUse, std::function<void (int)> presetChosen)
    : processor (processorToUse), onPresetChosen (std::move (presetChosen))
{
    setWantsKeyboardFocus (true);

    searchBox.setTextToShowWhenEmpty ("search", mvlt::Palette::textFaint);
    searchBox.setFont (mvlt::valueFont (14.0f));
    searchBox.setColour (juce::TextEditor::backgroundColourId, mvlt::Palette::searchField);
    searchBox.setColour (juce::TextEditor::outlineColourId, mvlt::Palette::hairline);
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, mvlt::Palette::accent.withAlpha (0.5f));
    searchBox.setColour (juce::TextEditor::textColourId, mvlt::Palette::text);
    searchBox.setColour (juce::TextEditor::highlightColourId, mvlt::Palette::accent.withAlpha (0.3f));
    searchBox.setIndents (10, 6);
    searchBox.addListener (this);

    addAndMakeVisible (searchBox);
    addAndMakeVisible (categoryColumn);
    addAndMakeVisible (presetColumn);

    categoryColumn.onRowClicked = [this] (int row) { categoryClicked (row); };
    presetColumn.onRowClicked = [this] (int row) { presetClicked (row); };

    categories = getFactoryCategories();
    // categoryOfFactoryPreset gives -1 for a program outside the factory list or with an unlisted
    // category; jmax turns that into the first category.
    selectedCategory = juce::jmax (0, categoryOfFactoryPreset (processor.currentProgram));

    refreshCategories();
    refreshPresets();
}

PresetBrowser::~PresetBrowser() = default;

int PresetBrowser::categoryOfFactoryPreset (int program) const
{
    // The program number indexes the factory list directly, so only numbers below its size can
    // have a category.
    const auto& factoryPresets = getFactoryPresets();
    if (! juce::isPositiveAndBelow (program, static_cast<int> (factoryPresets.size())))
        return -1;

    return categories.indexOf (factoryPresets[static_cast<size_t> (program)].category);
}

void PresetBrowser::visibilityChanged()
{
    // The bar's arrows and the host load programs while the browser is hidden.
    if (! isVisible() || processor.currentProgram == listedProgram)
        return;

    // A program with no factory category leaves the shown category as it was, but the rows are
    // still rebuilt so the mark follows the current program.
    if (const auto category = categoryOfFactoryPreset (processor.currentProgram); category >= 0)
        selectedCategory = category;

    refreshCategories();
    refreshPresets();
}

void PresetBrowser::refreshCategories()
{
    categoryColumn.setRows (categoryRows (categories, getFactoryPresets()), selectedCategory, {});
}

void PresetBrowser::refreshPresets()
{
    PresetRows listed;
    {
        const juce::ScopedLock lock (getPresetListLock());
        // Any search text other than blanks overrides the selected category and lists matches from
        // the whole program list.
        listed = presetRows (getPresetList(), searchBox.getText(), categories[selectedCategory], processor.currentProgram);
    }

    // Taken after the rows are built, so visibilityChanged compares against the program these rows
    // actually marked.
    listedProgram = processor.currentProgram;

    rowToPreset = std::move (listed.programs);
    presetColumn.setRows (std::move (listed.names), listed.highlighted, {});
}

void PresetBrowser::categoryClicked (int row)
{
    selectedCategory = row;
    refreshCategories();
    refreshPresets();
}

void PresetBrowser::presetClicked (int row)
{
    if (! juce::isPositiveAndBelow (row, static_cast<int> (rowToPreset.size())))
        return;

    // Resolved now: a search typed before the load must not change what loads. The load itself waits
    // until the list box has finished with the click.
    const auto index = rowToPreset[static_cast<size_t> (row)];
    juce::MessageManager::callAsync ([browser = juce::Component::SafePointer<PresetBrowser> (this), index] {
        if (browser == nullptr)
            return;

        browser->processor.applyPreset (index);

        // The browser is checked again after applyPreset, so nothing touches a browser that has
        // been deleted while the preset loaded.
        if (browser == nullptr)
            return;

        // Rebuilding moves the highlight to the loaded row while the browser stays open.
        browser->refreshPresets();

        if (browser->onPresetChosen)
            browser->onPresetChosen (index);
    });
}

void PresetBrowser::textEditorTextChanged (juce::TextEditor&) { refreshPresets(); }

void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    // The browser covers the whole face, so a press on the dimmed area around the panel closes it.
    if (! panel.contains (event.getEventRelativeTo (this).getPosition()))
        setVisible (false);
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    return true;
}

void PresetBrowser::resized()
{
    // The panel keeps 30 pixels of margin on each side and is at most 600 by 430. In a 500 by 400
    // browser it is 440 by 340 at (30, 30). The jmax calls keep its size from going negative below
    // 60 pixels.
    const int panelWidth = juce::jmin (getWidth() - 60, 600);
    const int panelHeight = juce::jmin (getHeight() - 60, 430);
    panel = { (getWidth() - panelWidth) / 2, (getHeight() - panelHeight) / 2, juce::jmax (0, panelWidth),
              juce::jmax (0, panelHeight) };

    auto inner = panel.reduced (10);
    searchBox.setBounds (inner.removeFromTop (32).reduced (2));
    inner.removeFromTop (8);

    // The category column takes about a third of the panel, less the 10-pixel gap. In a 600-wide
    // panel that is roundToInt (204) - 10 = 194.
    const int categoryWidth = juce::jmin (inner.getWidth(), juce::roundToInt (panel.getWidth() * 0.34f) - 10);
    categoryColumn.setBounds (inner.removeFromLeft (juce::jmax (0, categoryWidth)).reduced (2, 6));
    inner.removeFromLeft (10);
    presetColumn.setBounds (inner.reduced (2, 6));
}

void PresetBrowser::paint (juce::Graphics& g)
{
    // This translucent black dims the face behind the panel.
    g.fillAll (juce::Colours::black.withAlpha (0.62f));

    const auto panelArea = panel.toFloat();
    g.setColour (mvlt::Palette::panel);
    g.fillRoundedRectangle (panelArea, 14.0f);
    g.setColour (mvlt::Palette::hairline);
    g.drawRoundedRectangle (panelArea.reduced (0.5f), 14.0f, 1.0f);

    // This well lies behind the category column. It starts at the same 10-pixel inset and takes
    // the same 0.34 share of the panel width.
    const auto wellTop = panelArea.getY() + 52.0f;
    const auto wellBottom = panelArea.getBottom() - 10.0f;
    g.setColour (mvlt::Palette::listWell);
    g.fillRoundedRectangle ({ panelArea.getX() + 10.0f, wellTop, 0.34f * panelArea.getWidth(),
                              juce::jmax (0.0f, wellBottom - wellTop) },
                            10.0f);
}
