#pragma once

#include "effects/Biquad.h"
#include "effects/EffectParams.h"
#include <array>

// The Scan module's equaliser: low shelf, peak and high shelf in series, crossfaded with the dry
// signal. The knobs glide block by block and the sections are designed again only when they move.
struct ParamEqUnit
{
    enum Band : int
    {
        lowShelf = 0,
        peak,
        highShelf
    };

    void prepare (double newSampleRate) noexcept;

    // Clears the filter memory only: the knob values keep gliding from where they were.
    void reset() noexcept;

    // A low freq, B low gain, C mid freq, D mid gain, E high freq, F high gain.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // One block's glide of the six knob values, and a new design when they moved.
    void updateCoefficients (int numSamples) noexcept;

    double sampleRate = 48000.0;
    Biquad sections[3][2]; // by band, then channel
    float mix = 0.0f;
    std::array<float, 6> targets {};
    std::array<float, 6> currents {};
    bool primed = false;
    bool coefficientsValid = false;
};
