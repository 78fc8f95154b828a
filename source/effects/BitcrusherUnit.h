#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectParams.h"
#include "effects/OnePole.h"
#include <juce_core/juce_core.h>

// The Lofi module: drive, wow, tone, sample-and-hold with quantisation and signal-following noise,
// crossfaded with the dry signal. The character fixes which parts take part.
struct BitcrusherUnit
{
    enum Character : int
    {
        sample = 0,
        tape,
        digital
    };

    void prepare (double newSampleRate);

    // Clears the signal memory; the wow depth and the noise envelope carry on.
    void reset() noexcept;

    // A bits, B downsample, C noise, D tone, E wow, F drive; the selector is the character.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    float scale = 32768.0f;   // 2^(bits - 1)
    float holdLength = 1.0f;  // samples per held value, fractional
    float holdCounter = 0.0f; // fractional remainder kept
    float held[2] {};
    float mix = 0.0f;
    float noiseAmount = 0.0f;
    float drive = 1.0f, inverseDrive = 1.0f;
    float noiseEnvelope = 0.0f;
    float wowDepth = 0.0f; // samples
    float wowPhase = 0.0f; // radians
    float wowIncrement = 0.0f;
    float wowDepthTarget = 0.0f;
    int character = sample;
    OnePole toneFilters[2];
    OnePole highPassFilters[2];
    DelayLine wowLines[2];
    float baseDelay = 576.0f; // samples
    juce::Random random;
};
