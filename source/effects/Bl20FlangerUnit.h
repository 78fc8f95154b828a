#pragma once

#include "effects/EffectParams.h"
#include "effects/OnePole.h"
#include "effects/SweptCombPair.h"

// A darker flanger: sine sweep, a fixed 7 kHz low-pass on the wet and feedback signal, and the
// right channel always a quarter cycle ahead. Knobs: rate A, depth B, feedback C, manual D.
struct Bl20FlangerUnit : SweptCombPair
{
    void prepare (double newSampleRate);
    void reset() noexcept;
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    OnePole lowPass[2]; // left, right
};
