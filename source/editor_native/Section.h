#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A titled panel of the face: a faint tint, a lower-case title, and corner marks while any of its
// parameters is away from its default.
class Section : public juce::Component
{
public:
    Section (const juce::String& sectionTitle, juce::Colour sectionColour);

    void paint (juce::Graphics& g) override;

    juce::String title;
    juce::Colour colour; // a palette tag: the modulation colour gives the accent style
    bool modified = false;
    std::vector<juce::RangedAudioParameter*> parameters;
};
