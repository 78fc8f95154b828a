#pragma once

#include "EffectUnitFixture.h"
#include <algorithm>

namespace unit_run
{
using effect_fixture::Stereo;

// Runs an effect unit by itself over both channels, in place and in blocks, as its slot runs it.
template <typename Unit>
Stereo runUnit (Unit& unit, Stereo signal, int blockSize = 256)
{
    const auto length = static_cast<int> (signal.left.size());
    for (int start = 0; start < length; start += blockSize)
        unit.process (signal.left.data() + start, signal.right.data() + start, std::min (blockSize, length - start));
    return signal;
}
} // namespace unit_run
