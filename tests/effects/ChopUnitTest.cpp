#include "effects/ChopUnit.h"
#include "effects/FxSlot.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
using shared_test_values::rate;

// Input sample n carries n / 2^20, exact as a float for every n below 2^20, so an output sample
// tells which input sample it replays.
constexpr float stampScale = 1048576.0f;

struct ChopSettings
{
    float rateKnob = 0.5f;
    float depth = 1.0f;
    float gate = 1.0f;
    float fade = 0.0f;
    float repeats = 0.0f;
    bool triplet = false;
    ChopMode mode = ChopMode::stutter;
    float mix = 1.0f;
    double bpm = 120.0;
};

EffectParams recordOf (const ChopSettings& settings)
{
    EffectParams params;
    params.knobs = { settings.rateKnob, settings.depth, settings.gate, settings.fade, settings.repeats, 0.0f };
    params.s2 = settings.triplet;
    params.sel = static_cast<int> (settings.mode);
    params.mix = settings.mix;
    params.bpm = settings.bpm;
    return params;
}

std::vector<float> timeStamps (int from, int length)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (from + i) / stampScale;
    return samples;
}

int stampedIndex (float sample) { return static_cast<int> (std::lround (sample * stampScale)); }

// Runs the same signal on both channels and returns the left.
template <typename Effect>
std::vector<float> processInBlocks (Effect& effect, std::vector<float> signal)
{
    auto right = signal;
    for (size_t start = 0; start < signal.size(); start += 512)
    {
        const auto n = static_cast<int> (std::min<size_t> (512, signal.size() - start));
        effect.process (signal.data() + start, right.data() + start, n);
    }
    return signal;
}

std::vector<float> chop (const ChopSettings& settings, std::vector<float> input)
{
    ChopUnit unit;
    unit.prepare (rate);
    unit.setParameters (recordOf (settings));
    return processInBlocks (unit, std::move (input));
}

// Positions inside a slice clear of each repeat's fade-in (16 samples at fade 0) and of the
// next repeat's first fade-in step on the slice's last sample.
bool clearOfFades (int positionInSlice, int slice) { return positionInSlice >= 32 && positionInSlice < slice - 2; }
} // namespace

TEST (ChopUnit, GateOpensOnTheTempoGrid)
{
    struct Case
    {
        double bpm;
        float rateKnob;
        bool triplet;
        int slice;
    };
    // Rate knob 0.5 rounds 2.5 up to the half-beat step; the tempo counts from 20 to 300 bpm; a
    // slice is at most half the ring (262144 samples at 48 kHz).
    const Case cases[] {
        { 120.0, 0.5f, false, 12000 }, { 120.0, 0.5f, true, 8000 }, { 120.0, 1.0f, false, 3000 },
        { 90.0, 0.3f, false, 32000 },  { 400.0, 0.5f, false, 4800 }, { 20.0, 0.0f, false, 262144 },
    };

    for (const auto& c : cases)
    {
        // A constant input shows the gate: open for 5 % of each slice, then a 16-sample fade to silence.
        const auto out = chop ({ .rateKnob = c.rateKnob, .gate = 0.0f, .triplet = c.triplet, .bpm = c.bpm },
                               std::vector<float> (static_cast<size_t> (3 * c.slice + 100), 1.0f));
        const auto at = [&out] (int i) { return out[static_cast<size_t> (i)]; };
        const int open = static_cast<int> (std::lround (0.05 * c.slice));
        const auto where = std::to_string (c.bpm) + " bpm, rate " + std::to_string (c.rateKnob) + (c.triplet ? ", triplet" : "");

        EXPECT_EQ (at (c.slice - 1), 1.0f) << where; // nothing repeats before the first boundary
        for (int boundary : { c.slice, 2 * c.slice })
        {
            EXPECT_EQ (at (boundary), 1.0f) << where << ", boundary " << boundary;
            EXPECT_EQ (at (boundary + open - 1), 1.0f) << where << ", boundary " << boundary;
            EXPECT_EQ (at (boundary + open + 17), 0.0f) << where << ", boundary " << boundary;
            EXPECT_EQ (at (boundary + c.slice - 1), 0.0f) << where << ", boundary " << boundary;
        }
        EXPECT_EQ (at (3 * c.slice), 1.0f) << where;
    }
}

