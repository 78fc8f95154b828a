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
        const auto result = static_cast<float> (static_cast<juce::uint32> ((int) (seed >> 16)))
                            / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    juce::int64 seed = 0;
};
