#pragma once

#include "effects/EffectParams.h"
#include <array>

// Stages per channel for the selector items "2" to "12".
inline constexpr std::array<int, 5> phaserPoles { 2, 4, 6, 8, 12 };

// A chain of first-order allpasses per channel whose common corner sweeps exponentially around a
// centre frequency, with feedback around the chain. Knobs: rate A, feedback B, frequency C,
// amount D, spread E (the right channel's phase offset); the selector picks the stage count.
struct PhaserUnit
{
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    float allpassState[2][12] {}; // left, then right
    int poles = phaserPoles.front();
    float lfoPhase = 0.0f, lfoIncrement = 0.0f, centreHz = 0.0f, amount = 0.0f, spread = 0.0f, feedback = 0.0f,
          mix = 0.0f;
    float lastWet[2] {};
};
