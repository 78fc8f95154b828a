/*
 * Tests the envelope display, which reads four parameters by id from the processor's tree. It
 * turns them into a curve: five break-point x positions, three control points and a sustain level,
 * fitted to a 204 x 34 box. curve() is checked against fixed numbers. paint() is checked through a
 * recording context. timerCallback is checked for when it repaints: only when a weighted sum of
 * the four values changes. setEnvelope writes display-unit values through setPlain, in the same id
 * order the display's constructor takes.
 */
#include "editor_native/EnvelopeDisplay.h"
#include "PlainParameter.h"
#include "processor/MariveltAudioProcessor.h"
#include "RecordingContext.h"
#include <gtest/gtest.h>

namespace
{
void setEnvelope (MariveltAudioProcessor& processor, float a, float d, float s, float r)
{
    // Plain values in the parameters' own units, not normalised 0..1.
    setPlain (processor, "fAtk", a);
    setPlain (processor, "fDec", d);
    setPlain (processor, "fSus", s);
    setPlain (processor, "fRel", r);
}
} // namespace

TEST (EnvelopeDisplay, BreakPointsFollowTheSquareRootsOfTheStageTimes)
{
    struct Case
    {
        float value;
        std::array<float, 5> x;
        float sustainY;
    };
    // The x positions run from 2 to 202, a 2-px margin on each side of the 204-px width. Sustain
    // 0..10 maps linearly onto y 29..5, so 5 gives 29 - 0.5 * 24 = 17.
    const Case cases[] = {
        { 5.0f, { 2.0f, 48.02f, 102.22f, 147.80f, 202.0f }, 17.0f },
        { 10.0f, { 2.0f, 65.08f, 128.15f, 138.92f, 202.0f }, 5.0f }, // every time capped at 12 s
        { 0.0f, { 2.0f, 11.48f, 29.86f, 183.62f, 202.0f }, 29.0f },  // the plateau takes the width
    };
    MariveltAudioProcessor processor;
    mvlt::EnvelopeDisplay display (processor.parameters, "fAtk", "fDec", "fSus", "fRel");
    display.setSize (204, 34);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        setEnvelope (processor, c.value, c.value, c.value, c.value);
        const auto curve = display.curve();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (curve.x[i], c.x[i], 0.01f) << "break " << i;
        // Top and bottom lie 5 px inside the 34-px height.
        EXPECT_FLOAT_EQ (curve.top, 5.0f);
        EXPECT_FLOAT_EQ (curve.bottom, 29.0f);
        EXPECT_NEAR (curve.sustainY, c.sustainY, 0.001f);
    }

    setEnvelope (processor, 5.0f, 5.0f, 5.0f, 5.0f);
    const auto curve = display.curve();
    // The control points of the curved stages are pinned for value 5, so any change to the curve's
    // shape shows up here.
    EXPECT_NEAR (curve.attackControl.x, 27.31f, 0.01f);
    EXPECT_NEAR (curve.attackControl.y, 7.88f, 0.01f);
    EXPECT_NEAR (curve.decayControl.x, 64.28f, 0.01f);
    EXPECT_NEAR (curve.decayControl.y, 11.96f, 0.01f);
    EXPECT_NEAR (curve.releaseControl.x, 162.98f, 0.01f);
    EXPECT_NEAR (curve.releaseControl.y, 24.20f, 0.01f);
}

