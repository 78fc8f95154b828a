#include "LaneFilter.h"
#include "LadderStage.h"
#include <emmintrin.h>

void LaneFilterState::clearLane (int lane) noexcept
{
    for (int stage = 0; stage < 4; ++stage)
    {
        state[stage][lane] = 0.0f;
        output[stage][lane] = 0.0f;
    }

    lastOutput[lane] = 0.0f;
}

namespace
{
    // Four lanes of floats; a float operand is broadcast to every lane, so the stage arithmetic
    // reads as it does for one voice.
    struct Lanes
    {
        Lanes() noexcept = default;
        Lanes (__m128 v) noexcept : value (v) {}
        Lanes (float f) noexcept : value (_mm_set1_ps (f)) {}

        __m128 value;
    };

    Lanes operator+ (Lanes a, Lanes b) noexcept { return _mm_add_ps (a.value, b.value); }
    Lanes operator- (Lanes a, Lanes b) noexcept { return _mm_sub_ps (a.value, b.value); }
    Lanes operator* (Lanes a, Lanes b) noexcept { return _mm_mul_ps (a.value, b.value); }
    // A true division: a reciprocal estimate would part the lanes from the one-voice filter.
    Lanes operator/ (Lanes a, Lanes b) noexcept { return _mm_div_ps (a.value, b.value); }

    // The operand order passes a NaN through, as the one-voice clamp does.
    Lanes clampSaturationInput (Lanes v) noexcept
    {
        return _mm_min_ps (_mm_set1_ps (5.0f), _mm_max_ps (_mm_set1_ps (-5.0f), v.value));
    }

    Lanes absolute (Lanes v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v.value); }
    __m128 above (Lanes v, float limit) noexcept { return _mm_cmpgt_ps (v.value, _mm_set1_ps (limit)); }

    Lanes select (__m128 mask, Lanes chosen, Lanes otherwise) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, chosen.value), _mm_andnot_ps (mask, otherwise.value));
    }

    Lanes loadLanes (const float* source) noexcept { return _mm_loadu_ps (source); }

    struct LaneConstants
    {
        float drive;
        float inverseDrive;
        float newtonTolerance;
    };

    // One group's working values during one pass.
    struct GroupPass
    {
        Lanes state[4];
        Lanes output[4];
        Lanes x;
        Lanes g;
        __m128 careful;
    };

    template <bool revision3>
    Lanes stageCorrection (const GroupPass& group, int stage, Lanes v, Lanes saturatedInput, const LaneConstants& constants) noexcept
    {
        if constexpr (revision3)
            return stageCorrectionRevision3 (v, group.state[stage], group.x, group.g, constants.drive, constants.inverseDrive);
        else
            return stageCorrectionRevision12 (v, group.state[stage], saturatedInput, group.g, constants.drive, constants.inverseDrive);
    }

    // One stage of one pass for every group in flight. The second Newton step is computed for all
    // of them once any lane needs it, and kept only in the lanes that need it.
    template <size_t numGroups, bool revision3>
    inline void solveStage (GroupPass (&groups)[numGroups], int stage, const LaneConstants& constants) noexcept
    {
        Lanes saturatedInput[numGroups];
        Lanes v[numGroups];
        __m128 needsSecondStep[numGroups];
        int anyNeedsSecondStep = 0;

        for (size_t n = 0; n < numGroups; ++n)
        {
            auto& group = groups[n];

            if constexpr (! revision3)
                saturatedInput[n] = saturate (group.x * constants.inverseDrive);

            const Lanes d = stageCorrection<revision3> (group, stage, group.output[stage], saturatedInput[n], constants);
            v[n] = group.output[stage] - d;
            needsSecondStep[n] = _mm_and_ps (group.careful,
                                             _mm_cmpge_ps (absolute (d).value, _mm_set1_ps (constants.newtonTolerance)));
            anyNeedsSecondStep |= _mm_movemask_ps (needsSecondStep[n]);
        }

        if (anyNeedsSecondStep != 0)
        {
            for (size_t n = 0; n < numGroups; ++n)
            {
                const Lanes d = stageCorrection<revision3> (groups[n], stage, v[n], saturatedInput[n], constants);
                v[n] = select (needsSecondStep[n], v[n] - d, v[n]);
            }
        }

        for (size_t n = 0; n < numGroups; ++n)
        {
            auto& group = groups[n];
            group.state[stage] = 2.0f * v[n] - group.state[stage];
            group.output[stage] = v[n];
            group.x = v[n];
        }
    }

    template <bool revision3>
    void filterLaneStage2 (GroupPass (&groups)[2], int stage, const LaneConstants& constants) noexcept
    {
        solveStage<2, revision3> (groups, stage, constants);
    }

    template <bool revision3>
    void filterLaneStage4 (GroupPass (&groups)[4], int stage, const LaneConstants& constants) noexcept
    {
        solveStage<4, revision3> (groups, stage, constants);
    }

    // A group's stored memory, held in registers for the length of a call.
    struct HeldState
    {
        Lanes state[4];
        Lanes output[4];
        Lanes lastOutput;
        __m128 active;
    };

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
            Lanes u[numGroups], k[numGroups], y[numGroups];

            for (size_t n = 0; n < numGroups; ++n)
            {
                const auto& group = groups[n];
                k[n] = loadLanes (group.k + at);
                work[n].g = loadLanes (group.g + at);
                u[n] = loadLanes (group.filterInput + at) * loadLanes (group.inputGain + at);
                work[n].careful = _mm_or_ps (_mm_or_ps (above (k[n], 2.2f), above (work[n].g, 0.3f)),
                                             _mm_or_ps (above (absolute (held[n].lastOutput), 0.9f), above (absolute (u[n]), 1.2f)));
                y[n] = held[n].lastOutput;
            }

            // Both passes start from the stored state: pass 1 only estimates the fed-back output.
            for (int pass = 1; pass <= 2; ++pass)
            {
                for (size_t n = 0; n < numGroups; ++n)
                {
                    for (int stage = 0; stage < 4; ++stage)
                    {
                        work[n].state[stage] = held[n].state[stage];
                        work[n].output[stage] = held[n].output[stage];
                    }

                    work[n].x = u[n] - saturate (y[n] * 0.29411763f) * 3.4f * k[n];
                }

                for (int stage = 0; stage < 4; ++stage)
                {
                    if constexpr (numGroups == 4)
                        filterLaneStage4<revision3> (work, stage, constants);
                    else if constexpr (numGroups == 2)
                        filterLaneStage2<revision3> (work, stage, constants);
                    else
                        solveStage<1, revision3> (work, stage, constants);
                }

                for (size_t n = 0; n < numGroups; ++n)
                    y[n] = work[n].x;
            }

            for (size_t n = 0; n < numGroups; ++n)
            {
                auto& kept = held[n];

                for (int stage = 0; stage < 4; ++stage)
                {
                    kept.state[stage] = select (kept.active, work[n].state[stage], kept.state[stage]);
                    kept.output[stage] = select (kept.active, work[n].output[stage], kept.output[stage]);
                }

                kept.lastOutput = select (kept.active, y[n], kept.lastOutput);
                _mm_storeu_ps (groups[n].output + at, (y[n] * loadLanes (groups[n].outputGain + at)).value);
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
