/*
 * Paints the face's recurring decorations (backgrounds, panels, brackets, titles and small glyphs)
 * straight onto the Graphics context it is given. Each helper takes its rectangle in the caller's
 * coordinates and uses fixed palette colours, stroke widths and corner radii. That leaves callers
 * in control of only placement and the few colour, length or intensity arguments.
 */
#include "FaceDrawing.h"
#include "EmbeddedFonts.h"
#include "Palette.h"

namespace mvlt
{
void drawFaceBackground (juce::Graphics& g, juce::Rectangle<float> bounds, float intensity)
{
    g.setColour (Palette::faceBackground);
    g.fillRect (bounds);

    // k maps intensity 0..1 onto 0.72..1.18, so every glow stop's alpha runs from 72 % to 118 % of
    // its base.
    const float k = juce::jlimit (0.0f, 1.0f, intensity) * 0.46f + 0.72f;
    // The glow's centre sits above the top edge by a tenth of the height, centred horizontally, so
    // only the lower part of the circle falls inside the bounds.
    const juce::Point<float> centre { bounds.getX() + 0.5f * bounds.getWidth(), bounds.getY() - 0.1f * bounds.getHeight() };
    // The radius is 0.78 of the longer side, which is about 827 px on the 1060-px-wide face.
    const juce::Point<float> edge { centre.x + 0.78f * juce::jmax (bounds.getWidth(), bounds.getHeight()), centre.y };
    // The final true makes the gradient radial. Alpha falls through the stops from 0.135 k at the
    // centre to fully transparent at the edge.
    juce::ColourGradient glow (Palette::glow.withAlpha (0.135f * k), centre, juce::Colour (0x00000000u), edge, true);
    glow.addColour (0.2, Palette::glow.withAlpha (0.082f * k));
    glow.addColour (0.42, Palette::glow.withAlpha (0.036f * k));
    glow.addColour (0.66, Palette::glow.withAlpha (0.012f * k));
    glow.addColour (0.85, Palette::glow.withAlpha (0.003f * k));
    g.setGradientFill (glow);
    g.fillRect (bounds);
}

namespace
{
// Each corner gets an L shape whose two arms, each length px long, meet at the corner pixel and
// run inward along the edges.
void fillBrackets (juce::Graphics& g, juce::Rectangle<float> area, float length)
{
    const float x = area.getX(), y = area.getY(), r = area.getRight(), b = area.getBottom();
    g.fillRect (x, y, length, 1.0f);
    g.fillRect (x, y, 1.0f, length);
    g.fillRect (r - length, y, length, 1.0f);
    g.fillRect (r - 1.0f, y, 1.0f, length);
    g.fillRect (x, b - 1.0f, length, 1.0f);
    g.fillRect (x, b - length, 1.0f, length);
    g.fillRect (r - length, b - 1.0f, length, 1.0f);
    g.fillRect (r - 1.0f, b - length, 1.0f, length);
}
} // namespace

void drawCornerMarks (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float length)
{
    g.setColour (colour.withAlpha (0.8f));
    // The length is capped at 40 % of the shorter side, so in a 20 x 30 area a requested 12
    // becomes 8.
    fillBrackets (g, area, juce::jmin (0.4f * juce::jmin (area.getWidth(), area.getHeight()), length));
}

void drawFaintCornerMarks (juce::Graphics& g, juce::Rectangle<float> area, float length)
{
    // Unlike drawCornerMarks, the length here is not capped and the colour is fixed.
    g.setColour (Palette::textFaint);
    fillBrackets (g, area, length);
}

void fillSectionTint (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The tint is a very faint fixed blue-white, at 3.5 % alpha.
    g.setColour (juce::Colour (0xffd2ebffu).withAlpha (0.035f));
    g.fillRoundedRectangle (area, 12.0f);
}

void fillField (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (area, 8.0f);
}

void fillInsetWell (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Palette::insetFill);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (Palette::insetOutline);
    // Inset by half a pixel, the 1-px outline falls on whole pixels inside the fill instead of
    // straddling its edge.
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);
}

void drawVerticalHairline (juce::Graphics& g, float x, float top, float bottom)
{
    g.setColour (Palette::hairline);
    g.fillRect (x, top, 1.0f, bottom - top);
}

void drawSectionTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                       juce::Colour sectionColour)
{
    // The font size is fixed at 12.5. The text box is inset 2 px from the area's corner and is 16
    // px high.
    g.setFont (valueFont (12.5f));
    const juce::Rectangle<float> box { area.getX() + 2.0f, area.getY() + 2.0f, area.getWidth() - 4.0f, 16.0f };
    const auto lowerCase = title.toLowerCase();

    g.setColour (Palette::titleShadow);
    // The shadow is drawn first so that the title text covers it.
    g.drawText (lowerCase, box.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);

    // The modulation sections are recognised by comparing the passed colour with that section's
    // colour. Any other colour gets the ordinary title colour.
    g.setColour (sectionColour == Palette::modulationSection ? Palette::accent.withAlpha (0.92f) : Palette::titleText);
    g.drawText (lowerCase, box, juce::Justification::centredLeft, false);
}

void drawEnvelopeGlyph (juce::Graphics& g, int stage, juce::Rectangle<float> area, juce::Colour colour)
{
    // Stage 0 returns before it touches the colour.
    if (stage == 0)
        return;
    g.setColour (colour);

    // Each stage's stroke in fractions of the box: a start, a control point and an end; a straight
    // stroke has its control on its start.
    struct Stroke
    {
        juce::Point<float> start, control, end;
    };
    // Built once on first use. Points are fractions of the box, so (0.5, 1) is the middle of its
    // bottom edge.
    static const Stroke strokes[] = {
        { { 0.5f, 1.0f }, { 0.5f, 1.0f }, { 0.5f, 0.0f } },     // attack: straight up
        { { 0.1f, 0.0f }, { 0.55f, 0.0f }, { 0.9f, 0.9f } },    // decay: falling away from the peak
        { { 0.08f, 0.45f }, { 0.08f, 0.45f }, { 0.92f, 0.45f } }, // sustain: a held level
        { { 0.08f, 0.25f }, { 0.6f, 0.3f }, { 0.92f, 1.0f } },  // release: falling from a level to zero
    };
    if (stage < 1 || stage > 4)
        return;

    // Stage n uses strokes[n - 1].
    const auto& stroke = strokes[stage - 1];
    const auto at = [area] (juce::Point<float> fraction) { return area.getRelativePoint (fraction.x, fraction.y); };
    juce::Path path;
    path.startNewSubPath (at (stroke.start));
    // A control point equal to the start marks a straight stroke, as in attack and sustain.
    if (stroke.control == stroke.start)
        path.lineTo (at (stroke.end));
    else
        path.quadraticTo (at (stroke.control), at (stroke.end));
    g.strokePath (path, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Point<float> pointOnCircle (juce::Point<float> centre, float angle, float radius)
{
    // Screen y grows downward, so minus cos puts angle 0 straight up. For example, angle pi/2 at
    // radius 10 from (50, 50) gives (60, 50).
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}
} // namespace mvlt
