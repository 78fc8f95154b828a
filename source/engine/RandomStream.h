#pragma once

#include <juce_core/juce_core.h>
#include <limits>

// juce::Random's generator and nextFloat, stepped inline on a copy of the seed: a voice draws its
// white noise from it once per oversampled sample, and the call would cost more than the draw.
struct RandomStream
{
    float nextFloat() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        // juce::Random divides by 2^32; scaling by 2^-32 is exact, so the product is the same.
        const auto result = static_cast<float> (static_cast<juce::uint32> ((int) (seed >> 16))) * 0x1p-32f;
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    juce::int64 seed = 0;
};
