#include "engine/EnvelopeLanes.h"
#include "engine/InstructionSets.h"
#include "engine/RandomStreamLanes.h"
#include "engine/VoiceGroupLanes.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
using shared_test_values::oversampledRate;
constexpr int maxBlock = 300;

// The seven streams of one lane group.
struct GroupStreams
{
    GroupStreams()
    {
        for (auto* stream : { &filterInput, &g, &k, &inputGain, &outputGain, &gainLeft, &gainRight })
            stream->assign (4 * maxBlock, 0.0f);
    }

    LaneStreams forLane (int lane)
    {
        return { filterInput.data(), g.data(), k.data(), inputGain.data(), outputGain.data(), gainLeft.data(), gainRight.data(), lane };
    }

    std::vector<float> filterInput, g, k, inputGain, outputGain, gainLeft, gainRight;
};

using shared_test_values::sameBits;

// What the group renderer must leave in a voice just as the voice's own lane route does.
void expectSameVoice (const Voice& a, const Voice& b)
{
    EXPECT_TRUE (sameBits (a.currentPitch, b.currentPitch));
    EXPECT_TRUE (sameBits (a.glideOffset, b.glideOffset));
    EXPECT_TRUE (sameBits (a.oscA.phase, b.oscA.phase));
    EXPECT_TRUE (sameBits (a.oscB.triangleState, b.oscB.triangleState));
    EXPECT_TRUE (sameBits (a.oscA.output, b.oscA.output));
    EXPECT_TRUE (sameBits (a.oscB.wrapFraction, b.oscB.wrapFraction));
    EXPECT_EQ (a.oscA.wrapped, b.oscA.wrapped);
    EXPECT_EQ (a.oscB.wrapped, b.oscB.wrapped);
    EXPECT_TRUE (sameBits (a.ampEnv.level, b.ampEnv.level));
    EXPECT_EQ (a.ampEnv.stage, b.ampEnv.stage);
    EXPECT_TRUE (sameBits (a.filterEnv.level, b.filterEnv.level));
    EXPECT_TRUE (sameBits (a.fadeGain, b.fadeGain));
    EXPECT_TRUE (sameBits (a.incrementA, b.incrementA));
    EXPECT_TRUE (sameBits (a.incrementB, b.incrementB));
    EXPECT_TRUE (sameBits (a.filter.g, b.filter.g));
    EXPECT_TRUE (sameBits (a.filter.k, b.filter.k));
    EXPECT_EQ (a.phaseRandom.getSeed(), b.phaseRandom.getSeed());
    EXPECT_EQ (a.note, b.note);
    EXPECT_EQ (a.stealing, b.stealing);
    EXPECT_EQ (a.released, b.released);
}
} // namespace

