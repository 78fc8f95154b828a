#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectParams.h"
#include "effects/OnePole.h"
#include <juce_core/juce_core.h>
#include <array>

// Beats of the division selector "1/16" to "1/1" for this unit: longest first, the reverse of the
// other synced effects. Stored presets rely on it.
inline constexpr std::array<double, 9> bbdDivisionBeatsTable { 4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25 };

// Bucket-brigade delay: a compander around a soft-clipping, slightly noisy record stage, with
// anti-alias and reconstruction low-passes that follow the clock a 1024-stage device would need for
// the delay, and a slow sine wobble of the delay time. The echoes are added to the dry signal.
struct BbdUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Knobs: time, feedback, clock, noise, modulation, input; S1 sync, S2 ping-pong, Sel division.
    void setParameters (const EffectParams& params) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    float targetDelay = 0.0f; // samples, both channels
    float currentDelay = 0.0f;
    float feedbackGain = 0.0f;
    float currentMix = 0.0f;
    float noiseLevel = 0.0f;
    float inputGain = 1.0f;
    float targetMix = 0.0f;
    bool primed = false;
    float lfoPhaseRadians = 0.0f;
    float lfoIncrement = 0.0f;
    float modulationDepth = 0.0f; // samples
    bool pingPong = false;
    std::array<OnePole, 2> inputFilter;
    std::array<OnePole, 2> outputFilter;
    std::array<OnePole, 2> highPass; // its low-pass is taken away from the output filter
    float compressorEnvelope[2] {};
    float expanderEnvelope[2] {};
    juce::Random random;

private:
    float reconstruct (int channel, float read) noexcept;
    void record (int channel, DelayLine& line, float fedBack, float dry) noexcept;
};
