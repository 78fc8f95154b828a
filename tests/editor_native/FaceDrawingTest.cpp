/*
 * Tests the free drawing functions used on the synth face: corner marks, section titles, the
 * background glow, envelope stage glyphs and the pointOnCircle helper. Each call draws into a
 * recording context, and the test compares bounds, colours, fonts and gradients. currentColourOf
 * reads back the colour a drawing left set on the Graphics. This shows whether a glyph call sets
 * its colour, or leaves the earlier one when it draws nothing.
 */
#include "RecordingContext.h"
#include "editor_native/FaceDrawing.h"
#include "editor_native/Palette.h"
#include <gtest/gtest.h>

using mvlt::Palette::accent;

namespace
{
// The colour a drawing left set, read back through one more recorded pixel.
juce::Colour currentColourOf (Recording& r)
{
    // Fills one pixel with the current colour so that the last recorded call shows it. This adds a
    // call to the recording, so later reads of shapes count it too.
    r.graphics.fillRect (0, 0, 1, 1);
    return r.context.calls.back().colour();
}
} // namespace

TEST (FaceDrawing, CornerMarksAreEightStrokesInsideTheCornersCappedAtFortyPercent)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float length, expected;
    };
    // A length of 13 fits the first two areas; in the second, 40% of 32.5 is exactly 13. In the
    // third, 40% of the height 20 caps the length at 8.
    const Case cases[] = { { { 4, 3, 241, 199 }, 13.0f, 13.0f },
                           { { 4, 3, 100, 32.5f }, 13.0f, 13.0f },
                           { { 4, 3, 100, 20 }, 13.0f, 8.0f } };
    for (const auto& c : cases)
    {
        Recording r;
        mvlt::drawCornerMarks (r.graphics, c.area, accent, c.length);
        const auto shapes = r.context.shapes();
        ASSERT_EQ (shapes.size(), 8u);
        const float x = c.area.getX(), y = c.area.getY(), right = c.area.getRight(), bottom = c.area.getBottom();
        const float L = c.expected;
        // Order: top-left horizontal then vertical, then top-right, bottom-left and bottom-right,
        // each stroke 1 px thick and inside the area.
        const juce::Rectangle<float> expected[] = { { x, y, L, 1 },          { x, y, 1, L },
                                                    { right - L, y, L, 1 },  { right - 1, y, 1, L },
                                                    { x, bottom - 1, L, 1 }, { x, bottom - L, 1, L },
                                                    { right - L, bottom - 1, L, 1 }, { right - 1, bottom - L, 1, L } };
        for (size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (shapes[i].bounds, expected[i]) << "stroke " << i;
            // All eight strokes share one colour, the accent at alpha 0xcc.
            EXPECT_EQ (shapes[i].colour().getARGB(), 0xcca9cfe8u);
        }
    }
}

TEST (FaceDrawing, SectionTitleIsLowerCaseOverItsShadowAndAccentOnlyForTheModulationColour)
{
    struct Case
    {
        juce::uint32 sectionColour, titleColour;
    };
    // Only the first colour, 0xffa9cfe8, gives the tinted title with alpha 0xeb. A colour one step
    // off in blue, or any other colour, falls back to the grey 0xff7d8b95.
    const Case cases[] = { { 0xffa9cfe8u, 0xeba9cfe8u }, { 0xffa9cfe9u, 0xff7d8b95u }, { 0xfff4f8fbu, 0xff7d8b95u } };
    for (const auto& c : cases)
    {
        Recording r;
        mvlt::drawSectionTitle (r.graphics, { 13, 8, 200, 10 }, "LFO / Wheel-Mod", juce::Colour (c.sectionColour));
        const auto texts = r.context.texts(); // spaces draw no glyph
        ASSERT_EQ (texts.size(), 2u);
        // The shadow and the title carry the same lower-cased text.
        EXPECT_EQ (texts[0].text, "lfo/wheel-mod");
        EXPECT_EQ (texts[0].colour, mvlt::Palette::titleShadow);
        EXPECT_EQ (texts[1].text, "lfo/wheel-mod");
        EXPECT_EQ (texts[1].colour.getARGB(), c.titleColour);
        EXPECT_FLOAT_EQ (texts[1].font.getHeight(), 12.5f);
        EXPECT_EQ (texts[1].font.getTypefacePtr()->getStyle(), "Medium");
        // In a 16-px box at (x + 2, y + 2), whatever the area's height; the shadow 1 px lower.
        EXPECT_FLOAT_EQ (texts[1].origin.x, 15.0f);
        EXPECT_FLOAT_EQ (texts[0].origin.y - texts[1].origin.y, 1.0f);
        EXPECT_GT (texts[1].origin.y, 18.0f);
    }
}

