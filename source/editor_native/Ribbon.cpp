/*
 * Keeps one brightness from 0 to 1 for each key. Each 30 Hz tick reads the two held-note masks,
 * sets held keys to full and lets the rest decay. A repaint is asked for only when some key moved
 * by more than visibleStep. paint draws the line, the octave ticks with their labels, and a halo
 * and a dot for each lit key.
 */
#include "Ribbon.h"
#include "EmbeddedFonts.h"
#include "Palette.h"

namespace mvlt
{
namespace
{
// A released key loses 7% per tick. From 1.0 it drops below 0.02 after 54 ticks (0.93^54 is about
// 0.0199), about 1.8 s at 30 Hz, and is then set to zero.
constexpr float decayPerTick = 0.93f;
constexpr float darkBelow = 0.02f;
constexpr float visibleStep = 0.005f;
} // namespace

Ribbon::Ribbon (const std::atomic<juce::uint64>& heldLow, const std::atomic<juce::uint64>& heldHigh)
    : heldLowSource (&heldLow), heldHighSource (&heldHigh)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

void Ribbon::timerCallback()
{
    const juce::uint64 low = heldLowSource->load();
    const juce::uint64 high = heldHighSource->load();
    bool changed = false;
    for (int i = 0; i < numKeys; ++i)
    {
        const int note = lowestNote + i;
        // Notes 36 to 63 read the low mask and 64 to 95 the high one. note % 64 picks the bit, so
        // note 70 is bit 6 of the high word.
        const juce::uint64 word = note < 64 ? low : high;
        const bool held = ((word >> (note % 64)) & 1u) != 0;
        const float old = keyLevels[(size_t) i];
        float level = held ? 1.0f : old * decayPerTick;
        if (level < darkBelow)
            level = 0.0f;
        keyLevels[(size_t) i] = level;
        changed = changed || std::abs (level - old) > visibleStep;
    }
    if (changed)
        repaint();
}

void Ribbon::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float cy = bounds.getCentreY();
    const float span = bounds.getWidth() - 12.0f;
    // Note 36 maps to 6 pixels in from the left and note 95 to 6 pixels in from the right. There
    // are 59 steps between the 60 keys.
    const auto px = [&] (int note) { return bounds.getX() + 6.0f + (float) (note - lowestNote) / 59.0f * span; };

    g.setColour (Palette::trace.withAlpha (0.16f));
    g.fillRect (bounds.getX(), cy - 0.5f, bounds.getWidth(), 1.0f);

    // Ticks fall at notes 36, 48, 60, 72 and 84. note / 12 - 1 labels them c2 to c6.
    for (int note = lowestNote; note < lowestNote + numKeys; note += 12)
    {
        g.setColour (Palette::trace.withAlpha (0.22f));
        g.fillRect (px (note) - 0.5f, cy - 5.0f, 1.0f, 10.0f);
        g.setFont (monoFont (8.0f));
        g.setColour (Palette::trace.withAlpha (0.26f));
        g.drawText ("c" + juce::String (note / 12 - 1), juce::Rectangle<float> (px (note) + 3.0f, cy - 12.0f, 22.0f, 10.0f),
                    juce::Justification::centredLeft, false);
    }

    for (int i = 0; i < numKeys; ++i)
    {
        const float v = keyLevels[(size_t) i];
        if (v <= darkBelow)
            continue;
        const float x = px (lowestNote + i);
        // The radius grows from 3 to 4.4 with level. The halo is 2.4 times wider and eight times
        // fainter than the dot.
        const float r = 3.0f + 1.4f * v;
        g.setColour (Palette::trace.withAlpha (0.11f * v));
        g.fillEllipse (x - 2.4f * r, cy - 2.4f * r, 4.8f * r, 4.8f * r);
        g.setColour (Palette::trace.withAlpha (0.92f * v));
        g.fillEllipse (x - r, cy - r, 2.0f * r, 2.0f * r);
    }
}
} // namespace mvlt
