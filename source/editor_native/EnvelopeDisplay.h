#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

namespace mvlt
{
// The live shape of one envelope. The x axis is not time: each timed stage is as wide as the square
// root of its time (capped at 12 s) and the sustain plateau as a 0.35-s stage, so short and long
// settings both stay legible. Reads the parameter tree, takes no mouse input, paints no background.
class EnvelopeDisplay : public juce::Component, public juce::Timer
{
public:
    EnvelopeDisplay (juce::AudioProcessorValueTreeState& tree, const juce::String& attack, const juce::String& decay,
                     const juce::String& sustain, const juce::String& release);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The curve's break points from the current values: rise to the peak at x[1], fall to the sustain
    // level at x[2], hold it to x[3], release to zero at x[4].
    struct Curve
    {
        std::array<float, 5> x;
        float top, bottom, sustainY;
        juce::Point<float> attackControl, decayControl, releaseControl;
    };
    Curve curve() const;

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::String attackId, decayId, sustainId, releaseId;
    float lastSum = -1.0f; // weighted sum of the four values at the last repaint request

private:
    float valueOf (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplay)
};
} // namespace mvlt
