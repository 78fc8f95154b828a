// Compiled for AVX; reached only through instructionSets::avxAvailable().
#include "Float8.h"
#include "LaneFilterKernel.h"

// Filters the groups two to a 256-bit vector, each Float8 carrying two groups of four lanes.
void laneFilterInstructionSets::avx (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive,
                                     float newtonTolerance) noexcept
{
    // A count that leaves a vector half empty, such as one group, goes to SSE.
    if (! laneFilterKernel::filterInWholeVectors<Float8> (groups, numGroups, numSamples, revision3, drive, newtonTolerance))
        sse (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
}