// Voices rendered lanes wide (one group of four, or two or four groups at once) and one by one
// through their own lane route, from the same start: every stream value, every gain and the voices'
// state after each block agree bit for bit. On the way lanes start, are stolen (the new note
// entering within a block), released, silenced and left free, under patches that switch every
// branch of the sample path.
template <size_t width, typename Renderer>
void expectLanesEqualOneByOne (Renderer renderLanes)
{
    struct Patch
    {
        const char* what;
        void (*setUp) (EngineParams&);
    };

    const Patch patches[] {
        { "saw A, silent saw B, drift", [] (EngineParams& p) { p.oscBSaw = true; p.mixB = 0.0f; p.drift = 0.4f; p.filtEnvAmt = 0.4f; p.fDec = 0.5f; p.fSus = 0.6f; } },
        { "every waveform, sync, noise, resonance, rev 1/2, wheel and poly-mod everywhere",
          [] (EngineParams& p)
          {
              p.oscAPulse = p.oscASync = p.oscBSaw = p.oscBTri = p.oscBPulse = true;
              p.oscAPW = 0.3f, p.oscBPW = 0.7f, p.oscBFreq = 7.0f, p.mixB = 0.8f, p.mixNoise = 0.4f;
              p.reso = 0.97f, p.filtRev = 0, p.cutoff = 0.5f, p.filtEnvAmt = 0.5f, p.fDec = 0.3f, p.fSus = 0.2f;
              p.wmFreqA = p.wmFreqB = p.wmPWA = p.wmPWB = p.wmFilter = true;
              p.pmOscB = 0.5f, p.pmFiltEnv = 0.3f, p.pmToFreqA = p.pmToPWA = p.pmToFilter = true;
              p.velFilter = 0.7f, p.velAmp = 0.6f, p.drift = 1.0f;
          } },
        { "low B without keyboard, glide, attack and release, half keyboard tracking",
          [] (EngineParams& p)
          {
              p.oscBLo = true, p.oscBKbd = false, p.oscBTri = true, p.mixB = 0.5f, p.pmOscB = 1.0f, p.pmToFreqA = true;
              p.glideMode = 1, p.glideTime = 0.05f, p.aAtk = 0.3f, p.aSus = 0.4f, p.aRel = 0.2f, p.filtKbd = 1, p.relOn = false;
          } },
        // Without drift the voices keep step: all lanes reach each stage together, and with
        // sustain 0 they fall into their tails and end.
        { "no drift, sustain 0", [] (EngineParams& p) { p.drift = 0.0f; p.aDec = 0.15f; p.aSus = 0.0f; p.fSus = 0.0f; p.filtEnvAmt = 0.7f; } },
    };

    std::vector<int> blockSizes { 256, 1, 97, 300, 33, 256, 128, 5, 300, 211, 64 };
    blockSizes.resize (blockSizes.size() + 30, 300); // long enough for the released voice to end

    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.what);
        EngineParams params;
        patch.setUp (params);

        std::array<Voice, width> grouped, single;

        for (size_t lane = 0; lane < width; ++lane)
            grouped[lane].prepare (oversampledRate, 4 + (int) lane, 4);

        grouped[0].start (48, 1.0f, -1.0f, false);
        grouped[1].start (55, 0.5f, -1.0f, false);
        grouped[2].start (64, 0.2f, 57.0f, false);
        grouped[3].start (41, 0.8f, -1.0f, false);

        // The second group starts with one voice only, the third with three; the others come in later.
        if constexpr (width >= 8)
            grouped[6].start (67, 0.6f, -1.0f, false);

        if constexpr (width == 16)
        {
            grouped[8].start (43, 0.7f, -1.0f, false);
            grouped[9].start (58, 0.4f, 52.0f, false);
            grouped[11].start (70, 1.0f, -1.0f, false);
        }

        single = grouped;

        std::vector<float> modulation (maxBlock);
        std::array<GroupStreams, width / 4> groupedStreams, singleStreams;
        std::array<float, width> detune {}, gainLeft {}, gainRight {};

        for (size_t lane = 0; lane < width; ++lane)
        {
            detune[lane] = -12.0f + 5.0f * (float) lane;
            gainLeft[lane] = 1.2f - 0.1f * (float) lane;
            gainRight[lane] = 0.7f + 0.08f * (float) lane;
        }

        int sampleCount = 0;

        for (int block = 0; block < (int) blockSizes.size(); ++block)
        {
            SCOPED_TRACE (block);
            const int n = blockSizes[(size_t) block];

            for (auto* voices : { &grouped, &single })
            {
                auto& v = *voices;

                if (block == 2)
                    v[1].startOrSteal (60, 0.9f, -1.0f, 2); // its 2.5 ms fade ends inside block 5
                if (block == 5)
                    v[0].release (true);
                if (block == 6)
                    v[3].start (72, 0.7f, -1.0f, false);
                if (block == 8)
                    v[2].kill();
                if (block == 9)
                    v[3].startOrSteal (50, 0.4f, -1.0f, 1);

                if constexpr (width >= 8)
                {
                    if (block == 1)
                        v[4].start (36, 0.9f, -1.0f, false);
                    if (block == 3)
                        v[7].start (79, 0.3f, -1.0f, false);
                    if (block == 4)
                        v[6].startOrSteal (62, 0.5f, -1.0f, 3);
                    if (block == 7)
                        v[4].release (true);
                }

                if constexpr (width == 16)
                {
                    if (block == 2)
                        for (size_t voice = 12; voice < 16; ++voice)
                            v[voice].start (30 + 7 * (int) voice, 0.5f, -1.0f, false);
                    if (block == 3)
                        v[9].startOrSteal (65, 0.8f, -1.0f, 2);
                    if (block == 6)
                        v[13].release (true);
                    if (block == 10)
                        v[11].kill();
                }

                for (auto& voice : v)
                    if (voice.isSounding())
                        voice.updateBlock (params, (float) n / 44100.0f);
            }

            // A revision switch under a steady cutoff must still reach every lane's filter controls.
            if (block == 25)
                params.filtRev = 1 - params.filtRev;

            // The resonance glides through the table's segments, and lanes leave theirs apart.
            if (block == 12)
                params.reso = 0.85f - 0.7f * params.reso;

            for (int i = 0; i < n; ++i)
                modulation[(size_t) i] = 0.6f * (float) std::sin (0.01 * (sampleCount + i));

            sampleCount += n;
            std::array<Voice*, width> groupedVoices {};
            std::array<LaneStreams, width> streams {};

            for (size_t lane = 0; lane < width; ++lane)
            {
                groupedVoices[lane] = &grouped[lane];
                streams[lane] = groupedStreams[lane / 4].forLane ((int) lane % 4);
            }

            const auto active = renderLanes (groupedVoices, params, n, modulation.data(), 0.7f, detune, gainLeft, gainRight, streams);

            for (size_t lane = 0; lane < width; ++lane)
            {
                SCOPED_TRACE (lane);
                auto& voice = single[lane];
                auto& mine = singleStreams[lane / 4];
                const auto& theirs = groupedStreams[lane / 4];
                const auto l = lane % 4;
                const bool rendered = (voice.isSounding() || voice.stealing)
                                      && voice.renderLanes (params, n, modulation.data(), 0.7f, detune[lane], gainLeft[lane], gainRight[lane],
                                                            mine.forLane ((int) l));
                ASSERT_EQ (active[lane], rendered);

                if (! rendered)
                    continue;

                for (int i = 0; i < n; ++i)
                {
                    const auto at = (size_t) (4 * i) + l;

                    for (auto stream : { &GroupStreams::filterInput, &GroupStreams::g, &GroupStreams::k, &GroupStreams::inputGain,
                                         &GroupStreams::outputGain, &GroupStreams::gainLeft, &GroupStreams::gainRight })
                        ASSERT_TRUE (sameBits ((theirs.*stream)[at], (mine.*stream)[at])) << "sample " << i;
                }

                expectSameVoice (grouped[lane], voice);
            }
        }

        // The scenario went where it was meant to: the stolen voices play their new notes, and the
        // released one has ended.
        EXPECT_EQ (grouped[1].note, 60);
        EXPECT_EQ (grouped[3].note, 50);
        EXPECT_FALSE (grouped[0].isSounding());

        if constexpr (width >= 8)
        {
            EXPECT_EQ (grouped[6].note, 62);
            EXPECT_FALSE (grouped[4].isSounding());
        }

        if constexpr (width == 16)
        {
            EXPECT_EQ (grouped[9].note, 65);
            EXPECT_FALSE (grouped[13].isSounding());
        }
    }
}

