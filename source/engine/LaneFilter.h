#pragma once

// The ladder filter of four voices at once, one voice per lane of a four-float vector: the
// arithmetic of LadderFilter::process, except that the feedback is scaled by 0.29411763f
// (1.0f / 3.4f, one ulp below 1/3.4) where the one-voice filter divides by 3.4.

// Filter memory of one group of four voices; lane L belongs to voice 4 × group + L.
struct LaneFilterState
{
    alignas (16) float state[4][4] {};  // [stage][lane]
    alignas (16) float output[4][4] {}; // [stage][lane]
    alignas (16) float lastOutput[4] {};

    void clearLane (int lane) noexcept;
};

// One group's part in a lane filter call. Every stream holds sample i of lane L at 4 × i + L.
struct LaneFilterGroup
{
    LaneFilterState* state = nullptr;
    const float* filterInput = nullptr;
    const float* g = nullptr;
    const float* k = nullptr;
    const float* inputGain = nullptr;
    const float* outputGain = nullptr;
    float* output = nullptr; // written: the lane's filter output times its output gain
    bool active[4] {};       // inactive lanes are computed, but their state is left as it was
};

// Filter numSamples oversampled samples of 1, 2, 4 or 8 groups (groups[0 .. width - 1]).
// The wider forms interleave independent groups, in the widest vectors the processor has, and give
// bit for bit what filterLanes1 gives.
void filterLanes1 (const LaneFilterGroup& group, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
void filterLanes2 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
void filterLanes4 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
void filterLanes8 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;

// The same filter in one instruction set, for 1, 2, 4 or 8 groups: SSE carries one group per
// vector, AVX two, AVX-512 four (it hands fewer groups on to AVX). The members above take the
// widest the processor runs.
namespace laneFilterInstructionSets
{
void sse (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
// Only where instructionSets::avxAvailable().
void avx (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
// Only where instructionSets::avx512Available(): four groups per vector.
void avx512 (const LaneFilterGroup* groups, int numGroups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept;
}
