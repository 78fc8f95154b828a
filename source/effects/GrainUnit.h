#pragma once

#include "effects/EffectParams.h"
#include <juce_core/juce_core.h>
#include <array>
#include <vector>

// One grain of the pool: a Hann-windowed stretch of the recorded past, played at its own speed.
struct Grain
{
    // How far behind the write point the grain reads after playing the given number of samples.
    // A forward grain's read point moves at rate samples per sample; a reverse grain's moves back
    // at rate and ends where a forward grain would start.
    float readDistanceAt (float played) const noexcept
    {
        return startDistance + played - (reverse ? rate * (length - played) : rate * played);
    }

    bool active = false;
    float startDistance = 0.0f;
    float rate = 1.0f;
    float position = 0.0f;
    float length = 0.0f;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    bool reverse = false;
};

// Granular delay: both channels are recorded into rings of at least two seconds, with the grains
// fed back if asked, and a fixed-rate clock starts grains from a pool of 24. Sub-mode 0 "classic"
// has short grains and a continuous pitch, 1 "crystal" longer grains and whole-number ratios. The
// grain sum crossfades with the dry signal by the mix.
struct GrainUnit
{
    static constexpr int grainCount = 24;

    void prepare (double newSampleRate);
    void reset() noexcept;

    // Knobs: size A, texture B, pitch C, spread D, feedback E, jitter F; S1 reverse, S2 freeze;
    // sel 1 crystal.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // Starts a grain in the first free slot; a full pool skips it.
    void spawnGrain() noexcept;

    double sampleRate = 48000.0;
    std::vector<float> bufferLeft, bufferRight;
    int bufferSize = 0;
    int bufferMask = 0;
    int writeIndex = 0;
    std::array<Grain, grainCount> grains {};
    float spawnCounter = 0.0f;
    float spawnInterval = 64.0f;
    float grainLength = 32.0f;
    float pitchRatio = 1.0f;
    float spread = 0.0f;
    float feedback = 0.0f;
    float jitter = 0.0f;
    float currentMix = 0.0f;
    float normalisation = 1.0f;
    float feedbackGain = 0.0f;
    float feedbackFilterCoefficient = 0.0f;
    float feedbackFilterState[2] {};
    float targetMix = 0.0f;
    bool primed = false;
    bool reverse = false;
    bool freeze = false;
    bool crystal = false;
    float lastWet[2] {};
    juce::Random random;

private:
    float readRing (const std::vector<float>& ring, float distance) const noexcept;

    // Resets come with every program change, and clearing seconds of untouched rings would be wasted
    // work on the audio thread.
    bool ringsHoldSignal = false;
};
