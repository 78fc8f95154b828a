/*
 * Tests the preset bar against a real processor and a user preset folder: its layout at 221 by 70
 * px, stepping with the arrows, what its own paint routine draws, where a mouse release opens the
 * browser, and how hover and its timer request repaints. Painting goes through a RecordingContext,
 * so checks read glyph runs and shape bounds instead of pixels. The folder member is declared
 * first, so it is built before the processor and the bar and destroyed after them.
 */
#include "RecordingContext.h"
#include "SyntheticMouse.h"
#include "support/UserPresetFolder.h"
#include "editor_native/EmbeddedFonts.h"
#include "editor_native/Palette.h"
#include "editor_native/PresetBar.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// A bar as the face places it in the "Preset" section: 221 px wide.
struct PresetBarFixture : ::testing::Test
{
    // Height 70 holds the rows checked below: arrows and name at the top, buttons from y 32, and
    // the counter from y 58 to the bottom edge.
    PresetBarFixture() { bar.setSize (221, 70); }

    // What the bar itself paints, without its buttons.
    std::unique_ptr<Recording> paintBar()
    {
        auto recording = std::make_unique<Recording> (bar.getWidth(), bar.getHeight());
        // Calls paint directly rather than paintEntireComponent, so the child buttons add nothing
        // to the recording.
        bar.paint (recording->graphics);
        return recording;
    }

    // Runs drop spaces and split at wide gaps, which is why the name check strips blanks and the
    // counter's saved part arrives as a run of its own.
    std::vector<RecordingContext::TextRun> painted() { return paintBar()->context.texts(); }

    // Keeps filled paths in the accent colour; the user preset dot is the only such shape these
    // tests expect, so an empty result means no dot.
    std::vector<DrawCall> accentDots()
    {
        std::vector<DrawCall> dots;
        for (const auto& shape : paintBar()->context.shapes())
            if (shape.kind == DrawCall::Kind::path && shape.colour() == mvlt::Palette::accent)
                dots.push_back (shape);
        return dots;
    }

    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    PresetBar bar { processor };
};
} // namespace

TEST_F (PresetBarFixture, LaysOutItsRowsFromTheTop)
{
    // The arrows sit flush at both ends: 221 - 22 = 199 for the right one.
    EXPECT_EQ (bar.previousButton.getBounds(), juce::Rectangle<int> (0, 3, 22, 20));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (199, 3, 22, 20));
    // The name field fills the space between the arrows with 4 px on each side, from 22 + 4 = 26
    // to 199 - 4 = 195, so it is 169 px wide.
    EXPECT_EQ (bar.nameArea, juce::Rectangle<int> (26, 1, 169, 24));
    // Save and delete are 107 px each, with a 6 px gap between them.
    EXPECT_EQ (bar.saveButton.getBounds(), juce::Rectangle<int> (0, 32, 107, 22));
    EXPECT_EQ (bar.deleteButton.getBounds(), juce::Rectangle<int> (113, 32, 107, 22));
    EXPECT_EQ (bar.countArea, juce::Rectangle<int> (0, 58, 221, 12));

    // A bar too small for its margins must clamp every child and the name field at zero size
    // rather than give negative widths.
    bar.setSize (3, 10); // nothing falls below zero
    for (auto* child : bar.getChildren())
        EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
    EXPECT_GE (bar.nameArea.getWidth(), 0);
}

TEST_F (PresetBarFixture, ArrowsStepThroughTheProgramListAndWrap)
{
    // With no user presets the list holds 80 programs, so stepping back from 0 wraps to 79 and
    // stepping forward from there returns to 0.
    processor.applyPreset (0);
    bar.previousButton.onClick();
    EXPECT_EQ (processor.currentProgram, 79);
    bar.nextButton.onClick();
    EXPECT_EQ (processor.currentProgram, 0);

    processor.currentProgram = 85; // restored from a state whose user presets are gone
    bar.nextButton.onClick();
    // (85 + 1) mod 80 = 6: an index past the end of the list still steps to a valid program.
    EXPECT_EQ (processor.currentProgram, 6);

    processor.currentProgram = -100;
    const auto generation = processor.presetGeneration.load();
    // The step from -100 gives -19, which names no program, so the processor keeps its program and
    // its generation counter does not move.
    bar.nextButton.onClick();
    EXPECT_EQ (processor.currentProgram, -100);
    EXPECT_EQ (processor.presetGeneration.load(), generation);
}

TEST_F (PresetBarFixture, PaintsTheNameInLowerCaseAndTheCounter)
{
    processor.applyPreset (27);
    const auto name = processor.getCurrentPresetName();
    const auto runs = painted();

    // Exactly two runs, the name and the counter, because no user preset exists to add a saved
    // part.
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, name.toLowerCase().removeCharacters (" "));
    EXPECT_EQ (runs[0].font.getHeight(), 13.0f);
    EXPECT_EQ (runs[0].font.getTypefacePtr(), mvlt::valueFont (13.0f).getTypefacePtr());
    EXPECT_EQ (runs[0].colour, mvlt::Palette::text);
    EXPECT_NEAR (runs[0].origin.x, 34.0f, 1.5f); // the text box starts 8 px into the name field
    // The counter is one-based: program 27 shows as 28.
    EXPECT_EQ (runs[1].text, "28/80"); // no user presets: no "saved" part
    EXPECT_EQ (runs[1].font.getTypefacePtr(), mvlt::monoFont (8.5f).getTypefacePtr());
    EXPECT_EQ (runs[1].colour, mvlt::Palette::textFaint);
    EXPECT_TRUE (accentDots().empty());
}

