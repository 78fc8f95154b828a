#pragma once

// Exponential attack, decay, sustain and release; optionally ending in a short linear tail so an
// amplifier envelope reaches exactly 0 without a step.
struct Envelope
{
    static constexpr int idleStage = 0;
    static constexpr int attackStage = 1;
    static constexpr int decayStage = 2;
    static constexpr int sustainStage = 3;
    static constexpr int releaseStage = 4;
    static constexpr int tailStage = 5;

    // One sample of the stage machine; returns the new level.
    float next() noexcept;

    void setTimes (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept;

    float sampleRate = 48000.0f;
    float tailStep = 0.0001f / (48000.0f * 0.01f); // falls from 0.0001 to 0 in 10 ms
    float level = 0.0f;
    float sustain = 1.0f;
    float attackCoefficient = 0.1f;
    float decayCoefficient = 0.1f;
    float releaseCoefficient = 0.1f;
    float sustainCoefficient = 0.05f;
    int stage = idleStage;
    bool linearTail = false;
};
