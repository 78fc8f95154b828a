#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectParams.h"
#include "effects/OnePole.h"

// A stereo delay with a pitch shifter in its loop, so every repeat is shifted by the interval once
// more. Each channel reads its line through two taps that sweep through a 50 ms window and are
// crossfaded linearly. The filtered echoes are added to the undiminished dry signal.
struct PitchDelayUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Knobs: time A, feedback B, pitch C (-12 to +12 semitones), spray D, high-pass E, low-pass F;
    // S1 syncs the time to sel.
    void setParameters (const EffectParams& params) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    float delaySamples[2] {};
    float feedbackGain = 0.0f;
    float currentMix = 0.0f, targetMix = 0.0f;
    bool primed = false;
    float pitchRatio = 1.0f;
    float sweepPhase[2] {}; // tap offset in samples, 0 to windowLength
    float windowLength = 0.05f * 48000.0f;
    OnePole lowPass[2], highPass[2];
};
