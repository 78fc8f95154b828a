#include "Envelope.h"
#include "ApproachCoefficient.h"
#include <algorithm>
#include <cmath>

namespace
{
    // Full level after ln (1 / (1 - 1 / 1.28)) / 24.228573 = 0.0627 of the attack time given.
    constexpr double attackTimeConstants = 24.228573;
    // A decay or release time is where the remaining distance is down by 46 dB.
    constexpr double decayTimeConstants = 5.3;
    constexpr float sustainFollowSeconds = 0.01f;

    float coefficientFor (double timeConstants, float sampleRate, float seconds) noexcept
    {
        return approachCoefficient (timeConstants / std::max (sampleRate * seconds, 1.0f));
    }
}

void Envelope::setTimes (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept
{
    sustain = std::clamp (sustainLevel, 0.0f, 1.0f);
    attackCoefficient = coefficientFor (attackTimeConstants, sampleRate, attackSeconds);
    decayCoefficient = coefficientFor (decayTimeConstants, sampleRate, decaySeconds);
    releaseCoefficient = coefficientFor (decayTimeConstants, sampleRate, releaseSeconds);
    sustainCoefficient = coefficientFor (decayTimeConstants, sampleRate, sustainFollowSeconds);
}
