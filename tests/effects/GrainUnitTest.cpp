#include "EffectUnitFixture.h"
#include "PowerPerBin.h"
#include "effects/GrainUnit.h"
#include <functional>

using namespace effect_fixture;
using power_per_bin::dominantFrequency;
using power_per_bin::powerShare;

namespace
{
constexpr int classic = 0, crystal = 1;

// Knobs: size, texture, pitch, spread, feedback, jitter.
EffectParams grainParams (int mode, std::array<float, 6> knobs, bool reverse = false, bool freeze = false)
{
    EffectParams params;
    params.knobs = knobs;
    params.sel = mode;
    params.s1 = reverse;
    params.s2 = freeze;
    params.mix = 1.0f;
    return params;
}

std::vector<float> sine (double hz, double seconds, double sampleRate)
{
    std::vector<float> s (static_cast<size_t> (seconds * sampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float> (0.5 * std::sin (6.283185307179586 * hz * static_cast<double> (i) / sampleRate));
    return s;
}

// Runs a mono signal through both channels in blocks; afterBlock sees the unit after each one.
std::vector<float> run (GrainUnit& unit, std::vector<float> signal, int blockSize = 64,
                        const std::function<void (const GrainUnit&)>& afterBlock = {})
{
    std::vector<float> right = signal;
    for (size_t start = 0; start < signal.size(); start += static_cast<size_t> (blockSize))
    {
        const int n = static_cast<int> (std::min (static_cast<size_t> (blockSize), signal.size() - start));
        unit.process (signal.data() + start, right.data() + start, n);
        if (afterBlock)
            afterBlock (unit);
    }
    return signal;
}
} // namespace

TEST (GrainUnit, KnobsSetGrainLengthSpawnIntervalPitchAndGains)
{
    struct Case
    {
        double rate;
        int mode;
        float size, texture, pitch, feedbackKnob;
        float length, interval, ratio, normalisation, feedbackGain;
    };
    const Case cases[] {
        // 10 ms grains at an overlap of 1.2.
        { 44100.0, classic, 0.0f, 0.0f, 0.0f, 0.0f, 441.0f, 367.5f, 0.5f, 2.3735f, 0.0f },
        // Dense texture asks for 55.1 samples, raised to 64.
        { 44100.0, classic, 0.0f, 1.0f, 1.0f, 0.0f, 441.0f, 64.0f, 2.0f, 0.9905f, 0.0f },
        { 44100.0, crystal, 1.0f, 1.0f, 1.0f, 0.0f, 22050.0f, 2756.25f, 4.0f, 0.9192f, 0.0f },
        // 3 x 0.5 = 1.5 rounds away from zero, to the third harmonic; 1.47 rounds to the octave.
        { 44100.0, crystal, 0.0f, 0.0f, 0.5f, 0.0f, 2646.0f, 2205.0f, 3.0f, 2.3735f, 0.0f },
        { 44100.0, crystal, 0.0f, 0.0f, 0.49f, 0.0f, 2646.0f, 2205.0f, 2.0f, 2.3735f, 0.0f },
        // Sparse grains (overlap 1): the feedback is scaled to min (0.95 / 1.3, 1) x 0.75.
        { 4000.0, classic, 0.0f, 0.0f, 0.5f, 1.0f, 40.0f, 64.0f, 1.0f, 2.6f, 0.5481f },
        { 48000.0, classic, 1.0f, 1.0f, 0.5f, 1.0f, 12000.0f, 1500.0f, 1.0f, 0.9192f, 0.1938f },
    };

    for (const auto& c : cases)
    {
        GrainUnit unit;
        unit.prepare (c.rate);
        unit.setParameters (grainParams (c.mode, { c.size, c.texture, c.pitch, 0.5f, c.feedbackKnob, 0.0f }));

        const auto where = std::to_string (c.rate) + " Hz, mode " + std::to_string (c.mode) + ", size "
                           + std::to_string (c.size) + ", texture " + std::to_string (c.texture) + ", pitch "
                           + std::to_string (c.pitch);
        EXPECT_NEAR (unit.grainLength, c.length, 1.0e-4f * c.length) << where;
        EXPECT_NEAR (unit.spawnInterval, c.interval, 1.0e-4f * c.interval) << where;
        EXPECT_NEAR (unit.pitchRatio, c.ratio, 1.0e-6f) << where;
        EXPECT_NEAR (unit.normalisation, c.normalisation, 1.0e-3f) << where;
        EXPECT_NEAR (unit.feedbackGain, c.feedbackGain, 1.0e-3f) << where;
    }
}

// Every grain, at the longest size, widest spread, fullest jitter and every ratio, forwards and
// backwards, reads inside its ring for its whole life without leaning on the read's clamp. The
// distance moves linearly with the position, so its ends bound it.
TEST (GrainUnit, ReadDistancesStayInsideTheRingAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int mode : { classic, crystal })
            for (float pitch : { 0.0f, 0.5f, 1.0f })
                for (bool reverse : { false, true })
                {
                    GrainUnit unit;
                    unit.prepare (rate);
                    unit.setParameters (grainParams (mode, { 1.0f, 1.0f, pitch, 1.0f, 0.0f, 1.0f }, reverse));

                    // Grains live at least 32 samples, so blocks of 16 see each one.
                    constexpr int blockSize = 16;
                    float nearest = 1.0e9f, farthest = 0.0f;
                    int born = 0;
                    const auto length = static_cast<size_t> (40.0f * unit.spawnInterval);
                    run (unit, std::vector<float> (length), blockSize, [&] (const GrainUnit& u)
                    {
                        for (const auto& grain : u.grains)
                        {
                            if (! grain.active)
                                continue;
                            born += grain.position <= blockSize ? 1 : 0;
                            for (float d : { grain.readDistanceAt (0.0f), grain.readDistanceAt (grain.length - 1.0f) })
                            {
                                nearest = std::min (nearest, d);
                                farthest = std::max (farthest, d);
                            }
                        }
                    });

                    const auto where = std::to_string (rate) + " Hz, mode " + std::to_string (mode) + ", pitch "
                                       + std::to_string (pitch) + (reverse ? ", reverse" : ", forward");
                    EXPECT_GE (born, 30) << where;
                    EXPECT_GE (nearest, 1.0f) << where;
                    EXPECT_LE (farthest, static_cast<float> (unit.bufferSize - 4)) << where;
                }
}

// 480 Hz and grain clocks of 10000 or 20000 samples at 48 kHz put the shifted tone on one of the
// lines that the grain clock leaves in the spectrum.
TEST (GrainUnit, GrainsSoundAtThePitchRatio)
{
    struct Case
    {
        const char* name;
        int mode;
        float pitch;
        double ratio;
    };
    const Case cases[] {
        { "classic, pitch 0: an octave down", classic, 0.0f, 0.5 },
        { "classic, pitch 0.75: a tritone up", classic, 0.75f, 1.41421356 },
        { "classic, pitch 1: an octave up", classic, 1.0f, 2.0 },
        { "crystal, pitch 0.5: the third harmonic", crystal, 0.5f, 3.0 },
        { "crystal, pitch 1: two octaves up", crystal, 1.0f, 4.0 },
    };

    constexpr double rate = 48000.0, frequency = 480.0;
    constexpr int order = 16;
    for (const auto& c : cases)
    {
        GrainUnit unit;
        unit.prepare (rate);
        unit.setParameters (grainParams (c.mode, { 1.0f, 0.0f, c.pitch, 0.0f, 0.0f, 0.0f }));
        const auto output = run (unit, sine (frequency, 4.0, rate));

        const double measured = dominantFrequency (output, output.size() - (1u << order), order, rate);
        EXPECT_NEAR (measured, frequency * c.ratio, 0.005 * frequency * c.ratio) << c.name;
    }
}

// A rising sawtooth read forwards keeps rising between its resets; read backwards it falls.
TEST (GrainUnit, ReverseGrainsPlayThePastBackwards)
{
    struct Case
    {
        float pitch;
        bool reverse;
        bool rises;
    };
    const Case cases[] {
        { 0.5f, false, true },
        { 0.0f, false, true },
        { 0.5f, true, false },
        { 1.0f, true, false },
    };

    constexpr double rate = 48000.0;
    std::vector<float> sawtooth (static_cast<size_t> (2.0 * rate));
    for (size_t i = 0; i < sawtooth.size(); ++i)
        sawtooth[i] = static_cast<float> (i % 100) * 0.01f - 0.5f;

    for (const auto& c : cases)
    {
        GrainUnit unit;
        unit.prepare (rate);
        unit.setParameters (grainParams (classic, { 1.0f, 0.0f, c.pitch, 0.0f, 0.0f, 0.0f }, c.reverse));
        const auto output = run (unit, sawtooth);

        const size_t from = static_cast<size_t> (rate);
        int rising = 0;
        for (size_t i = from; i + 1 < output.size(); ++i)
            rising += output[i + 1] > output[i] ? 1 : 0;
        const double share = rising / static_cast<double> (output.size() - from - 1);

        const auto where = std::string ("pitch ") + std::to_string (c.pitch) + (c.reverse ? ", reverse" : ", forward");
        if (c.rises)
        {
            EXPECT_GT (share, 0.8) << where;
        }
        else
        {
            EXPECT_LT (share, 0.2) << where;
        }
    }
}

// Frozen, the rings keep what they hold while new input arrives, and the grains go on playing the
// held tone; released, recording starts again.
TEST (GrainUnit, FreezeHoldsTheRingsWhileGrainsPlayOn)
{
    constexpr double rate = 48000.0, frequency = 480.0;
    const std::array<float, 6> knobs { 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f };
    GrainUnit unit;
    unit.prepare (rate);
    unit.setParameters (grainParams (classic, knobs));
    // Longer than the ring, so that every part of it holds the tone.
    run (unit, sine (frequency, 3.0, rate));

    unit.setParameters (grainParams (classic, knobs, false, true));
    const auto heldLeft = unit.bufferLeft, heldRight = unit.bufferRight;
    const auto noise = makeSignal (Signal::noise, rate, 1.0).left;
    const auto frozenOutput = run (unit, noise);

    EXPECT_TRUE (unit.bufferLeft == heldLeft && unit.bufferRight == heldRight);
    constexpr int order = 15;
    EXPECT_NEAR (dominantFrequency (frozenOutput, frozenOutput.size() - (1u << order), order, rate), frequency, 0.01 * frequency);
    EXPECT_GT (powerShare (frozenOutput, frozenOutput.size() - (1u << order), order, rate, 400.0, 560.0), 0.9);

    unit.setParameters (grainParams (classic, knobs));
    run (unit, std::vector<float> (noise.begin(), noise.begin() + 4800));
    EXPECT_FALSE (unit.bufferLeft == heldLeft);
}

// Jitter detunes each grain by at most 0.6 %, from the slot's seeded generator, so a render after
// a new preparation draws the same detunings and repeats bit for bit.
TEST (GrainUnit, JitterStaysWithinItsRangeAndRepeatsAfterRePreparation)
{
    constexpr double rate = 48000.0;
    const auto module = static_cast<int> (EffectModule::grain);
    EffectParams params = grainParams (classic, { 0.3f, 1.0f, 0.75f, 1.0f, 0.5f, 1.0f });
    const float ratio = std::sqrt (2.0f);

    FxSlot slot;
    const auto renderCollectingRates = [&] (std::vector<float>& rates)
    {
        auto signal = makeSignal (Signal::noise, rate, 1.0);
        constexpr int blockSize = 64;
        for (size_t start = 0; start < signal.left.size(); start += blockSize)
        {
            slot.setParameters (EffectType::grain, params, true, timeConstantCoefficient (blockSize, 0.02, rate));
            slot.process (signal.left.data() + start, signal.right.data() + start, blockSize);
            for (const auto& grain : slot.grain->grains)
                if (grain.active && grain.position <= blockSize)
                    rates.push_back (grain.rate);
        }
        return signal;
    };

    slot.prepare (rate, module);
    std::vector<float> firstRates;
    const auto first = renderCollectingRates (firstRates);

    ASSERT_GT (firstRates.size(), 20u);
    const auto [lowest, highest] = std::minmax_element (firstRates.begin(), firstRates.end());
    EXPECT_GE (*lowest, ratio * 0.994f);
    EXPECT_LE (*highest, ratio * 1.006f);
    EXPECT_LT (*lowest, ratio * 0.998f);
    EXPECT_GT (*highest, ratio * 1.002f);

    slot.reset();
    slot.prepare (96000.0, module);
    std::vector<float> ignored;
    renderCollectingRates (ignored);

    slot.reset();
    slot.prepare (rate, module);
    std::vector<float> secondRates;
    const auto second = renderCollectingRates (secondRates);
    EXPECT_EQ (secondRates, firstRates);
    EXPECT_TRUE (sameBits (second, first));
}

// At full feedback with the longest, densest grains the fed-back cloud still dies away: the
// feedback is scaled down by the overlap that the normalisation makes up for. Without spread or
// jitter the grains add up in phase, the worst case for the loop. Crystal reverse grains come
// round only every 2 s, so 9 s see just a few passes.
TEST (GrainUnit, FullFeedbackDiesAway)
{
    constexpr double rate = 48000.0;
    for (int mode : { classic, crystal })
        for (bool reverse : { false, true })
        {
            GrainUnit unit;
            unit.prepare (rate);
            unit.setParameters (grainParams (mode, { 1.0f, 1.0f, 0.5f, 0.0f, 1.0f, 0.0f }, reverse));
            const auto output = run (unit, followedBySilence (makeSignal (Signal::noise, rate, 1.0), rate, 9.0).left);

            const std::vector<float> lastSecond (output.end() - 48000, output.end());
            EXPECT_LT (peakOf (Stereo { lastSecond, lastSecond }), 0.01f) << "mode " << mode << (reverse ? ", reverse" : "");
        }
}

TEST (GrainUnit, AFullPoolSkipsTheNewGrain)
{
    GrainUnit unit;
    unit.prepare (48000.0);
    for (auto& grain : unit.grains)
    {
        grain.active = true;
        grain.position = 7.0f;
        grain.length = 100.0f;
    }
    const auto before = unit.grains;
    unit.random.setSeed (1);

    unit.spawnGrain();

    for (size_t g = 0; g < before.size(); ++g)
    {
        EXPECT_EQ (unit.grains[g].position, before[g].position) << g;
        EXPECT_EQ (unit.grains[g].length, before[g].length) << g;
    }
    // No random numbers are drawn for a grain that does not start.
    EXPECT_EQ (unit.random.nextInt(), juce::Random (1).nextInt());
}
