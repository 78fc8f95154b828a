// Compiled for AVX-512 F and DQ; reached only through instructionSets::avx512Available().
#include "Float16.h"
#include "LaneFilterKernel.h"

void laneFilterInstructionSets::avx512 (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive,
                                        float newtonTolerance) noexcept
{
    if (! laneFilterKernel::filterInWholeVectors<Float16> (groups, numGroups, numSamples, revision3, drive, newtonTolerance))
        avx (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
}