TEST (FaceDrawing, FaceBackgroundGlowBrightensWithIntensityAndIsClamped)
{
    struct Case
    {
        float intensity;
        juce::uint8 centreAlpha;
    };
    // The intensity is clamped to 0..1: -3 gives the same centre alpha as 0 (25), and 7 the same
    // as 1 (41).
    const Case cases[] = { { 0.0f, 25 }, { 1.0f, 41 }, { -3.0f, 25 }, { 7.0f, 41 } };
    for (const auto& c : cases)
    {
        Recording r (300, 300);
        mvlt::drawFaceBackground (r.graphics, { 0, 0, 300, 300 }, c.intensity);
        const auto shapes = r.context.shapes();
        // Two shapes: the flat background fill, then the radial glow over it.
        ASSERT_EQ (shapes.size(), 2u);
        EXPECT_EQ (shapes[0].colour(), mvlt::Palette::faceBackground);
        ASSERT_TRUE (shapes[1].fill.isGradient());
        const auto& glow = *shapes[1].fill.gradient;
        EXPECT_TRUE (glow.isRadial);
        EXPECT_EQ (glow.getColour (0).getAlpha(), c.centreAlpha);
        EXPECT_EQ (glow.getNumColours(), 6);
        // The last of the six stops is fully transparent, so the glow fades to nothing at its
        // edge.
        EXPECT_EQ (glow.getColour (5).getARGB(), 0u);
        // The centre sits 0.1 of the height above the top, the edge 0.78 of the longer side away.
        EXPECT_EQ (glow.point1, juce::Point<float> (150.0f, -30.0f));
        // On a 300-px square: the centre is 0.1 * 300 = 30 above the top, and the edge is 0.78 *
        // 300 = 234 from it.
        EXPECT_FLOAT_EQ (glow.point2.x - glow.point1.x, 234.0f);
    }
}

TEST (FaceDrawing, EnvelopeGlyphsDrawTheirStageShapesAndStageZeroTouchesNothing)
{
    struct Case
    {
        int stage;
        bool drawn;
        juce::Rectangle<float> reach; // of the stroke's centre line, in the 13 x 9 box
    };
    // Each reach is x, y, width and height of the centre line within the 13 x 9 box. Stage 1 is a
    // vertical line at x 6.5 over the full height, so its width is 0. Stage 5 draws no glyph.
    const Case cases[] = { { 1, true, { 6.5f, 0.0f, 0.0f, 9.0f } },
                           { 2, true, { 1.3f, 0.0f, 10.4f, 8.1f } },
                           { 3, true, { 1.04f, 4.05f, 10.92f, 0.0f } },
                           { 4, true, { 1.04f, 2.25f, 10.92f, 6.75f } },
                           { 5, false, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stage);
        Recording r;
        r.graphics.setColour (juce::Colours::red);
        mvlt::drawEnvelopeGlyph (r.graphics, c.stage, { 0, 0, 13, 9 }, mvlt::Palette::trace.withAlpha (0.55f));
        // The glyph call leaves the colour it was given set, even for stage 5, which draws
        // nothing: an alpha of 0.55 * 255 = 140.25 rounds to 0x8c.
        EXPECT_EQ (currentColourOf (r).getARGB(), 0x8cf4f8fbu);
        const auto shapes = r.context.shapes();
        // The count includes the pixel that currentColourOf added.
        ASSERT_EQ (shapes.size(), c.drawn ? 2u : 1u);
        if (c.drawn)
        {
            // A 1.3-px stroke with round caps reaches about 0.65 px past its centre line.
            EXPECT_NEAR (shapes[0].bounds.getX(), c.reach.getX() - 0.65f, 0.1f);
            EXPECT_NEAR (shapes[0].bounds.getRight(), c.reach.getRight() + 0.65f, 0.1f);
            EXPECT_NEAR (shapes[0].bounds.getY(), c.reach.getY() - 0.65f, 0.1f);
            EXPECT_NEAR (shapes[0].bounds.getBottom(), c.reach.getBottom() + 0.65f, 0.1f);
        }
    }

    Recording r;
    r.graphics.setColour (juce::Colours::red);
    mvlt::drawEnvelopeGlyph (r.graphics, 0, { 0, 0, 13, 9 }, mvlt::Palette::trace);
    // Stage 0 records no call at all and leaves the earlier red colour in place.
    EXPECT_TRUE (r.context.calls.empty());
    EXPECT_EQ (currentColourOf (r), juce::Colours::red);
}

TEST (FaceDrawing, PointOnCircleCountsClockwiseFromTwelve)
{
    // Angle 0 points to twelve o'clock and halfPi to three; y grows downward, so the top point is
    // 30 - 10 = 20.
    const auto top = mvlt::pointOnCircle ({ 30, 30 }, 0.0f, 10.0f);
    const auto right = mvlt::pointOnCircle ({ 30, 30 }, juce::MathConstants<float>::halfPi, 10.0f);
    EXPECT_NEAR (top.x, 30.0f, 1e-5f);
    EXPECT_NEAR (top.y, 20.0f, 1e-5f);
    EXPECT_NEAR (right.x, 40.0f, 1e-5f);
    EXPECT_NEAR (right.y, 30.0f, 1e-5f);
}
