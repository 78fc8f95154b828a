/*
 * Draws an envelope's live shape from four parameters read out of the value tree, and repaints
 * only when those parameters change. A 20 Hz timer folds the four raw values into one weighted sum
 * and asks for a repaint when the sum moves. paint then rebuilds the break points through curve,
 * which turns each stage's time into a width and joins the points with quadratic curves. The
 * geometry comes from the component's current size at each paint.
 */
#include "EnvelopeDisplay.h"
#include "Palette.h"
#include "engine/EnvelopeTimeCurves.h"

namespace mvlt
{
namespace
{
constexpr float longestStageSeconds = 12.0f;
constexpr float plateauSeconds = 0.35f;
} // namespace

EnvelopeDisplay::EnvelopeDisplay (juce::AudioProcessorValueTreeState& tree, const juce::String& attack,
                                  const juce::String& decay, const juce::String& sustain, const juce::String& release)
    : parameterTree (tree), attackId (attack), decayId (decay), sustainId (sustain), releaseId (release)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (20);
}

float EnvelopeDisplay::valueOf (const juce::String& id) const
{
    // An unknown parameter ID reads as 0 instead of failing.
    const auto* value = parameterTree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

EnvelopeDisplay::Curve EnvelopeDisplay::curve() const
{
    const float left = 2.0f, top = 5.0f;
    const float areaWidth = juce::jmax ((float) getWidth() - 4.0f, 0.0f);
    const float bottom = top + juce::jmax ((float) getHeight() - 10.0f, 0.0f);
    const float span = bottom - top;

    // The release runs on the decay curve, as in the voice engine.
    const float attack = juce::jmin (attackTimeForValue (valueOf (attackId) * 0.1f), longestStageSeconds);
    const float decay = juce::jmin (decayTimeForValue (valueOf (decayId) * 0.1f), longestStageSeconds);
    const float s = valueOf (sustainId) * 0.1f;
    const float release = juce::jmin (decayTimeForValue (valueOf (releaseId) * 0.1f), longestStageSeconds);

    // Widths follow the square root of each time. A 12-s release against the 0.35-s plateau gets
    // about 3.46 units to 0.59, roughly six times as wide rather than 34 times.
    const float wA = std::sqrt (attack), wD = std::sqrt (decay), wS = std::sqrt (plateauSeconds), wR = std::sqrt (release);
    // The plateau's fixed root of about 0.59 keeps the denominator from reaching zero.
    const float scale = areaWidth / (wA + wD + wS + wR);
    Curve c;
    c.x[0] = left;
    c.x[1] = c.x[0] + scale * wA;
    c.x[2] = c.x[1] + scale * wD;
    c.x[3] = c.x[2] + scale * wS;
    // The last point is set straight to the right edge, so the release always ends exactly at the
    // area's edge.
    c.x[4] = left + areaWidth;
    c.top = top;
    c.bottom = bottom;
    c.sustainY = bottom - span * s;
    // The attack's control point sits at 88 % of the height, 55 % of the way across, so the rise
    // bows upward before the peak.
    c.attackControl = { c.x[0] + 0.55f * (c.x[1] - c.x[0]), bottom - 0.88f * span };
    // The decay's control point sits 42 % of the way from the sustain level up to the peak. With
    // sustain at 0.5 it is at 0.5 + 0.21 = 0.71 of the height.
    c.decayControl = { c.x[1] + 0.3f * (c.x[2] - c.x[1]), bottom - (s + 0.42f * (1.0f - s)) * span };
    // The release's control point sits at 40 % of the sustain height, 28 % into the stage, so the
    // fall sags toward zero.
    c.releaseControl = { c.x[3] + 0.28f * (c.x[4] - c.x[3]), bottom - 0.4f * s * span };
    return c;
}

void EnvelopeDisplay::paint (juce::Graphics& g)
{
    g.setColour (Palette::trace.withAlpha (0.12f));
    // A faint 1-px baseline runs along the bottom edge.
    g.fillRect (0.0f, (float) getHeight() - 1.0f, (float) getWidth(), 1.0f);

    const auto c = curve();
    juce::Path path;
    path.startNewSubPath (c.x[0], c.bottom);
    path.quadraticTo (c.attackControl, { c.x[1], c.top });
    path.quadraticTo (c.decayControl, { c.x[2], c.sustainY });
    path.lineTo (c.x[3], c.sustainY);
    path.quadraticTo (c.releaseControl, { c.x[4], c.bottom });
    g.setColour (Palette::trace.withAlpha (0.72f));
    g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    const float dashes[] = { 2.0f, 3.0f };
    g.setColour (Palette::trace.withAlpha (0.22f));
    // The dashed line traces the plateau, with 2 px on and 3 px off.
    g.drawDashedLine ({ c.x[2], c.sustainY, c.x[3], c.sustainY }, dashes, 2, 0.8f);
}

void EnvelopeDisplay::timerCallback()
{
    // Weighting the values 1 to 4 means that, for example, swapping the attack and release values
    // still changes the sum.
    const float sum = valueOf (attackId) + 2.0f * valueOf (decayId) + 3.0f * valueOf (sustainId) + 4.0f * valueOf (releaseId);
    // The small tolerance keeps float noise from triggering repaints.
    if (std::abs (sum - lastSum) > 0.0001f)
    {
        lastSum = sum;
        repaint();
    }
}
} // namespace mvlt
