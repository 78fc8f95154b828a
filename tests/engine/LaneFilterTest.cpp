/*
 * Checks the vectorised ladder filter, which runs four voices as the lanes of one group. TestGroup
 * owns per-sample streams laid out four to a sample (index 4 × sample + lane) plus one
 * LaneFilterState, and view hands the filter functions pointers into them from a chosen sample.
 * The tests compare the four-lane saturate with the scalar one bit for bit. They compare a group
 * with four LadderFilter voices given the same coefficients, and every width and instruction set
 * with filterLanes1 run on one group at a time. Finally they check that inactive lanes keep their
 * state and that clearLane touches one lane only.
 */
#include "engine/Float4.h"
#include "engine/InstructionSets.h"
#include "engine/LadderFilter.h"
#include "engine/LadderStage.h"
#include "engine/LaneFilter.h"
#include "support/AllocationCounter.h"
#include "support/SharedTestValues.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using shared_test_values::pi;

// The streams and state of one group of four lanes.
struct TestGroup
{
    // Every stream holds 4 × numSamples floats. filterInput is declared first, so it is built
    // first and its size can size the rest.
    explicit TestGroup (int numSamples)
        : filterInput ((size_t) numSamples * 4), g (filterInput.size()), k (filterInput.size()),
          inputGain (filterInput.size()), outputGain (filterInput.size()), output (filterInput.size())
    {
    }

    // Pointers start at firstSample, so a long run can be filtered block by block over the same
    // streams. The active flags are copied into the group's own array.
    LaneFilterGroup view (int firstSample = 0)
    {
        const auto at = (size_t) firstSample * 4;
        LaneFilterGroup group { &state, &filterInput[at], &g[at], &k[at], &inputGain[at], &outputGain[at], &output[at], {} };
        std::copy (std::begin (active), std::end (active), group.active);
        return group;
    }

    // Writes the coefficients a filter holds after its control update, as a voice does.
    void writeControls (int sample, int lane, const LadderFilter& filter, float input)
    {
        // The four lanes of one sample sit next to each other.
        const auto at = (size_t) (4 * sample + lane);
        filterInput[at] = input;
        g[at] = filter.g;
        k[at] = filter.k;
        inputGain[at] = filter.inputGain;
        outputGain[at] = filter.outputGain;
    }

    std::vector<float> filterInput, g, k, inputGain, outputGain, output;
    LaneFilterState state;
    bool active[4] { true, true, true, true };
};

// Compares outputs by their bits, so 0 and -0 differ and identical NaNs match.
bool sameBits (const TestGroup& a, const TestGroup& b)
{
    return std::memcmp (a.output.data(), b.output.data(), a.output.size() * sizeof (float)) == 0;
}

bool sameBits (const LaneFilterState& a, const LaneFilterState& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }

// A lane counts as unchanged only if its lastOutput and all four stages' state and output are
// bitwise equal.
bool laneUnchanged (const LaneFilterState& before, const LaneFilterState& after, int lane)
{
    bool same = std::memcmp (&before.lastOutput[lane], &after.lastOutput[lane], sizeof (float)) == 0;

    for (int stage = 0; stage < 4; ++stage)
        same = same && std::memcmp (&before.state[stage][lane], &after.state[stage][lane], sizeof (float)) == 0
               && std::memcmp (&before.output[stage][lane], &after.output[stage][lane], sizeof (float)) == 0;

    return same;
}

// How loud and how resonant the random streams of a group are; the mix makes some groups need
// the second Newton step while others in the same call do not.
struct GroupProfile
{
    float maxG;
    float maxK;
    float inputAmplitude;
};

// g, k and the input are drawn up to the profile's limits. inputGain follows k as 1 + 0.044 k, the
// same relation the ladder filter test checks. The starting state is random in ±0.5, so a lane
// that gets written is likely to show a change.
void fillRandomly (TestGroup& group, const GroupProfile& profile, int numSamples, juce::Random& random)
{
    for (size_t i = 0; i < (size_t) numSamples * 4; ++i)
    {
        group.g[i] = 0.005f + random.nextFloat() * profile.maxG;
        group.k[i] = 0.433f + random.nextFloat() * (profile.maxK - 0.433f);
        group.inputGain[i] = 1.0f + 0.044f * group.k[i];
        group.outputGain[i] = 0.5f + random.nextFloat();
        group.filterInput[i] = (random.nextFloat() * 2.0f - 1.0f) * profile.inputAmplitude;
    }

    for (int stage = 0; stage < 4; ++stage)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            group.state.state[stage][lane] = random.nextFloat() - 0.5f;
            group.state.output[stage][lane] = random.nextFloat() - 0.5f;
        }
    }

    for (int lane = 0; lane < 4; ++lane)
        group.state.lastOutput[lane] = random.nextFloat() - 0.5f;
}
} // namespace

