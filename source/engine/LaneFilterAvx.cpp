// Compiled for AVX; reached only through laneFilterInstructionSets::avxAvailable().
#include "Float8.h"
#include "LaneFilterKernel.h"

void laneFilterInstructionSets::avx (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive,
                                     float newtonTolerance) noexcept
{
    using laneFilterKernel::filter;

    switch (numGroups)
    {
        case 8:  filter<Float8, 4> (groups, numSamples, revision3, drive, newtonTolerance); break;
        case 4:  filter<Float8, 2> (groups, numSamples, revision3, drive, newtonTolerance); break;
        case 2:  filter<Float8, 1> (groups, numSamples, revision3, drive, newtonTolerance); break;
        default: sse (groups, numGroups, numSamples, revision3, drive, newtonTolerance); break;
    }
}
