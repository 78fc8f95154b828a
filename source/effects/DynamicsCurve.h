#pragma once

#include <algorithm>
#include <cmath>

// The peak detector and the static gain curve shared by the compressor and the multiband
// compressor: a hard knee in the dB domain.

// One step of the peak follower: the attack coefficient while the peak rises above the envelope,
// the release coefficient while it falls below.
inline void followPeak (float& envelope, float peak, float attackCoefficient, float releaseCoefficient) noexcept
{
    envelope += (peak - envelope) * (peak > envelope ? attackCoefficient : releaseCoefficient);
}

// Linear gain for a detector level; the floor keeps the logarithm finite on silence.
inline float compressionGain (float envelope, float thresholdDb, float ratio) noexcept
{
    const float levelDb = std::max (20.0f * std::log10 (std::max (envelope, 0.000001f)), -100.0f);
    const float reductionDb = levelDb > thresholdDb ? (1.0f - 1.0f / ratio) * (levelDb - thresholdDb) : 0.0f;
    return std::pow (10.0f, -reductionDb / 20.0f);
}
