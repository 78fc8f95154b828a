#pragma once

#include "effects/EffectParams.h"

// The Drive module's compressor: a stereo-linked peak compressor, crossfaded with the dry signal.
struct CompressorUnit
{
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // A threshold, B ratio, C attack, D release, E make-up; S1 derives the make-up from threshold
    // and ratio instead.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 1.0f;
    float makeupGain = 1.0f;
    float mix = 0.0f;
    float envelope = 0.0f;
};
