#include "editor_native/PresetPosition.h"
#include <gtest/gtest.h>
#include <climits>

TEST (PresetPosition, StepsWrapAroundTheListAndSurviveAnyCurrentPosition)
{
    struct Case
    {
        juce::int64 current, count;
        int delta;
        std::optional<int> expected;
    };
    const Case cases[] = {
        { 0, 80, -1, 79 },         // first to last
        { 79, 80, +1, 0 },         // last to first
        { 27, 80, +1, 28 },
        { 27, 80, -1, 26 },
        { 85, 80, +1, 6 },         // a position among user presets that are gone
        { 85, 80, -1, 4 },
        { -1, 80, +1, 0 },
        { -100, 80, +1, -19 },     // names no program: applyPreset ignores it
        { INT_MAX, 80, +1, 48 },   // a state may carry any index: no overflow
        { INT_MIN, 80, -1, -49 },
        { 0, 1, +1, 0 },
        { 0, 1, -1, 0 },
        { 5, 0, +1, std::nullopt }, // empty list: nothing happens
        { 0, 0, -1, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (steppedProgram (c.current, c.count, c.delta), c.expected)
            << "current " << c.current << ", count " << c.count << ", delta " << c.delta;
}

TEST (PresetPosition, CounterShowsPositionCountAndSavedPresets)
{
    EXPECT_EQ (presetCounterText (27, 85, 5), "28/85   5 saved");
    EXPECT_EQ (presetCounterText (0, 80, 0), "1/80");
    EXPECT_EQ (presetCounterText (-1, 80, 0), "0/80");
    EXPECT_EQ (presetCounterText (90, 81, 1), "91/81   1 saved");
    EXPECT_EQ (presetCounterText (INT_MAX, 80, 0), "2147483648/80");
}
