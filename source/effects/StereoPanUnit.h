#pragma once

#include "effects/EffectParams.h"

// The Vibe module's auto-panner: a sine swings the two channels' gains against each other, free
// running or synced to the tempo, crossfaded with the dry signal.
struct StereoPanUnit
{
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // A rate, B amount, S1 sync, selector the division while synced.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    float phase = 0.0f;     // cycles, 0 to 1
    float increment = 0.0f; // cycles per sample
    float amount = 0.0f;
    float mix = 0.0f;
};
