#pragma once

#include "effects/EffectParams.h"
#include "effects/OnePole.h"
#include "effects/SweptCombPair.h"

// Triangle-swept short delay with feedback that can be inverted, band-limited by a low-pass and a
// high-pass on the wet signal. Knobs: rate A, depth B, feedback C, manual D, lp E, hp F; S1 puts the
// right channel half a cycle away, S2 inverts the feedback.
struct FlangerUnit : SweptCombPair
{
    void prepare (double newSampleRate);
    void reset() noexcept;
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    bool stereo = false, invert = false;
    OnePole lowPass[2];  // left, right
    OnePole highPass[2]; // left, right
};
