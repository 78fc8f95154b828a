#pragma once

#include "effects/Biquad.h"
#include "effects/EffectParams.h"

// The Drive module's three-band compressor: one threshold and ratio for all bands, a soft-clipped
// sum, crossfaded with the dry signal.
struct MultibandUnit
{
    enum Filter : int
    {
        lowCrossoverLowPass = 0,
        lowCrossoverHighPass,
        highCrossoverLowPass,
        highCrossoverHighPass
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    // A low / mid crossover, B mid / high crossover, C threshold, D ratio, E output, F input.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    Biquad sections[4][2][2]; // by filter, channel and stage
    float thresholdDb = -18.0f;
    float ratio = 3.0f;
    float bandEnvelopes[3] {}; // low, mid, high
    float inputGain = 1.0f;
    float outputGain = 1.0f; // already divided by the input gain
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 1.0f;
    float mix = 1.0f;
};
