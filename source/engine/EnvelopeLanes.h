/*
 * Runs several Envelope stage machines at once, one per SIMD lane. loadLane copies an Envelope's
 * state and coefficients into one lane, next steps every lane by one sample, and storeLane writes
 * back only level and stage. next never changes the coefficients, sustain or mask, so a changed
 * setTimes reaches the lanes only through a fresh loadLane. The stage is kept as a float so that
 * it can be compared and selected with the same lane operations as the levels.
 */
#pragma once

#include "Envelope.h"
#include <juce_core/juce_core.h>

// Envelopes side by side, one per lane of one voice group (Float4) or of two or four (Float8,
// Float16): Envelope::next's stage machine lane by lane, bit for bit. Where the lanes' stages differ,
// every stage's step is worked out and each lane keeps its own stage's.
template <typename Lanes>
struct EnvelopeLanes
{
    void loadLane (int lane, const Envelope& envelope) noexcept;
    void storeLane (int lane, Envelope& envelope) const noexcept;

    Lanes next() noexcept;

    // Inputs copied from each lane's Envelope; next only reads them.
    Lanes level {}, sustain {}, attackCoefficient {}, decayCoefficient {}, releaseCoefficient {}, sustainCoefficient {}, tailStep {};
    Lanes stage {};      // the stage number, as a float
    // All ones in a lane means true, so that & and andNot can combine it with comparison results.
    Lanes linearTail {}; // mask
};

template <typename Lanes>
forcedinline void EnvelopeLanes<Lanes>::loadLane (int lane, const Envelope& envelope) noexcept
{
    level.setLane (lane, envelope.level);
    sustain.setLane (lane, envelope.sustain);
    attackCoefficient.setLane (lane, envelope.attackCoefficient);
    decayCoefficient.setLane (lane, envelope.decayCoefficient);
    releaseCoefficient.setLane (lane, envelope.releaseCoefficient);
    sustainCoefficient.setLane (lane, envelope.sustainCoefficient);
    tailStep.setLane (lane, envelope.tailStep);
    stage.setLane (lane, static_cast<float> (envelope.stage));

    // The bool overload of setLane, which writes all ones or all zeros rather than 1.0f.
    linearTail.setLane (lane, envelope.linearTail);
}

template <typename Lanes>
forcedinline void EnvelopeLanes<Lanes>::storeLane (int lane, Envelope& envelope) const noexcept
{
    envelope.level = level.lane (lane);
    envelope.stage = static_cast<int> (stage.lane (lane));
}

template <typename Lanes>
forcedinline Lanes EnvelopeLanes<Lanes>::next() noexcept
{
    constexpr float attackTarget = 1.28f;
    constexpr float tailStartLevel = 0.0001f;
    const Lanes zero = 0.0f;
    const Lanes l = level;

    // Mostly all lanes sit in one stage; then only that stage's step and ways out run, which is what
    // the select chain below leaves in every lane of that stage.
    const float common = stage.lane (0);

    // laneBits gives one bit per lane, so every lane matches lane 0's stage only when all bits are
    // set: 15 for four lanes, 255 for eight.
    if (laneBits (stage == Lanes (common)) == (1 << Lanes::numLanes) - 1)
    {
        switch (static_cast<int> (common))
        {
            case Envelope::attackStage:
            {
                const Lanes stepped = l + (attackTarget - l) * attackCoefficient;
                const Lanes toDecay = stepped >= 1.0f;
                level = select (toDecay, 1.0f, stepped);
                stage = select (toDecay, static_cast<float> (Envelope::decayStage), stage);
                return level;
            }
            case Envelope::decayStage:
            {
                const Lanes stepped = l + (sustain - l) * decayCoefficient;
                // stepped == l catches a decay step that rounds to nothing short of the sustain
                // level, as Envelope::next does.
                const Lanes toSustain = (absolute (stepped - sustain) < 0.0001f) | (stepped == l);
                level = select (toSustain, sustain, stepped);
                stage = select (toSustain, static_cast<float> (Envelope::sustainStage), stage);
                return level;
            }
            case Envelope::sustainStage:
            {
                level = l + (sustain - l) * sustainCoefficient;
                const Lanes toTail = linearTail & (sustain <= zero) & (level < tailStartLevel);
                stage = select (toTail, static_cast<float> (Envelope::tailStage), stage);
                return level;
            }
            case Envelope::releaseStage:
            {
                const Lanes stepped = l - l * releaseCoefficient;
                const Lanes toTail = linearTail & (stepped < tailStartLevel);
                // andNot keeps the comparison only in lanes without a linear tail. toTail and
                // toIdle therefore never hold in the same lane.
                const Lanes toIdle = andNot (linearTail, stepped < 0.00001f);
                level = select (toIdle, zero, stepped);
                stage = select (toTail, static_cast<float> (Envelope::tailStage), select (toIdle, static_cast<float> (Envelope::idleStage), stage));
                return level;
            }
            case Envelope::tailStage:
            {
                const Lanes stepped = l - tailStep;
                const Lanes toIdle = stepped <= zero;
                level = select (toIdle, zero, stepped);
                stage = select (toIdle, static_cast<float> (Envelope::idleStage), stage);
                return level;
            }
            // Idle lanes: the level is held at zero and the stage is left unchanged.
            default:
                level = zero;
                return level;
        }
    }

    const Lanes inAttack = stage == static_cast<float> (Envelope::attackStage);
    const Lanes inDecay = stage == static_cast<float> (Envelope::decayStage);
    const Lanes inSustain = stage == static_cast<float> (Envelope::sustainStage);
    const Lanes inRelease = stage == static_cast<float> (Envelope::releaseStage);
    const Lanes inTail = stage == static_cast<float> (Envelope::tailStage);

    // Each lane takes the step of its own stage. Idle lanes, and any stage number not matched
    // above, fall through to zero.
    const Lanes stepped = select (inAttack, l + (attackTarget - l) * attackCoefficient,
                           select (inDecay, l + (sustain - l) * decayCoefficient,
                           select (inSustain, l + (sustain - l) * sustainCoefficient,
                           select (inRelease, l - l * releaseCoefficient,
                           select (inTail, l - tailStep, zero)))));

    // stepped holds the attack step only in attack lanes, so each exit is masked by its stage
    // before it is trusted.
    const Lanes toDecay = inAttack & (stepped >= 1.0f);
    const Lanes toSustain = inDecay & ((absolute (stepped - sustain) < 0.0001f) | (stepped == l));
    const Lanes toTail = (inSustain & linearTail & (sustain <= zero) & (stepped < tailStartLevel))
                          | (inRelease & linearTail & (stepped < tailStartLevel));
    const Lanes toIdle = (inRelease & andNot (linearTail, stepped < 0.00001f)) | (inTail & (stepped <= zero));

    // A lane entering the tail keeps its stepped level and changes only its stage, as in the
    // scalar release and sustain stages.
    level = select (toDecay, 1.0f, select (toSustain, sustain, select (toIdle, zero, stepped)));
    stage = select (toDecay, static_cast<float> (Envelope::decayStage),
            select (toSustain, static_cast<float> (Envelope::sustainStage),
            select (toTail, static_cast<float> (Envelope::tailStage),
            select (toIdle, static_cast<float> (Envelope::idleStage), stage))));
    return level;
}
