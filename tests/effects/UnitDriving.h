#pragma once

#include "effects/EffectParams.h"
#include <algorithm>
#include <vector>

// Driving one effect unit directly, without a slot: the record as the slot would hand it over, the
// same signal on both channels.
namespace unit_driving
{
template <typename Unit>
Unit preparedUnit (const EffectParams& params, double sampleRate = 48000.0)
{
    Unit unit;
    unit.prepare (sampleRate);
    unit.setParameters (params);
    return unit;
}

// Runs the samples through both channels in blocks and returns the left channel.
template <typename Unit>
std::vector<float> processBothChannels (Unit& unit, std::vector<float> samples, int blockSize = 256)
{
    auto right = samples;
    const auto length = static_cast<int> (samples.size());
    for (int start = 0; start < length; start += blockSize)
        unit.process (samples.data() + start, right.data() + start, std::min (blockSize, length - start));
    return samples;
}

// A block runner for measuredGainDb: both channels get the block, the left one is kept.
template <typename Unit>
auto leftChannelThrough (Unit& unit)
{
    return [&unit] (float* samples, int count)
    {
        std::vector<float> right (samples, samples + count);
        unit.process (samples, right.data(), count);
    };
}
} // namespace unit_driving