// Four lanes of the curve give the one-voice curve's bits, whether or not a lane of the vector
// needs the ±5 clamp.
TEST (LaneFilter, SaturationCurveMatchesTheOneVoiceCurveInEveryLane)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The values straddle the ±5 clamp by one float step (4.9999995 and 5.0000005) and include
    // both infinities and NaNs of both signs.
    const float values[] { 0.0f, -0.0f, 0.3f, -1.7f, 4.9999995f, 5.0f, -5.0f, 5.0000005f, -7.0f, 1.0e30f, inf, -inf, nan, -nan };

    for (const float a : values)
    {
        for (const float b : values)
        {
            alignas (16) float lanes[4];
            // a and b fill the first two lanes while lanes 2 and 3 stay in range, so lanes past
            // the clamp sit beside lanes inside it.
            saturate (Float4::of (a, b, 0.5f, -0.25f)).store (lanes);
            const float expected[4] { saturate (a), saturate (b), saturate (0.5f), saturate (-0.25f) };
            EXPECT_EQ (std::memcmp (lanes, expected, sizeof (lanes)), 0) << a << ", " << b;
        }
    }
}

TEST (LaneFilter, OneGroupFollowsTheOneVoiceFilter)
{
    constexpr double sampleRate = 176400.0;
    constexpr int numSamples = 8192;
    constexpr int blockSize = 128;

    for (const bool revision3 : { true, false })
    {
        TestGroup group (numSamples);
        LadderFilter voices[4];
        std::vector<float> expected ((size_t) numSamples * 4);

        for (auto& voice : voices)
            voice.sampleRate = static_cast<float> (sampleRate);

        // The cutoff sweeps its whole range and the resonance up to 0.85, at different speeds, so
        // careful and relaxed samples mix. Resonance stays below self-oscillation, where a driven
        // filter grows one ulp of feedback difference into a different waveform.
        for (int i = 0; i < numSamples; ++i)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                const double t = i / sampleRate;
                // The cv sweeps 0 to 1.2 at 3 to 6 Hz, one rate per lane. The input is a sawtooth
                // at 110, 180, 250 and 320 Hz, with an amplitude rising from 0.4 to 2.5.
                const auto cv = static_cast<float> (0.6 + 0.6 * std::sin (2.0 * pi * (3.0 + lane) * t));
                const auto resonance = static_cast<float> (0.45 + 0.4 * std::sin (2.0 * pi * (1.7 + 0.9 * lane) * t));
                const auto phase = std::fmod ((110.0 + 70.0 * lane) * t, 1.0);
                const auto input = static_cast<float> ((2.0 * phase - 1.0) * (0.4 + lane * 0.7));

                voices[lane].setControls (cv, resonance, revision3);
                // Coefficients are written after setControls and before process, so the group gets
                // the same coefficients the voice used for that sample.
                group.writeControls (i, lane, voices[lane], input);
                expected[(size_t) (4 * i + lane)] = voices[lane].process (input);
            }
        }

        // Blocks of 128 samples through view (start) make the state carry from one call to the
        // next.
        for (int start = 0; start < numSamples; start += blockSize)
            filterLanes1 (group.view (start), blockSize, revision3, voices[0].drive, LadderFilter::newtonTolerance);

        float largestDifference = 0.0f, peak = 0.0f;

        for (size_t i = 0; i < expected.size(); ++i)
        {
            largestDifference = std::max (largestDifference, std::abs (group.output[i] - expected[i]));
            peak = std::max (peak, std::abs (expected[i]));
        }

        EXPECT_GT (peak, 0.5f) << (revision3 ? "rev 3" : "rev 1/2");
        // A tolerance of 1e-4 rather than bit equality. The peak above 0.5 shows that the filter
        // really sounds.
        EXPECT_LT (largestDifference, 1.0e-4f) << (revision3 ? "rev 3" : "rev 1/2");

        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR (group.state.lastOutput[lane], voices[lane].lastOutput, 1.0e-4f);
    }
}