TEST (EnvelopeDisplay, DrawsBaselineCurveAndSustainDashesOnly)
{
    MariveltAudioProcessor processor;
    setEnvelope (processor, 5.0f, 5.0f, 5.0f, 5.0f);
    mvlt::EnvelopeDisplay display (processor.parameters, "fAtk", "fDec", "fSus", "fRel");
    display.setSize (204, 34);
    Recording r (204, 34);
    display.paint (r.graphics);
    const auto shapes = r.context.shapes();
    ASSERT_GE (shapes.size(), 3u);
    // The first shape is the 1-px baseline on the bottom pixel row, the second is the curve
    // stroke, and the dashes follow.
    EXPECT_EQ (shapes[0].bounds, juce::Rectangle<float> (0, 33, 204, 1));
    EXPECT_EQ (shapes[0].colour().getARGB(), 0x1ff4f8fbu);
    EXPECT_EQ (shapes[1].colour().getARGB(), 0xb8f4f8fbu);
    // Dashes of 2 px every 5 px along the plateau, from x2 to x3.
    const auto dashes = std::vector<DrawCall> (shapes.begin() + 2, shapes.end());
    // The plateau from x2 = 102.22 to x3 = 147.80 is 45.58 px long; dashes start every 5 px, so
    // the last one starts at 102.22 + 45 = 147.22, giving 10.
    EXPECT_EQ (dashes.size(), 10u);
    for (const auto& dash : dashes)
    {
        EXPECT_EQ (dash.colour().getARGB(), 0x38f4f8fbu);
        // The dashes are centred on sustainY, 17.
        EXPECT_NEAR (dash.bounds.getCentreY(), 17.0f, 0.01f);
    }
    EXPECT_NEAR (dashes.front().bounds.getX(), 102.22f, 0.01f);
    EXPECT_TRUE (r.context.texts().empty());
}

TEST (EnvelopeDisplay, RepaintsOnlyWhenTheWeightedSumMoves)
{
    MariveltAudioProcessor processor;
    setEnvelope (processor, 5.0f, 5.0f, 5.0f, 5.0f);
    mvlt::EnvelopeDisplay display (processor.parameters, "fAtk", "fDec", "fSus", "fRel");
    display.setSize (204, 34);
    int repaints = 0;
    // After this hook, each repaint of the display adds one to repaints.
    countRepaints (display, repaints);

    struct Step
    {
        float a, d, s, r;
        int repaints;
    };
    // The weights are 1, 2, 3 and 4: 5.2 + 2 * 4.9 = 15.0 = 5 + 2 * 5, so the sum is unchanged,
    // while 5.0 to 5.01 in s adds 0.03.
    const Step steps[] = {
        { 5.0f, 5.0f, 5.0f, 5.0f, 1 },  // the first tick always repaints
        { 5.0f, 5.0f, 5.0f, 5.0f, 0 },  // nothing moved
        { 5.2f, 4.9f, 5.0f, 5.0f, 0 },  // a change that keeps a + 2d + 3s + 4r
        { 5.2f, 4.9f, 5.01f, 5.0f, 1 }, // the smallest step of a value
        { 5.2f, 4.9f, 5.01f, 0.0f, 1 },
    };
    for (const auto& step : steps)
    {
        setEnvelope (processor, step.a, step.d, step.s, step.r);
        // The counter is reset before each tick, so every step counts only its own repaint.
        repaints = 0;
        display.timerCallback();
        EXPECT_EQ (repaints, step.repaints) << step.a << " " << step.d << " " << step.s << " " << step.r;
    }
}

TEST (EnvelopeDisplay, UnknownIdsCountAsZeroAndTinySizesStayInside)
{
    MariveltAudioProcessor processor;
    // None of these ids is in the tree, so all four values read as zero.
    mvlt::EnvelopeDisplay display (processor.parameters, "x", "y", "z", "w");
    // A width of 4 minus two 2-px margins leaves no span, so every break point sits at x 2.
    display.setSize (4, 8);
    const auto curve = display.curve();
    for (const float x : curve.x)
        EXPECT_FLOAT_EQ (x, 2.0f);
    EXPECT_FLOAT_EQ (curve.sustainY, 5.0f);
    Recording r (4, 8);
    display.paint (r.graphics);
    // Even in an 8-px box the baseline lands on the last pixel row, y 7.
    EXPECT_EQ (r.context.shapes().front().bounds, juce::Rectangle<float> (0, 7, 4, 1));
}
