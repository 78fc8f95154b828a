#include "LaneFilter.h"
#include "Float4.h"
#include "LadderStage.h"

void LaneFilterState::clearLane (int lane) noexcept
{
    for (int stage = 0; stage < 4; ++stage)
    {
        state[stage][lane] = 0.0f;
        output[stage][lane] = 0.0f;
    }

    lastOutput[lane] = 0.0f;
}

// Found by the saturation curve for four lanes; the operand order passes a NaN through, as the
// one-voice clamp does.
static Float4 clampSaturationInput (Float4 v) noexcept { return clampLanes (v, -5.0f, 5.0f); }

namespace
{
    __m128 above (Float4 v, float limit) noexcept { return _mm_cmpgt_ps (v.value, _mm_set1_ps (limit)); }

    Float4 select (__m128 mask, Float4 chosen, Float4 otherwise) noexcept { return ::select (Float4 (mask), chosen, otherwise); }

    struct LaneConstants
    {
        float drive;
        float inverseDrive;
        float newtonTolerance;
    };

    // A group's stored memory, held in registers for the length of a call.
    struct HeldState
    {
        Float4 state[4];
        Float4 output[4];
        Float4 lastOutput;
        __m128 active;
    };

    // One group's working values during a sample: pass 2's stage results, and those of the stage
    // being solved.
    struct GroupPass
    {
        Float4 state[4];
        Float4 output[4];
        Float4 x;
        Float4 g;
        __m128 careful;
    };

    template <bool revision3>
    Float4 stageCorrection (const GroupPass& group, Float4 state, Float4 v, Float4 saturatedInput, const LaneConstants& constants) noexcept
    {
        if constexpr (revision3)
            return stageCorrectionRevision3 (v, state, group.x, group.g, constants.drive, constants.inverseDrive);
        else
            return stageCorrectionRevision12 (v, state, saturatedInput, group.g, constants.drive, constants.inverseDrive);
    }

    // One stage of one pass for every group in flight. Both passes start from the stored state;
    // pass 1 only estimates the fed-back output, so only pass 2 keeps the stage's results. A group
    // takes the second Newton step once any of its lanes needs it, and keeps it only in the lanes
    // that need it; the groups are independent, so their steps overlap in the processor.
    template <size_t numGroups, bool revision3, bool keepResults>
    inline void solveStage (GroupPass (&groups)[numGroups], const HeldState (&held)[numGroups], int stage,
                            const LaneConstants& constants) noexcept
    {
        for (size_t n = 0; n < numGroups; ++n)
        {
            auto& group = groups[n];
            const Float4 state = held[n].state[stage];
            const Float4 start = held[n].output[stage];
            Float4 saturatedInput;

            if constexpr (! revision3)
                saturatedInput = saturate (group.x * constants.inverseDrive);

            const Float4 d = stageCorrection<revision3> (group, state, start, saturatedInput, constants);
            Float4 v = start - d;
            const __m128 needsSecondStep = _mm_and_ps (group.careful,
                                                       _mm_cmpge_ps (absolute (d).value, _mm_set1_ps (constants.newtonTolerance)));

            if (_mm_movemask_ps (needsSecondStep) != 0)
                v = select (needsSecondStep, v - stageCorrection<revision3> (group, state, v, saturatedInput, constants), v);

            if constexpr (keepResults)
            {
                group.state[stage] = 2.0f * v - state;
                group.output[stage] = v;
            }

            group.x = v;
        }
    }

    template <bool revision3, bool keepResults>
    void filterLaneStage2 (GroupPass (&groups)[2], const HeldState (&held)[2], int stage, const LaneConstants& constants) noexcept
    {
        solveStage<2, revision3, keepResults> (groups, held, stage, constants);
    }

    template <bool revision3, bool keepResults>
    void filterLaneStage4 (GroupPass (&groups)[4], const HeldState (&held)[4], int stage, const LaneConstants& constants) noexcept
    {
        solveStage<4, revision3, keepResults> (groups, held, stage, constants);
    }

    template <size_t numGroups, bool revision3, bool keepResults>
    void solvePass (GroupPass (&groups)[numGroups], const HeldState (&held)[numGroups], const LaneConstants& constants) noexcept
    {
        for (int stage = 0; stage < 4; ++stage)
        {
            if constexpr (numGroups == 4)
                filterLaneStage4<revision3, keepResults> (groups, held, stage, constants);
            else if constexpr (numGroups == 2)
                filterLaneStage2<revision3, keepResults> (groups, held, stage, constants);
            else
                solveStage<1, revision3, keepResults> (groups, held, stage, constants);
        }
    }

