#include "Envelope.h"
#include "ApproachCoefficient.h"
#include <algorithm>
#include <cmath>

namespace
{
    // The attack aims above full level so that it arrives at 1 in finite time.
    constexpr float attackTarget = 1.28f;
    // Full level after ln (1 / (1 - 1 / 1.28)) / 24.228573 = 0.0627 of the attack time given.
    constexpr double attackTimeConstants = 24.228573;
    // A decay or release time is where the remaining distance is down by 46 dB.
    constexpr double decayTimeConstants = 5.3;
    constexpr float sustainFollowSeconds = 0.01f;
    constexpr float tailStartLevel = 0.0001f;

    float coefficientFor (double timeConstants, float sampleRate, float seconds) noexcept
    {
        return approachCoefficient (timeConstants / std::max (sampleRate * seconds, 1.0f));
    }
}

float Envelope::next() noexcept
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

void Envelope::setTimes (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept
{
    sustain = std::clamp (sustainLevel, 0.0f, 1.0f);
    attackCoefficient = coefficientFor (attackTimeConstants, sampleRate, attackSeconds);
    decayCoefficient = coefficientFor (decayTimeConstants, sampleRate, decaySeconds);
    releaseCoefficient = coefficientFor (decayTimeConstants, sampleRate, releaseSeconds);
    sustainCoefficient = coefficientFor (decayTimeConstants, sampleRate, sustainFollowSeconds);
}
