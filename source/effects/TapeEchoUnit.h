#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectParams.h"
#include "effects/OnePole.h"

// A stereo tape echo: the read point is slew-limited, so time changes bend the pitch; wow and
// flutter modulate the delay, and the record path saturates through a normalised tanh and a fixed
// 6.5 kHz low-pass and 110 Hz high-pass. The echoes are added to the undiminished dry signal.
struct TapeEchoUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Knobs: time A, intensity B, wow C, saturation D, spread E, input F; S1 syncs the time to sel.
    void setParameters (const EffectParams& params) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    float targetDelay[2] {}, currentDelay[2] {}; // samples
    float feedbackGain = 0.0f;
    float currentMix = 0.0f;
    float saturationDrive = 1.0f;
    float inputGain = 1.0f;
    float targetMix = 0.0f;
    bool primed = false;
    float wowPhase = 0.0f, wowIncrement = 0.6f / 48000.0f; // cycles
    float flutterPhase = 0.0f, flutterIncrement = 7.3f / 48000.0f;
    float wowDepth = 0.0f, targetWowDepth = 0.0f;
    OnePole lowPass[2], highPass[2];
};
