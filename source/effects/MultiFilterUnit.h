#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectParams.h"

// The Scan module's multi filter: a state-variable filter (low-pass, high-pass, band-pass, notch)
// or a feedback comb, crossfaded with the dry signal.
struct MultiFilterUnit
{
    // Modes by selector index; larger indices read as the comb.
    enum Mode : int
    {
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        comb
    };

    void prepare (double newSampleRate);
    void reset() noexcept;

    // A frequency, B resonance (also the comb's feedback), C comb frequency, selector the mode.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DelayLine combLines[2];
    float frequencyCoefficient = 0.0f; // g = tan (pi x cutoff / sample rate)
    float damping = 2.0f;              // k, 2 (Q 0.5) down to 0.05 (Q 20)
    float mix = 0.0f;
    float combDelay = 2.0f; // samples
    float combFeedback = 0.4f;
    int mode = lowPass;
    float integrator1[2] {};
    float integrator2[2] {};
};