    HeldState loadHeldState (const LaneFilterGroup& group) noexcept
    {
        HeldState held;
        const auto& memory = *group.state;

        for (int stage = 0; stage < 4; ++stage)
        {
            held.state[stage] = _mm_load_ps (memory.state[stage]);
            held.output[stage] = _mm_load_ps (memory.output[stage]);
        }

        held.lastOutput = _mm_load_ps (memory.lastOutput);
        const auto flag = [&group] (int lane) { return group.active[lane] ? -1 : 0; };
        held.active = _mm_castsi128_ps (_mm_set_epi32 (flag (3), flag (2), flag (1), flag (0)));
        return held;
    }

    void storeHeldState (const HeldState& held, LaneFilterState& memory) noexcept
    {
        for (int stage = 0; stage < 4; ++stage)
        {
            _mm_store_ps (memory.state[stage], held.state[stage].value);
            _mm_store_ps (memory.output[stage], held.output[stage].value);
        }

        _mm_store_ps (memory.lastOutput, held.lastOutput.value);
    }

    template <size_t numGroups, bool revision3>
    void runLanes (const LaneFilterGroup* groups, int numSamples, float drive, float newtonTolerance) noexcept
    {
        const LaneConstants constants { drive, 1.0f / drive, newtonTolerance };
        HeldState held[numGroups];

        for (size_t n = 0; n < numGroups; ++n)
            held[n] = loadHeldState (groups[n]);

        for (int i = 0; i < numSamples; ++i)
        {
            const int at = 4 * i;
            GroupPass work[numGroups];
            Float4 u[numGroups], k[numGroups];

            for (size_t n = 0; n < numGroups; ++n)
            {
                const auto& group = groups[n];
                k[n] = Float4::load (group.k + at);
                work[n].g = Float4::load (group.g + at);
                u[n] = Float4::load (group.filterInput + at) * Float4::load (group.inputGain + at);
                work[n].careful = _mm_or_ps (_mm_or_ps (above (k[n], 2.2f), above (work[n].g, 0.3f)),
                                             _mm_or_ps (above (absolute (held[n].lastOutput), 0.9f), above (absolute (u[n]), 1.2f)));
                work[n].x = u[n] - saturate (held[n].lastOutput * 0.29411763f) * 3.4f * k[n];
            }

            solvePass<numGroups, revision3, false> (work, held, constants);

            for (size_t n = 0; n < numGroups; ++n)
                work[n].x = u[n] - saturate (work[n].x * 0.29411763f) * 3.4f * k[n];

            solvePass<numGroups, revision3, true> (work, held, constants);

            for (size_t n = 0; n < numGroups; ++n)
            {
                auto& kept = held[n];
                const Float4 y = work[n].x;

                for (int stage = 0; stage < 4; ++stage)
                {
                    kept.state[stage] = select (kept.active, work[n].state[stage], kept.state[stage]);
                    kept.output[stage] = select (kept.active, work[n].output[stage], kept.output[stage]);
                }

                kept.lastOutput = select (kept.active, y, kept.lastOutput);
                _mm_storeu_ps (groups[n].output + at, (y * Float4::load (groups[n].outputGain + at)).value);
            }
        }

        for (size_t n = 0; n < numGroups; ++n)
            storeHeldState (held[n], *groups[n].state);
    }

    template <size_t numGroups>
    void filterLanes (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
    {
        if (revision3)
            runLanes<numGroups, true> (groups, numSamples, drive, newtonTolerance);
        else
            runLanes<numGroups, false> (groups, numSamples, drive, newtonTolerance);
    }
} // namespace

void filterLanes1 (const LaneFilterGroup& group, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterLanes<1> (&group, numSamples, revision3, drive, newtonTolerance);
}

void filterLanes2 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterLanes<2> (groups, numSamples, revision3, drive, newtonTolerance);
}

void filterLanes4 (const LaneFilterGroup* groups, int numSamples, bool revision3, float drive, float newtonTolerance) noexcept
{
    filterLanes<4> (groups, numSamples, revision3, drive, newtonTolerance);
}
