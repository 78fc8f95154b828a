#pragma once

#include "effects/Biquad.h"
#include "effects/EffectParams.h"
#include "effects/OnePole.h"

// The Drive module's waveshapers: an optional resonant high-pass before or after the shaper, a tone
// low-pass and a DC blocker, crossfaded with the dry signal.
struct DistortionUnit
{
    enum Shape : int
    {
        tube = 0,
        tape,
        opAmp,
        fold,
        overdrive,
        fuzz
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // A drive, B tone, C output, D high-pass cutoff, E resonance; S1 high-pass on, S2 after the
    // shaper; the selector is the shape.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // The transfer curve of one shape; only the tape shape keeps state, its smoother.
    static float shapeSample (int shape, float y, float& tapeState) noexcept;

    // Silence in leaves the shaper's output at its value for 0, the tube's bias: the filters after it
    // start where that constant leaves them, or a reset would start a DC step into the blocker.
    void settleAtRest() noexcept;

    double sampleRate = 48000.0;
    float driveGain = 1.0f;
    float outputGain = 1.0f;
    float mix = 0.0f;
    float tapeState[2] {};
    int shape = tube;
    bool filterOn = false;
    bool postFilter = false;
    bool settled = false; // false from a reset until the first block that processes
    Biquad highPass[2];
    OnePole toneFilters[2];
    float dcLastIn[2] {}, dcLastOut[2] {};
};
