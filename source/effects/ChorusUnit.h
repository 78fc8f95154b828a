#pragma once

#include "effects/DelayLine.h"

// Two effects of one unit. The chorus: one to three modulated delay voices per channel with feedback,
// sine or triangle modulation and an optional quarter-cycle offset for the right channel. The jun-6:
// a mono sum read by two triangle-modulated taps, one per channel, a set phase apart. Both keep part
// of the dry signal: (1 - mix / 2) dry plus mix wet.
struct ChorusUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    void setParameters (float rateHz, float newDepthMs, float newDelayMs, float newFeedback, int newVoices,
                        bool newTriangle, bool newStereo, float newMix) noexcept;
    void setJun6Parameters (float rateHz, float newDepthMs, float phaseDegrees, float newMix) noexcept;

    // Runs the effect that mode selects.
    void process (float* left, float* right, int numSamples) noexcept;
    void processChorus (float* left, float* right, int numSamples) noexcept;
    void processJun6 (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    int mode = 0; // 0 chorus, 1 jun-6
    DelayLine lineLeft, lineRight; // the jun-6 uses lineLeft only
    float lfoPhase = 0.0f; // cycles, shared by both effects
    float lfoIncrement = 0.0f;
    float depthMs = 0.0f;
    float delayMs = 0.6f;
    float feedback = 0.0f;
    float mix = 0.0f;
    int voices = 1;
    bool triangle = false;
    bool stereo = false;
    float wetState[2] {}; // smoothed wet per channel, also what feeds back
    float jun6Depth = 0.0f; // ms
    float jun6PhaseOffset = 0.0f; // cycles
    float jun6Mix = 0.0f;
    float jun6WetState[2] {};

private:
    void advanceLfo() noexcept;
};