TEST (ChopUnit, GateFadesOverTheFadeLength)
{
    struct Case
    {
        float gate;
        float fade;
        int position; // in the first repeat's slice of 12000 samples
        float expected;
    };
    // Gate knob 0.5 stays open for 52.5 % (6300 samples); fade knob 1 is 1024 samples. At gate 1
    // the fade never begins.
    const Case cases[] {
        { 0.5f, 1.0f, 6299, 1.0f }, { 0.5f, 1.0f, 6300 + 512, 0.5f }, { 0.5f, 1.0f, 6300 + 1025, 0.0f },
        { 1.0f, 1.0f, 11990, 1.0f }, { 1.0f, 0.0f, 11999, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto out = chop ({ .gate = c.gate, .fade = c.fade }, std::vector<float> (24000, 1.0f));
        EXPECT_NEAR (out[static_cast<size_t> (12000 + c.position)], c.expected, 0.002f)
            << "gate " << c.gate << ", fade " << c.fade << ", position " << c.position;
    }
}

TEST (ChopUnit, StutterReplaysOneSliceBehindAndReverseReadsTheSliceBackwards)
{
    constexpr int slice = 3000; // rate knob 1 at 120 bpm
    for (auto mode : { ChopMode::stutter, ChopMode::reverse })
    {
        const auto out = chop ({ .rateKnob = 1.0f, .repeats = 0.5f, .mode = mode }, timeStamps (0, 8 * slice));

        for (int n = slice; n < 8 * slice; ++n)
        {
            const int start = n / slice * slice;
            const int position = n - start;
            if (! clearOfFades (position, slice))
                continue;

            // Distance 1 is the sample just recorded, so a slice back is slice - 1 samples earlier;
            // backwards, every repeat starts from the sample recorded as it began.
            const int expected = mode == ChopMode::stutter ? n - slice + 1 : start - position;
            ASSERT_EQ (stampedIndex (out[static_cast<size_t> (n)]), expected)
                << (mode == ChopMode::stutter ? "stutter" : "reverse") << " at " << n;
        }
    }
}

TEST (ChopUnit, ShuffleJumpsWholeSlicesBackHeldForTheRepeatsAndRepeatsAfterRePreparation)
{
    constexpr int slice = 12000;
    constexpr int furthest = 20; // trunc (262144 / 12000) - 1
    constexpr int slices = 87;   // as many as the time stamps reach

    struct Case
    {
        float knob;
        int repeats;
    };
    for (const auto& [knob, repeats] : { Case { 0.0f, 1 }, Case { 0.5f, 5 }, Case { 1.0f, 8 } })
    {
        FxSlot slot;
        const auto render = [&]
        {
            slot.prepare (rate, static_cast<int> (EffectModule::chop));
            slot.setParameters (EffectType::chop, recordOf ({ .repeats = knob, .mode = ChopMode::shuffle }), true, 1.0f);
            return processInBlocks (slot, timeStamps (0, slices * slice));
        };
        const auto out = render();

        // The first trigger comes at the end of slice 0 and holds its jump for `repeats` slices.
        std::vector<int> slicesBack;
        for (int k = furthest + 1; k < slices; ++k)
        {
            const int n = k * slice + slice / 2;
            const int distance = n - stampedIndex (out[static_cast<size_t> (n)]) + 1;
            ASSERT_EQ (distance % slice, 0) << "repeats " << repeats << ", slice " << k;
            slicesBack.push_back (distance / slice);
            EXPECT_GE (slicesBack.back(), 1);
            EXPECT_LE (slicesBack.back(), furthest);

            const bool sameTrigger = (k - 1) / repeats == (k - 2) / repeats;
            if (k > furthest + 1 && sameTrigger)
            {
                EXPECT_EQ (slicesBack.back(), slicesBack[slicesBack.size() - 2]) << "repeats " << repeats << ", slice " << k;
            }
        }
        EXPECT_GE (std::set<int> (slicesBack.begin(), slicesBack.end()).size(), 3u) << "repeats " << repeats;

        slot.reset();
        EXPECT_EQ (render(), out) << "repeats " << repeats;
    }
}

TEST (ChopUnit, DepthAndMixCrossfadeTheRepeatWithTheDrySignal)
{
    constexpr int slice = 3000;
    struct Case
    {
        float depth;
        float mix;
    };
    for (const auto& [depth, mix] : { Case { 1.0f, 0.25f }, Case { 0.5f, 1.0f }, Case { 0.5f, 0.5f }, Case { 0.3f, 0.8f } })
    {
        const auto input = timeStamps (0, 4 * slice);
        const auto out = chop ({ .rateKnob = 1.0f, .depth = depth, .mix = mix }, input);

        for (int n = slice; n < 4 * slice; ++n)
        {
            if (! clearOfFades (n % slice, slice))
                continue;
            const double dry = input[static_cast<size_t> (n)];
            const double repeat = input[static_cast<size_t> (n - slice + 1)];
            const double expected = dry + (repeat - dry) * depth * mix;
            ASSERT_NEAR (out[static_cast<size_t> (n)], expected, 1.0e-6) << "depth " << depth << ", mix " << mix << " at " << n;
        }
    }

    // Depth 0 never starts a repeat, whatever the mix.
    const auto input = timeStamps (0, 4 * slice);
    EXPECT_EQ (chop ({ .rateKnob = 1.0f, .depth = 0.0f, .mix = 1.0f }, input), input);
}

TEST (ChopUnit, MixZeroRecordsNothingAndHoldsTheSliceClock)
{
    constexpr int slice = 3000;
    ChopUnit unit;
    unit.prepare (rate);
    unit.setParameters (recordOf ({ .rateKnob = 1.0f }));
    processInBlocks (unit, timeStamps (0, 4500));

    unit.setParameters (recordOf ({ .rateKnob = 1.0f, .mix = 0.0f }));
    const std::vector<float> other (10000, 0.75f);
    EXPECT_EQ (processInBlocks (unit, other), other);

    // Back in the mix, the repeat goes on as if the pause had not been: it replays the stamps
    // around it, never the signal of the pause.
    unit.setParameters (recordOf ({ .rateKnob = 1.0f }));
    const auto out = processInBlocks (unit, timeStamps (4500, 4500));
    for (int n = 4500; n < 9000; ++n)
        if (clearOfFades (n % slice, slice))
        {
            ASSERT_EQ (stampedIndex (out[static_cast<size_t> (n - 4500)]), n - slice + 1) << n;
        }
}
