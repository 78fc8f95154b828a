/*
 * Tests FaceWindowLimits, which derives a window's minimum and maximum size and its aspect ratio
 * from the face's design size and the display's user area. widthFor brings an editor's width into
 * that range. heightForWidth gives the matching height for a width.
 */
#include "editor_native/FaceWindowLimits.h"
#include <gtest/gtest.h>

TEST (FaceWindowLimits, FollowTheDisplaysUserArea)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> userArea;
        int faceHeight;
        int minWidth, minHeight, maxWidth, maxHeight;
    };
    // As the cases show, the maximum height is the area's height less 80, but no more than the
    // face height. The maximum width follows from the aspect: 728 - 80 = 648, then 648 * 1060 /
    // 757 = 907. A minimum larger than the maximum is lowered to it, as in 640 x 480, where 480 -
    // 80 = 400 gives 560 x 400.
    const Case cases[] {
        { juce::Rectangle<int> (1920, 1040), 757, 740, 528, 1060, 757 },
        { juce::Rectangle<int> (1366, 728), 757, 740, 528, 907, 648 },  // the height decides
        { std::nullopt, 757, 740, 528, 1060, 757 },                     // no display: 1600 x 1000
        { juce::Rectangle<int> (640, 480), 757, 560, 400, 560, 400 },   // minimum and maximum meet
        { juce::Rectangle<int> (300, 200), 757, 448, 320, 448, 320 },   // the floors of 320 and 480
        { juce::Rectangle<int> (1920, 1040), 1429, 712, 960, 712, 960 }, // advanced rows
        { juce::Rectangle<int> (1100, 1509), 1429, 740, 998, 1060, 1429 },
        { juce::Rectangle<int> (1280, 800), 757, 740, 528, 1008, 720 },  // the test display
        { juce::Rectangle<int> (1280, 800), 1429, 534, 720, 534, 720 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.userArea ? c.userArea->toString() : juce::String ("no display")) + " face height "
                      + juce::String (c.faceHeight));
        // The face is always 1060 wide here; only its height and the display change.
        const auto limits = FaceWindowLimits::forFace ({ 1060, c.faceHeight }, c.userArea);
        EXPECT_EQ (limits.minWidth, c.minWidth);
        EXPECT_EQ (limits.minHeight, c.minHeight);
        EXPECT_EQ (limits.maxWidth, c.maxWidth);
        EXPECT_EQ (limits.maxHeight, c.maxHeight);
        EXPECT_DOUBLE_EQ (limits.aspect, 1060.0 / c.faceHeight);
    }
}

TEST (FaceWindowLimits, TheEditorsWidthIsBroughtIntoRange)
{
    const auto limits = FaceWindowLimits::forFace ({ 1060, 757 }, juce::Rectangle<int> (1366, 728));
    // A width of 0 is taken as the face's width, 1060, then capped at the maximum, 907.
    EXPECT_EQ (limits.widthFor (0, 1060), 907);  // a new editor starts from the face's width
    EXPECT_EQ (limits.widthFor (1060, 1060), 907);
    EXPECT_EQ (limits.widthFor (800, 1060), 800);
    // Below the minimum, the width is raised to 740.
    EXPECT_EQ (limits.widthFor (500, 1060), 740);
    // 907 * 757 / 1060 = 647.7, which rounds to 648.
    EXPECT_EQ (limits.heightForWidth (907), 648);
}
