/*
 * Polls an output level and a voice count at 24 Hz, smooths the level with an instant rise and a
 * slow fall, and keeps the smoothed values in a ring buffer for a scrolling graph. Each tick
 * builds a Look from what would be drawn and repaints only when it differs from the last one
 * requested. paint draws the history graph when tall enough, then a level bar with a mark at full
 * scale, the voice count and the level in decibels.
 */
#include "OutputMeter.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "EmbeddedFonts.h"
#include "FaceDrawing.h"
#include "Palette.h"

namespace mvlt
{
namespace
{
// The meter's scale: -54 dBFS and below at 0, full scale at 0.9, so the bar never fills the last tenth.
float positionOf (float level)
{
    // Gain is floored at 0.00001 (-100 dB) before conversion; a level of 0.5 is about -6 dB and
    // maps to (−6 + 54) / 60 ≈ 0.80.
    return juce::jlimit (0.0f, 1.0f, (juce::Decibels::gainToDecibels (juce::jmax (level, 0.00001f)) + 54.0f) / 60.0f);
}

// Steps smaller than this move no drawn edge by a visible amount at the meter's sizes.
constexpr float unseenStep = 0.0001f;
} // namespace

OutputMeter::OutputMeter (const std::atomic<float>& outputLevel, const std::atomic<int>& activeVoiceCount)
    : levelSource (&outputLevel), voiceCountSource (&activeVoiceCount)
{
    // Mouse clicks pass through the meter and its children to whatever lies behind.
    setInterceptsMouseClicks (false, false);
    startTimerHz (24);
}

void OutputMeter::timerCallback()
{
    const float level = levelSource->load();
    // A rise is taken at once, a fall eases 20 % of the way per tick: smoothed 0.5 with input 0.1
    // gives 0.42.
    smoothedLevel = level > smoothedLevel ? level : 0.8f * smoothedLevel + 0.2f * level;
    history[(size_t) writeIndex] = smoothedLevel;
    // After the write, writeIndex points at the oldest entry, which is where drawHistory starts.
    writeIndex = (writeIndex + 1) % historySize;

    const auto look = currentLook (voiceCountSource->load());
    if (! look.looksLike (requestedLook))
    {
        requestedLook = look;
        repaint();
    }
}

OutputMeter::Look OutputMeter::currentLook (int voices) const
{
    Look look;
    look.levelText = levelText();
    look.voices = voices;
    look.barPosition = positionOf (smoothedLevel);
    // graphLevel holds one shared position only while the whole history is flat; any visible
    // difference sets it to -1, and looksLike then always reports a change.
    look.graphLevel = positionOf (history.front());
    for (const float entry : history)
        if (std::abs (positionOf (entry) - look.graphLevel) > unseenStep)
            look.graphLevel = -1.0f;
    return look;
}

// A graph whose points differ scrolls on every tick, so it never looks like the last one.
bool OutputMeter::Look::looksLike (const Look& other) const
{
    return levelText == other.levelText && voices == other.voices
           && std::abs (barPosition - other.barPosition) <= unseenStep && graphLevel >= 0.0f
           && std::abs (graphLevel - other.graphLevel) <= unseenStep;
}

juce::String OutputMeter::levelText() const
{
    // Levels under 0.0001 (-80 dB) read "-inf" instead of a number.
    if (smoothedLevel < 0.0001f)
        return "-inf";
    return juce::String (juce::Decibels::gainToDecibels (juce::jmax (smoothedLevel, 0.00001f)), 1) + " db";
}

void OutputMeter::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    const float width = area.getWidth();
    // The graph is drawn only above 44 px of height, and it leaves the bottom 30 px for the bar
    // and the texts.
    if (area.getHeight() > 44.0f)
    {
        const auto graph = area.removeFromTop (area.getHeight() - 30.0f);
        drawHistory (g, graph.reduced (0.0f, 2.0f));
    }

    // The bar band takes half of what remains, at most 14 px; the texts share the rest below it.
    const auto band = area.removeFromTop (juce::jmin (0.5f * area.getHeight(), 14.0f));
    const juce::Rectangle<float> track { band.getX(), band.getY() + (band.getHeight() - 3.0f) / 2.0f, width, 3.0f };
    g.setColour (Palette::trace.withAlpha (0.1f));
    g.fillRoundedRectangle (track, 1.5f);

    g.setColour (Palette::trace.withAlpha (0.8f));
    g.fillRoundedRectangle (track.withWidth (juce::jmax (width * positionOf (smoothedLevel), 1.5f)), 1.5f);

    g.setColour (Palette::trace.withAlpha (0.28f));
    // The mark at 0.9 of the width is where 0 dBFS lands on this scale.
    g.fillRect (track.getX() + 0.9f * width, track.getY() - 2.0f, 1.0f, 7.0f);

    g.setFont (valueFont (10.5f));
    g.setColour (Palette::textDim);
    g.drawText (juce::String (voiceCountSource->load()) + " of 8", area, juce::Justification::centredLeft, false);
    g.drawText (levelText(), area, juce::Justification::centredRight, false);
}

void OutputMeter::drawHistory (juce::Graphics& g, juce::Rectangle<float> box)
{
    fillField (g, box);
    const auto inner = box.reduced (4.0f, 3.0f);
    if (inner.getWidth() < 8.0f || inner.getHeight() < 6.0f)
        return;

    // historySize − 1 gaps let the first and last points touch the inner edges, with the oldest
    // entry drawn on the left.
    const float step = inner.getWidth() / (float) (historySize - 1);
    juce::Path curve;
    for (int i = 0; i < historySize; ++i)
    {
        const float level = history[(size_t) ((writeIndex + i) % historySize)];
        const juce::Point<float> point { inner.getX() + (float) i * step, inner.getBottom() - inner.getHeight() * positionOf (level) };
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // The fill copies the curve and closes it along the inner box's bottom edge.
    auto area = curve;
    area.lineTo (inner.getBottomRight());
    area.lineTo (inner.getBottomLeft());
    area.closeSubPath();
    g.setColour (Palette::trace.withAlpha (0.1f));
    g.fillPath (area);

    g.setColour (Palette::trace.withAlpha (0.62f));
    g.strokePath (curve, juce::PathStrokeType (1.1f));
}
} // namespace mvlt
