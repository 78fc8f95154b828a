#pragma once

#include <cmath>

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

    // One sample of the stage machine; returns the new level. Inline: it runs twice per voice and
    // oversampled sample.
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

private:
    // The attack aims above full level so that it arrives at 1 in finite time.
    static constexpr float attackTarget = 1.28f;
    static constexpr float tailStartLevel = 0.0001f;
};

inline float Envelope::next() noexcept
{
    switch (stage)
    {
        case attackStage:
            level += (attackTarget - level) * attackCoefficient;

            if (level >= 1.0f)
            {
                level = 1.0f;
                stage = decayStage;
            }
            break;

        case decayStage:
        {
            const float previous = level;
            level += (sustain - level) * decayCoefficient;

            // With a long decay the step rounds to nothing short of the sustain level.
            if (std::abs (level - sustain) < 0.0001f || level == previous)
            {
                level = sustain;
                stage = sustainStage;
            }
            break;
        }

        case sustainStage:
            level += (sustain - level) * sustainCoefficient;

            if (linearTail && sustain <= 0.0f && level < tailStartLevel)
                stage = tailStage;
            break;

        case releaseStage:
            level -= level * releaseCoefficient;

            if (! linearTail)
            {
                if (level < 0.00001f)
                {
                    level = 0.0f;
                    stage = idleStage;
                }
            }
            else if (level < tailStartLevel)
            {
                stage = tailStage;
            }
            break;

        case tailStage:
            level -= tailStep;

            if (level <= 0.0f)
            {
                level = 0.0f;
                stage = idleStage;
            }
            break;

        default:
            level = 0.0f;
            break;
    }

    return level;
}

