#include "VoiceEngine.h"
#include <juce_core/juce_core.h>

void VoiceEngine::setVoiceCount (int count) noexcept
{
    voiceCount = juce::jlimit (1, 16, count);
}

void VoiceEngine::setUnison (bool on, int voicesPerNote) noexcept
{
    unisonOn = on;
    unisonVoices = juce::jlimit (1, 8, voicesPerNote);
}

void VoiceEngine::setLfo (float rateHz, bool saw, bool triangle, bool square, float sourceMix, float amount) noexcept
{
    lfoSaw = saw;
    lfoTriangle = triangle;
    lfoSquare = square;
    lfoIncrement = static_cast<float> (static_cast<double> (rateHz) / oversampledRate);
    lfoSourceMix = juce::jlimit (0.0f, 1.0f, sourceMix);
    lfoAmount = juce::jlimit (0.0f, 1.0f, amount);
}
