#pragma once

#include <algorithm>
#include <cmath>

// Hann window over x from 0 to 1: 0 at both ends, 1 in the middle; x outside is clamped.
inline float hannWindow (float x) noexcept
{
    constexpr float twoPi = 6.2831853f;
    return 0.5f - 0.5f * std::cos (twoPi * std::clamp (x, 0.0f, 1.0f));
}
