#pragma once

#include <juce_core/juce_core.h>
#include <limits>

// juce::Random's generator and nextFloat, stepped inline on a copy of the seed: a voice draws its
// white noise from it once per oversampled sample, and the call would cost more than the draw.
struct RandomStream
{
    float nextFloat() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * multiplier + increment) & mask);
        // juce::Random divides by 2^32; scaling by 2^-32 is exact, so the product is the same.
        const auto result = static_cast<float> (static_cast<juce::uint32> ((int) (seed >> 16))) * 0x1p-32f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    // Many steps of the generator as one: seed × multiplier + increment, modulo 2^48, which is what
    // the steps leave whatever the seed.
    struct Jump
    {
        juce::int64 apply (juce::int64 from) const noexcept
        {
            return (juce::int64) ((((juce::uint64) from) * jumpMultiplier + jumpIncrement) & mask);
        }

        juce::uint64 jumpMultiplier = 1, jumpIncrement = 0;
    };

    // The jump over a number of draws, by squaring: a few dozen multiplications whatever the number.
    static Jump jumpOver (int draws) noexcept
    {
        Jump jump, step { multiplier, increment };

        for (auto remaining = (unsigned int) std::max (draws, 0); remaining != 0; remaining >>= 1)
        {
            if ((remaining & 1) != 0)
                jump = { (jump.jumpMultiplier * step.jumpMultiplier) & mask, (jump.jumpIncrement * step.jumpMultiplier + step.jumpIncrement) & mask };

            step = { (step.jumpMultiplier * step.jumpMultiplier) & mask, (step.jumpIncrement * step.jumpMultiplier + step.jumpIncrement) & mask };
        }

        return jump;
    }

    void skip (int draws) noexcept { seed = jumpOver (draws).apply (seed); }

    juce::int64 seed = 0;

private:
    static constexpr juce::uint64 multiplier = 0x5deece66dULL, increment = 11, mask = 0xffffffffffffULL;
};
