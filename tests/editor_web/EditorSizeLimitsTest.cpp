/*
 * Maps a work area, or its absence, to the editor's maximum and initial sizes, and checks the
 * fixed minimum height.
 */
#include "editor_web/EditorSizeLimits.h"
#include <gtest/gtest.h>

TEST (EditorSizeLimits, FromThePrimaryDisplaysWorkArea)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> workArea;
        int maximumWidth, maximumHeight, initialWidth, initialHeight;
    };
    // In these rows the width is the work area less 80 (1920 gives 1840), and the height follows
    // at 2048/765 (1840 gives 687.3, so 687). A narrow display falls back to the 1024×383 minimum.
    // With no display, the width cap of 2048 applies.
    const Case cases[] {
        { juce::Rectangle<int> (1920, 1040), 1840, 687, 1280, 478 },
        { juce::Rectangle<int> (2560, 1400), 2048, 765, 1280, 478 },  // the width cap
        { juce::Rectangle<int> (1920, 800), 1820, 680, 1280, 478 },   // the height decides
        { juce::Rectangle<int> (1280, 984), 1200, 448, 1200, 448 },   // opens narrower than 1280
        { juce::Rectangle<int> (1024, 728), 1024, 383, 1024, 383 },   // minimum and maximum meet
        { juce::Rectangle<int> (800, 600), 1024, 383, 1024, 383 },    // larger than the display
        { std::nullopt, 2048, 765, 1280, 478 },                       // no primary display
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.workArea ? c.workArea->toString().toStdString() : std::string ("no display"));
        const auto limits = EditorSizeLimits::forWorkArea (c.workArea);
        EXPECT_EQ (limits.maximumWidth, c.maximumWidth);
        EXPECT_EQ (limits.maximumHeight, c.maximumHeight);
        EXPECT_EQ (limits.initialWidth, c.initialWidth);
        EXPECT_EQ (limits.initialHeight, c.initialHeight);
    }
    // 1024 × 765 / 2048 = 382.5.
    EXPECT_EQ (EditorSizeLimits::minimumHeight, 383); // 382.5 rounds away from zero
}
