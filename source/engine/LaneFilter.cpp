/*
 * Clears lane memory and routes lane filter calls to an instruction set. A single group always
 * takes the SSE kernel, while two, four or eight groups go to the widest set the processor
 * reports. The AVX-512 entry falls back to AVX, and AVX falls back to SSE, when the group count
 * does not fill their vectors.
 */
#include "LaneFilter.h"
#include "Float4.h"
#include "InstructionSets.h"
#include "LaneFilterKernel.h"

// Zeroes one lane's stage memory and last output, so that voice restarts from silence while the
// other three lanes keep theirs.
void LaneFilterState::clearLane (int lane) noexcept
{
    for (int stage = 0; stage < 4; ++stage)
    {
        state[stage][lane] = 0.0f;
        output[stage][lane] = 0.0f;
    }

    lastOutput[lane] = 0.0f;
}

namespace laneFilterInstructionSets
{
void sse (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    // One group per vector fills every count there is.
    laneFilterKernel::filterInWholeVectors<Float4> (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
}
} // namespace laneFilterInstructionSets

namespace
{
    void filterWidest (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
    {
        // AVX-512 is tried first; instructionSets::limitTo can narrow this choice down to SSE.
        if (instructionSets::avx512Available())
            laneFilterInstructionSets::avx512 (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
        else if (instructionSets::avxAvailable())
            laneFilterInstructionSets::avx (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
        else
            laneFilterInstructionSets::sse (groups, numGroups, numSamples, revision3, drive, newtonTolerance);
    }
}

void filterLanes1 (const LaneFilterGroup& group, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    // A single group never fills a wider vector, so it goes straight to SSE.
    laneFilterInstructionSets::sse (&group, 1, numSamples, revision3, drive, newtonTolerance);
}

void filterLanes2 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterWidest (groups, 2, numSamples, revision3, drive, newtonTolerance);
}

void filterLanes4 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterWidest (groups, 4, numSamples, revision3, drive, newtonTolerance);
}

void filterLanes8 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterWidest (groups, 8, numSamples, revision3, drive, newtonTolerance);
}
