#pragma once

#include <juce_graphics/juce_graphics.h>

// The design-3 knob as a filmstrip: the body (fluted phenolic skirt, grip ring, turned metal cap and
// pointer) drawn once per frame under a light that stays with the panel, plus the stationary layers
// laid over and under it: the cap's reflections and the cast shadow.
namespace KnobArt
{
constexpr int frameSize = 384;
constexpr int frames = 101;
constexpr int columns = 11;
constexpr int rows = 10;
constexpr float minAngle = -135.0f;
constexpr float maxAngle = 135.0f;
constexpr float centreX = 0.5f;
constexpr float centreY = 0.492f;
constexpr float diameter = 0.911f;

// The body turned to the given angle, degrees clockwise from straight up.
juce::Image body (float angleDegrees);
juce::Image filmstrip();
juce::Image fixedLight();
juce::Image fixedShadow();

// The body's outline (its flutes at rest) as a CSS polygon in percent of the frame.
juce::String outlinePolygon();

// A black skirted knob with a chrome cap and its pointer at twelve o'clock, for the page's
// alternative knob skin.
juce::Image vintageKnob (int size);
} // namespace KnobArt
