#pragma once

#include "effects/DelayLine.h"

// The clean stereo delay: one line per channel, a tone low-pass and a high-pass in the feedback,
// optional ping-pong cross-feedback. Small time changes glide; larger ones crossfade between the old
// and the new tap. The echoes are added to the undiminished dry signal.
struct DelayUnit
{
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Times in seconds, each clamped to 0.001..2 s; feedback 0..0.98; tone, high-pass and mix 0..1.
    void setParameters (float timeLeftSeconds, float timeRightSeconds, float feedback, float tone, float highPass,
                        bool newPingPong, float mix) noexcept;

    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    float targetDelay[2] {};
    float currentDelay[2] { -1.0f, -1.0f }; // samples; negative until the first setParameters
    float currentFeedback = 0.0f, targetFeedback = 0.0f;
    float currentMix = 0.0f, targetMix = 0.0f;
    bool primed = false;
    bool pingPong = false;
    float toneCoefficient = 0.0f, highPassCoefficient = 0.0f;
    float toneState[2] {}, highPassState[2] {};
    float fadeFromDelay[2] {}, fadeToDelay[2] {};
    float fadePosition = 1.0f; // 1 when no crossfade runs
    float fadeIncrement = static_cast<float> (1.0 / (0.03 * 48000.0));
};