// Every width, in every instruction set the processor has, against one group at a time.
TEST (LaneFilter, WideFormsMatchOneGroupAtATimeBitForBit)
{
    constexpr int numSamples = 2048;
    const GroupProfile profiles[] {
        { 0.05f, 1.5f, 0.3f }, // never careful
        { 0.3f, 4.4f, 2.0f },
        { 0.8f, 2.0f, 0.8f },
        { 0.8f, 4.4f, 10.0f },
    };
    // Active patterns: all four lanes, lane 1 alone, and two sets of three lanes.
    const bool activeFlags[4][4] {
        { true, true, true, true },
        { false, true, false, false },
        { true, false, true, true },
        { true, true, false, true },
    };

    using Filter = void (*) (const LaneFilterGroup*, int, int, bool, float, float);
    // Picks the dispatching entry point by group count. Any count other than 8 or 4 goes to
    // filterLanes2.
    const auto dispatched = [] (const LaneFilterGroup* groups, int numGroups, int n, bool revision3, float drive, float tolerance)
    {
        if (numGroups == 8)
            filterLanes8 (groups, n, revision3, drive, tolerance);
        else if (numGroups == 4)
            filterLanes4 (groups, n, revision3, drive, tolerance);
        else
            filterLanes2 (groups, n, revision3, drive, tolerance);
    };
    // SSE is always tested. AVX and AVX-512 are tested only where the processor reports them.
    std::vector<std::pair<const char*, Filter>> instructionSets { { "dispatched", dispatched }, { "SSE", laneFilterInstructionSets::sse } };

    if (instructionSets::avxAvailable())
        instructionSets.emplace_back ("AVX", laneFilterInstructionSets::avx);

    if (instructionSets::avx512Available())
        instructionSets.emplace_back ("AVX-512", laneFilterInstructionSets::avx512);

    for (const bool revision3 : { true, false })
    {
        // Eight groups, every profile and set of active lanes twice, with different streams.
        juce::Random random (31337);
        std::vector<TestGroup> original;

        for (int n = 0; n < 8; ++n)
        {
            original.emplace_back (numSamples);
            fillRandomly (original.back(), profiles[n % 4], numSamples, random);
            // (n + n / 4) % 4 shifts the pattern for the second four groups. Groups 0 to 3 take
            // patterns 0 to 3, and groups 4 to 7 take 1, 2, 3 and 0, so each profile meets two
            // patterns.
            std::copy (std::begin (activeFlags[(n + n / 4) % 4]), std::end (activeFlags[(n + n / 4) % 4]), original.back().active);
        }

        const float drive = revision3 ? 2.8f : 1.9f;
        // Copies filtered one group at a time are the reference. Each wide run starts again from a
        // fresh copy of original.
        auto oneByOne = original;

        for (auto& group : oneByOne)
            filterLanes1 (group.view(), numSamples, revision3, drive, LadderFilter::newtonTolerance);

        for (const auto& [name, filter] : instructionSets)
        {
            for (const int width : { 2, 4, 8 })
            {
                auto wide = original;
                LaneFilterGroup views[8];

                for (size_t n = 0; n < 8; ++n)
                    views[n] = wide[n].view();

                ScopedAllocationCounter allocations;

                // Eight groups in calls of width groups each: four calls of 2, two of 4, or one of
                // 8.
                for (int first = 0; first < 8; first += width)
                    filter (views + first, width, numSamples, revision3, drive, LadderFilter::newtonTolerance);

                EXPECT_EQ (allocations.count(), 0u);

                for (size_t n = 0; n < 8; ++n)
                {
                    const auto context = ::testing::Message() << (revision3 ? "rev 3, " : "rev 1/2, ") << name << ", width " << width << ", group " << n;
                    // The output streams and the final state must both match to the bit.
                    EXPECT_TRUE (sameBits (wide[n], oneByOne[n])) << context;
                    EXPECT_TRUE (sameBits (wide[n].state, oneByOne[n].state)) << context;
                }
            }
        }

        // Against the untouched originals, a lane's state must be unchanged exactly when the lane
        // was inactive.
        for (size_t n = 0; n < 8; ++n)
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_EQ (laneUnchanged (original[n].state, oneByOne[n].state, lane), ! original[n].active[lane]) << "group " << n << ", lane " << lane;
    }
}

TEST (LaneFilter, LanesWithoutAVoiceKeepTheirState)
{
    // Only voice 5 sounds: group 1 runs alone, and the memory of voices 4, 6 and 7 must survive.
    constexpr int numSamples = 256;
    juce::Random random (5);
    TestGroup group (numSamples);
    fillRandomly (group, { 0.3f, 4.4f, 2.0f }, numSamples, random);
    const bool onlyVoice5[4] { false, true, false, false };
    std::copy (std::begin (onlyVoice5), std::end (onlyVoice5), group.active);
    const auto before = group.state;

    filterLanes1 (group.view(), numSamples, true, 2.8f, LadderFilter::newtonTolerance);

    for (const int lane : { 0, 2, 3 })
        EXPECT_TRUE (laneUnchanged (before, group.state, lane)) << "lane " << lane;

    // Lane 1 ran, so its state must have changed. This also shows that laneUnchanged can report a
    // change.
    EXPECT_FALSE (laneUnchanged (before, group.state, 1));
}

TEST (LaneFilter, ClearingALaneLeavesTheOthers)
{
    juce::Random random (9);
    TestGroup group (1);
    fillRandomly (group, { 0.3f, 4.4f, 2.0f }, 1, random);
    const auto before = group.state;

    // Lane 2 of a randomly filled state is cleared. Its stage state, stage output and lastOutput
    // must all be 0.
    group.state.clearLane (2);

    for (int stage = 0; stage < 4; ++stage)
    {
        EXPECT_EQ (group.state.state[stage][2], 0.0f);
        EXPECT_EQ (group.state.output[stage][2], 0.0f);
    }

    EXPECT_EQ (group.state.lastOutput[2], 0.0f);

    for (const int lane : { 0, 1, 3 })
        EXPECT_TRUE (laneUnchanged (before, group.state, lane)) << "lane " << lane;
}
