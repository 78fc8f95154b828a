#pragma once

#include "LadderStage.h"
#include "LaneFilter.h"
#include <cstddef>

// The lane filter's sample loop, written once for any four-lane-group vector type: Float4 carries
// one group, a wider type several side by side. Each instruction set's file instantiates it with
// its own type, so the loop compiles to that set alone. The operations on one lane are the same
// whatever the width, so every width gives the same bits.

namespace laneFilterKernel
{
struct Constants
{
    float drive;
    float inverseDrive;
    float newtonTolerance;
};

// The streams of the groups one vector carries.
template <typename Vec>
struct Rows
{
    static constexpr size_t count = Vec::groupsPerVector;

    void point (const LaneFilterGroup* groups) noexcept
    {
        for (size_t n = 0; n < count; ++n)
        {
            const auto& group = groups[n];
            filterInput[n] = group.filterInput;
            g[n] = group.g;
            k[n] = group.k;
            inputGain[n] = group.inputGain;
            outputGain[n] = group.outputGain;
            output[n] = group.output;
            active[n] = group.active;
        }
    }

    const float* filterInput[count];
    const float* g[count];
    const float* k[count];
    const float* inputGain[count];
    const float* outputGain[count];
    float* output[count];
    const bool* active[count];
};

// The stored memory of the groups one vector carries, held for the length of a call.
template <typename Vec>
struct Held
{
    static constexpr int numRows = 9; // each stage's state and output, then the last output

    // From the groups' memory, or back to it.
    template <bool toMemory>
    void transfer (const LaneFilterGroup* groups) noexcept
    {
        for (int r = 0; r < numRows; ++r)
        {
            float* rows[Vec::groupsPerVector];

            for (size_t n = 0; n < Vec::groupsPerVector; ++n)
                rows[n] = memoryRow (*groups[n].state, r);

            if constexpr (toMemory)
                row (r).store (rows, 0);
            else
                row (r) = Vec::load (rows, 0);
        }
    }

    static float* memoryRow (LaneFilterState& memory, int r) noexcept
    {
        return r < 4 ? memory.state[r] : (r < 8 ? memory.output[r - 4] : memory.lastOutput);
    }

    Vec& row (int r) noexcept { return r < 4 ? state[r] : (r < 8 ? output[r - 4] : lastOutput); }

