#pragma once

#include "effects/DelayLine.h"
#include <array>

enum class ReverbVariant
{
    room,
    plate,
    hall,
    spring
};

// The Space module's reverb: a pre-delay, four allpass diffusers in series and an eight-line
// feedback delay network with modulated reads, per-line damping and a Hadamard feedback matrix.
// The variants differ in loop gain, damping and pre-delay; the spring adds a wobbling allpass per
// output. The wet signal is added to the undiminished dry signal.
struct ReverbUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Size, damping and mix 0..1; the pre-delay is clamped to 0..0.24 s. The variant is set before.
    void setParameters (float size, float damping, float preDelaySeconds, float mix) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    std::array<DelayLine, 8> lines;
    std::array<DelayLine, 4> diffusers;
    DelayLine preDelayLine;
    std::array<float, 8> lineLength {};     // samples
    std::array<float, 4> diffuserLength {}; // samples
    std::array<float, 8> lineDamping {};
    std::array<float, 8> lfoPhase {};     // cycles
    std::array<float, 8> lfoIncrement {}; // cycles per sample
    float feedbackGain = 0.0f;            // before the 1/sqrt(8) that makes the matrix orthonormal
    float dampingCoefficient = 0.0f;
    float currentMix = 0.0f;
    float preDelaySamples = 0.0f;
    float targetMix = 0.0f;
    bool primed = false;
    float reverbSize = -1.0f; // negative until the first setParameters
    ReverbVariant variant = ReverbVariant::room;
    float springPhase = 0.0f;
    std::array<float, 2> springState {};
};
