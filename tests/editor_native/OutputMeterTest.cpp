#include "RecordingContext.h"
#include "editor_native/OutputMeter.h"
#include "editor_native/Palette.h"
#include <gtest/gtest.h>

namespace
{
struct MeterFixture : ::testing::Test
{
    std::atomic<float> level { 0.0f };
    std::atomic<int> voices { 0 };
    mvlt::OutputMeter meter { level, voices };

    void SetUp() override
    {
        meter.stopTimer(); // the test steps time
        meter.setSize (221, 88);
    }

    std::vector<RecordingContext::TextRun> texts()
    {
        Recording r (meter.getWidth(), meter.getHeight());
        meter.paint (r.graphics);
        return r.context.texts();
    }
};
} // namespace

TEST_F (MeterFixture, FullScaleReadsZeroDecibelsAndDecaysToMinusInfinityIn42Ticks)
{
    level = 1.0f;
    voices = 12; // the count is not capped by the voice setting
    meter.timerCallback();
    auto runs = texts();
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, "12of8");
    EXPECT_EQ (runs[1].text, "0.0db");
    EXPECT_EQ (runs[1].colour, mvlt::Palette::textDim);
    EXPECT_FLOAT_EQ (runs[1].font.getHeight(), 10.5f);

    level = 0.0f;
    for (int tick = 1; tick <= 42; ++tick)
    {
        meter.timerCallback();
        EXPECT_EQ (texts()[1].text == "-inf", tick == 42) << "tick " << tick;
    }
}

TEST_F (MeterFixture, TheBarEndsAtTheFullScaleTickAndKeepsAStubAtSilence)
{
    const auto barOf = [this]
    {
        Recording r (meter.getWidth(), meter.getHeight());
        meter.paint (r.graphics);
        for (const auto& shape : r.context.shapes())
            if (shape.colour().getARGB() == 0xccf4f8fbu)
                return shape.bounds;
        return juce::Rectangle<float>();
    };
    level = 1.0f;
    meter.timerCallback();
    const auto full = barOf();
    EXPECT_NEAR (full.getRight(), 0.9f * 221.0f, 0.01f);
    // Height 88: graph box 54 px from y 2, bar band 14 px below it with the track 5.5 px down.
    EXPECT_NEAR (full.getY(), 58.0f + 5.5f, 0.01f);

    level = 0.0f;
    for (int tick = 0; tick < 60; ++tick)
        meter.timerCallback();
    EXPECT_NEAR (barOf().getWidth(), 1.5f, 0.01f);
}

TEST_F (MeterFixture, TheGraphNeedsRoomForItsFieldAndItsCurve)
{
    level = 0.5f;
    meter.timerCallback();
    struct Case
    {
        int width, height;
        size_t shapes; // field, area, curve, then track, bar and tick
    };
    const Case cases[] = { { 221, 44, 3 }, { 221, 45, 4 }, { 221, 46, 6 }, { 15, 88, 4 }, { 16, 88, 6 } };
    for (const auto& c : cases)
    {
        meter.setSize (c.width, c.height);
        Recording r (c.width, c.height);
        meter.paint (r.graphics);
        EXPECT_EQ (r.context.shapes().size(), c.shapes) << c.width << " x " << c.height;
    }
}

TEST_F (MeterFixture, RepaintsOnlyWhenWhatItDrawsChanges)
{
    int repaints = 0;
    countRepaints (meter, repaints);
    const auto ticks = [&] (int count)
    {
        repaints = 0;
        for (int i = 0; i < count; ++i)
            meter.timerCallback();
        return repaints;
    };

    EXPECT_EQ (ticks (1), 1); // the first look
    EXPECT_EQ (ticks (50), 0); // silence stays silent
    level = 0.5f;
    EXPECT_EQ (ticks (10), 10); // a level scrolls through the graph
    EXPECT_EQ (ticks (118), 118);
    EXPECT_EQ (ticks (30), 0); // a steady level fills the graph flat: nothing moves
    voices = 3;
    EXPECT_EQ (ticks (5), 1);
    level = 0.0f;
    EXPECT_GT (ticks (200), 100); // the decay scrolls out...
    EXPECT_EQ (ticks (50), 0);    // ...and then the meter rests
}