TEST (VoiceGroupLanes, EqualTheOneByOneLaneRouteBitForBit)
{
    expectLanesEqualOneByOne<4> (renderVoiceGroupLanes);
}

TEST (VoiceGroupLanes, PairsOfGroupsEqualTheOneByOneLaneRouteBitForBit)
{
    if (! instructionSets::avxAvailable())
        GTEST_SKIP() << "no AVX on this processor";

    expectLanesEqualOneByOne<8> (renderVoiceGroupPairLanes);
}

TEST (VoiceGroupLanes, FourGroupsEqualTheOneByOneLaneRouteBitForBit)
{
    if (! instructionSets::avx512Available())
        GTEST_SKIP() << "no AVX-512 on this processor";

    expectLanesEqualOneByOne<16> (renderFourVoiceGroupLanes);
}

// Four envelopes run one by one and four lanes wide agree at every sample, through every stage and
// its way out: together (the path for lanes sharing a stage, with and without the linear tail, and a
// long decay that stalls short of its sustain level) and apart, with and without the linear tail, a
// stalling decay, and a sustain of 0 that ends in the tail.
TEST (EnvelopeLanes, FollowTheOneVoiceEnvelopeBitForBit)
{
    struct Lane
    {
        float attack, decay, sustain, release;
        bool linearTail;
        int releaseAt;
    };

    const Lane together[4] {
        { 0.002f, 0.01f, 0.0f, 0.01f, true, 100000 },
        { 0.002f, 0.01f, 0.0f, 0.01f, true, 100000 },
        { 0.002f, 0.01f, 0.0f, 0.01f, true, 100000 },
        { 0.002f, 0.01f, 0.0f, 0.01f, true, 100000 },
    };

    const Lane togetherWithoutTail[4] {
        { 0.002f, 0.01f, 0.3f, 0.01f, false, 100000 },
        { 0.002f, 0.01f, 0.3f, 0.01f, false, 100000 },
        { 0.002f, 0.01f, 0.3f, 0.01f, false, 100000 },
        { 0.002f, 0.01f, 0.3f, 0.01f, false, 100000 },
    };

    const Lane togetherStalling[4] {
        { 0.01f, 0.3f, 0.5f, 0.02f, true, 90000 },
        { 0.01f, 0.3f, 0.5f, 0.02f, true, 90000 },
        { 0.01f, 0.3f, 0.5f, 0.02f, true, 90000 },
        { 0.01f, 0.3f, 0.5f, 0.02f, true, 90000 },
    };

    const Lane apart[4] {
        { 0.01f, 0.3f, 0.5f, 0.02f, true, 90000 },  // the decay stalls and snaps to sustain
        { 0.001f, 0.005f, 0.7f, 0.05f, false, 3000 }, // released early, no tail: straight to idle
        { 0.05f, 0.02f, 0.0f, 0.01f, true, 200000 },  // sustain 0: into the tail from the sustain
        { 0.003f, 0.01f, 0.3f, 0.03f, true, 20000 },
    };

    const std::pair<const char*, const Lane*> cases[] { { "together", together },
                                                        { "together without tail", togetherWithoutTail },
                                                        { "together, the decay stalling", togetherStalling },
                                                        { "apart", apart } };

    for (const auto& [name, lanes] : cases)
    {
        SCOPED_TRACE (name);
        Envelope single[4];
        EnvelopeLanes<Float4> grouped;

        for (int lane = 0; lane < 4; ++lane)
        {
            auto& envelope = single[lane];
            envelope.sampleRate = 176400.0f;
            envelope.tailStep = 0.0001f / (176400.0f * 0.01f);
            envelope.linearTail = lanes[lane].linearTail;
            envelope.setTimes (lanes[lane].attack, lanes[lane].decay, lanes[lane].sustain, lanes[lane].release);
            envelope.stage = Envelope::attackStage;
            grouped.loadLane (lane, envelope);
        }

        bool reachedSustain[4] {};

        for (int i = 0; i < 120000; ++i)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                if (i == lanes[lane].releaseAt)
                {
                    single[lane].stage = Envelope::releaseStage;
                    grouped.stage.setLane (lane, static_cast<float> (Envelope::releaseStage));
                }
            }

            const Float4 levels = grouped.next();

            for (int lane = 0; lane < 4; ++lane)
            {
                ASSERT_TRUE (sameBits (levels.lane (lane), single[lane].next())) << "lane " << lane << ", sample " << i;
                ASSERT_EQ (static_cast<int> (grouped.stage.lane (lane)), single[lane].stage) << "lane " << lane << ", sample " << i;
                reachedSustain[lane] = reachedSustain[lane] || single[lane].stage == Envelope::sustainStage;
            }
        }

        // Every lane went all the way, through its sustain into silence.
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_TRUE (reachedSustain[lane]) << lane;
            EXPECT_EQ (single[lane].stage, Envelope::idleStage) << lane;
        }
    }
}

