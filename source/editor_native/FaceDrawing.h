#pragma once

#include <juce_graphics/juce_graphics.h>

// The face's drawing helpers. Each sets the colour, fill or font it needs and leaves it set; none keeps
// state. Message thread only, from paint callbacks.
namespace mvlt
{
// Face background with a radial glow from above the top edge; intensity 0 to 1 (clamped) brightens it.
void drawFaceBackground (juce::Graphics& g, juce::Rectangle<float> bounds, float intensity);
// Eight 1-px bracket strokes inside the area's corners, at most 40 % of its shorter side long.
void drawCornerMarks (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float length);
void drawFaintCornerMarks (juce::Graphics& g, juce::Rectangle<float> area, float length);
void fillSectionTint (juce::Graphics& g, juce::Rectangle<float> area);
void fillField (juce::Graphics& g, juce::Rectangle<float> area);
void fillInsetWell (juce::Graphics& g, juce::Rectangle<float> area);
void drawVerticalHairline (juce::Graphics& g, float x, float top, float bottom);
// The title in lower case over a shadow copy 1 px below it; accent-coloured for the modulation sections.
void drawSectionTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                       juce::Colour sectionColour);
// The mark of an envelope stage (1 attack, 2 decay, 3 sustain, 4 release) in a small box; 0 touches
// nothing, other stages set the colour and draw nothing.
void drawEnvelopeGlyph (juce::Graphics& g, int stage, juce::Rectangle<float> area, juce::Colour colour);
// Angles in radians, clockwise from 12 o'clock, as JUCE's rotary sliders count them.
juce::Point<float> pointOnCircle (juce::Point<float> centre, float angle, float radius);
} // namespace mvlt
