#pragma once

#include "Envelope.h"
#include "Float4.h"
#include <juce_core/juce_core.h>

// Four envelopes side by side, one per lane of a voice group: Envelope::next's stage machine lane by
// lane, bit for bit. Every stage's step is worked out and each lane keeps its own stage's.
struct EnvelopeLanes
{
    void loadLane (int lane, const Envelope& envelope) noexcept;
    void storeLane (int lane, Envelope& envelope) const noexcept;

    Float4 next() noexcept;

    Float4 level {}, sustain {}, attackCoefficient {}, decayCoefficient {}, releaseCoefficient {}, sustainCoefficient {}, tailStep {};
    Float4 stage {};      // the stage number, as a float
    Float4 linearTail {}; // mask
};

forcedinline void EnvelopeLanes::loadLane (int lane, const Envelope& envelope) noexcept
{
    level.setLane (lane, envelope.level);
    sustain.setLane (lane, envelope.sustain);
    attackCoefficient.setLane (lane, envelope.attackCoefficient);
    decayCoefficient.setLane (lane, envelope.decayCoefficient);
    releaseCoefficient.setLane (lane, envelope.releaseCoefficient);
    sustainCoefficient.setLane (lane, envelope.sustainCoefficient);
    tailStep.setLane (lane, envelope.tailStep);
    stage.setLane (lane, static_cast<float> (envelope.stage));

    linearTail.setLane (lane, envelope.linearTail);
}

forcedinline void EnvelopeLanes::storeLane (int lane, Envelope& envelope) const noexcept
{
    envelope.level = level.lane (lane);
    envelope.stage = static_cast<int> (stage.lane (lane));
}

forcedinline Float4 EnvelopeLanes::next() noexcept
{
    constexpr float attackTarget = 1.28f;
    constexpr float tailStartLevel = 0.0001f;
    const Float4 zero = 0.0f;
    const Float4 l = level;

    // Mostly all four lanes hold, or rest idle, in one stage; then only that stage's step runs.
    if (laneBits (stage == Float4 (_mm_shuffle_ps (stage.value, stage.value, 0))) == 15)
    {
        const float common = stage.lane (0);

        if (common == static_cast<float> (Envelope::sustainStage))
        {
            level = l + (sustain - l) * sustainCoefficient;
            const Float4 toTail = linearTail & (sustain <= zero) & (level < tailStartLevel);
            stage = select (toTail, static_cast<float> (Envelope::tailStage), stage);
            return level;
        }

        if (common == static_cast<float> (Envelope::idleStage))
        {
            level = zero;
            return level;
        }
    }

    const Float4 inAttack = stage == static_cast<float> (Envelope::attackStage);
    const Float4 inDecay = stage == static_cast<float> (Envelope::decayStage);
    const Float4 inSustain = stage == static_cast<float> (Envelope::sustainStage);
    const Float4 inRelease = stage == static_cast<float> (Envelope::releaseStage);
    const Float4 inTail = stage == static_cast<float> (Envelope::tailStage);

    const Float4 stepped = select (inAttack, l + (attackTarget - l) * attackCoefficient,
                           select (inDecay, l + (sustain - l) * decayCoefficient,
                           select (inSustain, l + (sustain - l) * sustainCoefficient,
                           select (inRelease, l - l * releaseCoefficient,
                           select (inTail, l - tailStep, zero)))));

    const Float4 toDecay = inAttack & (stepped >= 1.0f);
    const Float4 toSustain = inDecay & ((absolute (stepped - sustain) < 0.0001f) | (stepped == l));
    const Float4 toTail = (inSustain & linearTail & (sustain <= zero) & (stepped < tailStartLevel))
                          | (inRelease & linearTail & (stepped < tailStartLevel));
    const Float4 toIdle = (inRelease & andNot (linearTail, stepped < 0.00001f)) | (inTail & (stepped <= zero));

    level = select (toDecay, 1.0f, select (toSustain, sustain, select (toIdle, zero, stepped)));
    stage = select (toDecay, static_cast<float> (Envelope::decayStage),
            select (toSustain, static_cast<float> (Envelope::sustainStage),
            select (toTail, static_cast<float> (Envelope::tailStage),
            select (toIdle, static_cast<float> (Envelope::idleStage), stage))));
    return level;
}