    Vec state[4];
    Vec output[4];
    Vec lastOutput;
};

// One vector's working values during a sample: pass 2's stage results, and those of the stage
// being solved.
template <typename Vec>
struct Work
{
    Vec state[4];
    Vec output[4];
    Vec x;
    Vec g;
    Vec careful;
};

template <typename Vec, bool revision3>
Vec stageCorrection (const Work<Vec>& work, Vec state, Vec v, Vec saturatedInput, const Constants& constants) noexcept
{
    if constexpr (revision3)
        return stageCorrectionRevision3 (v, state, work.x, work.g, constants.drive, constants.inverseDrive);
    else
        return stageCorrectionRevision12 (v, state, saturatedInput, work.g, constants.drive, constants.inverseDrive);
}

// One stage of one pass for every vector in flight. Both passes start from the stored state;
// pass 1 only estimates the fed-back output, so only pass 2 keeps the stage's results. A vector
// takes the second Newton step once any of its lanes needs it, and keeps it only in the lanes that
// need it; the vectors are independent, so their steps overlap in the processor.
template <typename Vec, size_t numVectors, bool revision3, bool keepResults>
inline void solveStage (Work<Vec> (&work)[numVectors], const Held<Vec> (&held)[numVectors], int stage,
                        const Constants& constants) noexcept
{
    for (size_t n = 0; n < numVectors; ++n)
    {
        auto& w = work[n];
        const Vec state = held[n].state[stage];
        const Vec start = held[n].output[stage];
        Vec saturatedInput {};

        if constexpr (! revision3)
            saturatedInput = saturate (w.x * constants.inverseDrive);

        const Vec d = stageCorrection<Vec, revision3> (w, state, start, saturatedInput, constants);
        Vec v = start - d;
        const Vec needsSecondStep = w.careful & (absolute (d) >= Vec (constants.newtonTolerance));

        if (needsSecondStep.anyLane())
            v = select (needsSecondStep, v - stageCorrection<Vec, revision3> (w, state, v, saturatedInput, constants), v);

        if constexpr (keepResults)
        {
            w.state[stage] = 2.0f * v - state;
            w.output[stage] = v;
        }

        w.x = v;
    }
}

template <typename Vec, size_t numVectors, bool revision3, bool keepResults>
inline void solvePass (Work<Vec> (&work)[numVectors], const Held<Vec> (&held)[numVectors], const Constants& constants) noexcept
{
    for (int stage = 0; stage < 4; ++stage)
        solveStage<Vec, numVectors, revision3, keepResults> (work, held, stage, constants);
}

// Filters numVectors × Vec::groupsPerVector groups. With every lane active, the state is taken
// over without picking lanes.
template <typename Vec, size_t numVectors, bool revision3, bool allActive>
void run (const LaneFilterGroup* groups, int numSamples, const Constants& constants) noexcept
{
    constexpr size_t perVector = Vec::groupsPerVector;
    Held<Vec> held[numVectors];
    Rows<Vec> rows[numVectors];
    Vec active[numVectors];

    for (size_t n = 0; n < numVectors; ++n)
    {
        held[n].template transfer<false> (groups + n * perVector);
        rows[n].point (groups + n * perVector);
        active[n] = Vec::mask (rows[n].active);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const int at = 4 * i;
        Work<Vec> work[numVectors];
        Vec u[numVectors], k[numVectors];

        for (size_t n = 0; n < numVectors; ++n)
        {
            const auto& r = rows[n];
            k[n] = Vec::load (r.k, at);
            work[n].g = Vec::load (r.g, at);
            u[n] = Vec::load (r.filterInput, at) * Vec::load (r.inputGain, at);
            work[n].careful = (k[n] > Vec (2.2f)) | (work[n].g > Vec (0.3f)) | (absolute (held[n].lastOutput) > Vec (0.9f))
                              | (absolute (u[n]) > Vec (1.2f));
            work[n].x = u[n] - saturate (held[n].lastOutput * 0.29411763f) * 3.4f * k[n];
        }

        solvePass<Vec, numVectors, revision3, false> (work, held, constants);

        for (size_t n = 0; n < numVectors; ++n)
            work[n].x = u[n] - saturate (work[n].x * 0.29411763f) * 3.4f * k[n];

        solvePass<Vec, numVectors, revision3, true> (work, held, constants);

        for (size_t n = 0; n < numVectors; ++n)
        {
            auto& kept = held[n];
            const Vec y = work[n].x;

            for (int stage = 0; stage < 4; ++stage)
            {
                kept.state[stage] = allActive ? work[n].state[stage] : select (active[n], work[n].state[stage], kept.state[stage]);
                kept.output[stage] = allActive ? work[n].output[stage] : select (active[n], work[n].output[stage], kept.output[stage]);
            }

            kept.lastOutput = allActive ? y : select (active[n], y, kept.lastOutput);
            (y * Vec::load (rows[n].outputGain, at)).store (rows[n].output, at);
        }
    }

    for (size_t n = 0; n < numVectors; ++n)
        held[n].template transfer<true> (groups + n * perVector);
}

// Filters numVectors × Vec::groupsPerVector groups.
template <typename Vec, size_t numVectors>
void filter (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    const Constants constants { drive, 1.0f / drive, newtonTolerance };
    bool allActive = true;

    for (size_t n = 0; n < numVectors * Vec::groupsPerVector; ++n)
        for (const bool flag : groups[n].active)
            allActive = allActive && flag;

    if (revision3)
        (allActive ? run<Vec, numVectors, true, true> : run<Vec, numVectors, true, false>) (groups, numSamples, constants);
    else
        (allActive ? run<Vec, numVectors, false, true> : run<Vec, numVectors, false, false>) (groups, numSamples, constants);
}

// Filters 1, 2, 4 or 8 groups in whole vectors of Vec; false, with nothing done, where numGroups
// does not fill them, so that the caller can hand the groups to narrower vectors.
template <typename Vec>
bool filterInWholeVectors (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive,
                           float newtonTolerance) noexcept
{
    constexpr int perVector = static_cast<int> (Vec::groupsPerVector);
    const auto filterIfWhole = [&]<int count>() noexcept
    {
        if constexpr (count % perVector != 0)
            return false;
        else
        {
            filter<Vec, (size_t) (count / perVector)> (groups, numSamples, revision3, drive, newtonTolerance);
            return true;
        }
    };

    switch (numGroups)
    {
        case 8:  return filterIfWhole.template operator()<8>();
        case 4:  return filterIfWhole.template operator()<4>();
        case 2:  return filterIfWhole.template operator()<2>();
        case 1:  return filterIfWhole.template operator()<1>();
        default: return false;
    }
}
} // namespace laneFilterKernel