TEST_F (PresetBarFixture, AUserPresetGetsTheDotAndItsNameMovesRight)
{
    for (const auto* name : { "Mine", "Yours" })
        ASSERT_TRUE (UserPresetLibrary::getInstance().save (name, processor.capturePresetValues()));
    processor.applyPreset (81);

    const auto dots = accentDots();
    ASSERT_EQ (dots.size(), 1u);
    // The 6 px dot starts 8 px into the name field (26 + 8 = 34), where an unmarked name's text
    // would begin.
    EXPECT_EQ (dots[0].bounds, juce::Rectangle<float> (34.0f, 10.0f, 6.0f, 6.0f));

    // The three blanks before the saved count leave a gap that starts a run of its own.
    const auto runs = painted();
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0].text, "yours");
    // The name moves 12 px to the right, from 34 to 46, to clear the dot.
    EXPECT_NEAR (runs[0].origin.x, 46.0f, 1.5f);
    EXPECT_EQ (runs[1].text, "82/82");
    // The counter font is 8.5 px high, so only a gap above 12.75 px splits a run; the single blank
    // inside "2 saved" is simply dropped.
    EXPECT_EQ (runs[2].text, "2saved");
}

TEST_F (PresetBarFixture, AProgramOutsideTheListShowsInitWithoutDot)
{
    // Program 90 lies past the 80 programs: the bar shows the name init with no dot, and its
    // counter still shows the raw position plus one.
    processor.currentProgram = 90;
    const auto runs = painted();
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, "init");
    EXPECT_EQ (runs[1].text, "91/80");
    EXPECT_TRUE (accentDots().empty());
}

TEST_F (PresetBarFixture, OnlyAReleaseInsideTheNameFieldOpensTheBrowser)
{
    int opened = 0;
    bar.onNameClicked = [&] { ++opened; };

    struct Case
    {
        juce::Point<float> release;
        int expected;
    };
    // The cases probe both edges of the 169 by 24 field at (26, 1): x 194 and y 24 are its last
    // pixels, x 195 lies just outside, and the rest fall in the gaps around the field or on the
    // counter.
    const Case cases[] = {
        { { 26.0f, 1.0f }, 1 },    // top left corner of the field
        { { 194.0f, 24.0f }, 1 },  // bottom right pixel
        { { 195.0f, 10.0f }, 0 },  // just right of it
        { { 24.0f, 10.0f }, 0 },   // between "<" and the field
        { { 100.0f, 28.0f }, 0 },  // between the field and the buttons
        { { 100.0f, 62.0f }, 0 },  // the counter
    };

    for (const auto& c : cases)
    {
        // The count is reset for each case, so a stray call in one case cannot show up in the
        // next.
        opened = 0;
        bar.mouseUp (leftButtonEventOn (bar, c.release));
        EXPECT_EQ (opened, c.expected) << c.release.toString();
    }

    // With no handler set, a release inside the field must pass without calling anything.
    bar.onNameClicked = nullptr;
    bar.mouseUp (leftButtonEventOn (bar, { 100.0f, 10.0f }));
}

TEST_F (PresetBarFixture, HoverOutlinesTheNameFieldAndTheTimerFollowsProgramChanges)
{
    int repaints = 0;
    countRepaints (bar, repaints);
    // Showing the bar inside countRepaints may already count a repaint, so the tally starts from
    // zero afterwards.
    repaints = 0;

    bar.mouseEnter (leftButtonEventOn (bar, { 50.0f, 10.0f }));
    EXPECT_TRUE (bar.hover);
    EXPECT_EQ (repaints, 1);
    {
        const auto shapes = paintBar()->context.shapes();
        EXPECT_TRUE (std::any_of (shapes.begin(), shapes.end(), [] (const DrawCall& shape) {
            // The hover outline uses the voice section colour at 22% alpha, so any shape in that
            // colour shows the outline was painted.
            return shape.colour() == mvlt::Palette::voiceSection.withAlpha (0.22f);
        }));
    }
    bar.mouseExit (leftButtonEventOn (bar, { 50.0f, 10.0f }));
    EXPECT_FALSE (bar.hover);
    EXPECT_EQ (repaints, 2);

    // The timer repaints once per change of the generation, whoever made it.
    bar.lastGeneration = processor.presetGeneration.load();
    processor.applyPreset (4);
    // Three ticks, one change: the later ticks find the generation unchanged and request no
    // repaint.
    for (int tick = 0; tick < 3; ++tick)
        bar.timerCallback();
    EXPECT_EQ (repaints, 3);
    EXPECT_EQ (bar.lastGeneration, processor.presetGeneration.load());
}
