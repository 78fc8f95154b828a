#include "DriftChannel.h"
#include <algorithm>
#include <cmath>

namespace
{
    float randomTarget (juce::Random& random) noexcept
    {
        return 2.0f * random.nextFloat() - 1.0f;
    }
}

void DriftChannel::restart (juce::Random& random) noexcept
{
    value = 0.0f;
    target = randomTarget (random);
    rate = random.nextFloat() * 0.55f + 0.08f;
}

void DriftChannel::walk (float blockSeconds, juce::Random& random) noexcept
{
    // Clamped so that a long block lands on the target instead of overshooting it.
    const float step = std::min (blockSeconds * rate * 6.0f, 1.0f);
    value += step * (target - value);

    if (std::abs (target - value) < 0.02f)
        target = randomTarget (random);
}