// The noise is drawn from each voice's juce::Random; the inline streams must draw the same numbers, and
// skip them as drawing would.
TEST (RandomStream, DrawsWhatJuceRandomDraws)
{
    const juce::int64 seeds[] { 0, 4660, 31 * 104729 + 4660, 0xffffffffffffLL, 12513025 };
    RandomStreamLanes lanes;

    for (int lane = 0; lane < 4; ++lane)
        lanes.setSeed (lane, seeds[lane + 1]);

    for (const auto seed : seeds)
    {
        juce::Random reference (seed);
        RandomStream stream { seed };

        for (int i = 0; i < 100000; ++i)
            ASSERT_TRUE (sameBits (stream.nextFloat(), reference.nextFloat())) << "seed " << seed << ", draw " << i;

        EXPECT_EQ (stream.seed, reference.getSeed());
    }

    // A jump over any number of draws lands where drawing them does.
    for (const int draws : { 0, 1, 2, 1023, 65539 })
    {
        juce::Random reference (seeds[2]);
        RandomStream stream { seeds[2] };

        for (int i = 0; i < draws; ++i)
            reference.nextFloat();

        stream.skip (draws);
        EXPECT_EQ (stream.seed, reference.getSeed()) << draws << " draws";
    }

    juce::Random references[4] { juce::Random (seeds[1]), juce::Random (seeds[2]), juce::Random (seeds[3]), juce::Random (seeds[4]) };

    for (int i = 0; i < 100000; ++i)
    {
        const Float4 drawn = lanes.nextFloat();

        for (int lane = 0; lane < 4; ++lane)
            ASSERT_TRUE (sameBits (drawn.lane (lane), references[lane].nextFloat())) << "lane " << lane << ", draw " << i;
    }

    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (lanes.getSeed (lane), references[lane].getSeed());
}
