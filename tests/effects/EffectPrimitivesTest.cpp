/*
 * Unit tests for the effect building blocks: the delay line's sizing, reads, clamping and
 * clearing; the biquad designs against expected gains and against a run of process; the smoothing,
 * coefficient and mapping math; the LFO shapes; tempo divisions; and which units each module's
 * variants need. Most tests walk a table of cases and stream the case's input into the failure
 * message, so a failing row names itself. The biquad tests take their reference gains from
 * responseDb and measuredGainDb of the filter_measurement namespace.
 */
#include "FilterMeasurement.h"
#include "effects/Biquad.h"
#include "effects/DelayLine.h"
#include "effects/EffectMath.h"
#include "effects/ModuleVariantQuery.h"
#include "effects/TempoDivision.h"
#include <gtest/gtest.h>
#include <limits>

using namespace filter_measurement;

namespace
{
// A line holding the ramp 1, 2, ..., count, so that the sample at distance d is count + 1 - d.
DelayLine rampLine (int longestDelay, int count)
{
    DelayLine line;
    line.resize (longestDelay);
    for (int i = 1; i <= count; ++i)
        line.write (static_cast<float> (i));
    return line;
}
} // namespace

TEST (DelayLine, ResizeRoundsUpToAPowerOfTwoWithRoomForTheRead)
{
    // The cases put the size step between 120 (still 128) and 121 (256), so a line needs at least
    // 8 slots beyond its longest delay; 0 and 8 both give 16.
    const std::pair<int, int> cases[] { { 100, 128 }, { 120, 128 }, { 121, 256 }, { 0, 16 }, { 8, 16 }, { 105600, 131072 } };

    for (const auto& [longest, expected] : cases)
    {
        DelayLine line;
        line.resize (40);
        line.write (1.0f); // a used line comes back empty
        line.resize (longest);
        EXPECT_EQ (line.size, expected) << longest;
        EXPECT_EQ (line.mask, expected - 1) << longest;
        EXPECT_EQ (line.writeIndex, 0) << longest;
        EXPECT_EQ (line.buffer.size(), static_cast<size_t> (expected)) << longest;
        // Every slot must read zero, not just the count, so a reused line carries no old signal.
        EXPECT_EQ (std::count (line.buffer.begin(), line.buffer.end(), 0.0f), expected) << longest;
    }
}

TEST (DelayLine, ReadsCountBackFromTheLastWrite)
{
    const auto line = rampLine (32, 100); // 64 samples, written past the wrap

    // With 100 ramp writes, distance d reads 101 - d; d = 60 gives 41, reaching back past the wrap
    // of the 64-slot buffer.
    for (int d : { 1, 2, 17, 60 })
        EXPECT_EQ (line.read (static_cast<float> (d)), static_cast<float> (101 - d)) << d;

    // The cubic reproduces a straight line between the samples. (Between distances 1 and 2 its
    // newer neighbour is the slot about to be overwritten, the oldest sample.)
    for (float d : { 2.25f, 2.5f, 30.75f })
        EXPECT_NEAR (line.read (d), 101.0f - d, 1.0e-4f) << d;
}

TEST (DelayLine, FractionalReadFollowsTheCatmullRomKernel)
{
    DelayLine line;
    line.resize (32);
    line.write (1.0f);
    for (int i = 0; i < 9; ++i)
        line.write (0.0f); // the impulse now sits at distance 10

    // An integer distance lands on the sample itself, so no kernel weight leaks into it.
    EXPECT_EQ (line.read (10.0f), 1.0f);
    // Half-way reads weight the four neighbours by -1/16, 9/16, 9/16, -1/16, so next to the
    // impulse they read 9/16 and one slot further out -1/16.
    EXPECT_NEAR (line.read (10.5f), 0.5625f, 1.0e-6f);
    EXPECT_NEAR (line.read (9.5f), 0.5625f, 1.0e-6f);
    EXPECT_NEAR (line.read (8.5f), -0.0625f, 1.0e-6f);
    EXPECT_NEAR (line.read (11.5f), -0.0625f, 1.0e-6f);
}

TEST (DelayLine, ReadDistanceIsClampedToTheUsableRange)
{
    const auto line = rampLine (32, 100);
    // Here size is 64, so the longest usable distance is 60.
    const float longest = static_cast<float> (line.size - 4);

    const std::pair<float, float> cases[] {
        { 0.3f, 1.0f },
        { 0.0f, 1.0f },
        { -5.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { longest + 0.5f, longest },
        { 1.0e9f, longest },
        { std::numeric_limits<float>::infinity(), longest },
    };

    // Each out-of-range ask must match an exact read at its clamped distance: below 1 and NaN go
    // to 1, anything past size - 4, infinity included, goes to size - 4.
    for (const auto& [asked, readAt] : cases)
        EXPECT_EQ (line.read (asked), line.read (readAt)) << asked;
}

TEST (DelayLine, ClearSilencesTheLineEveryTimeItHeldSignal)
{
    auto line = rampLine (32, 10);
    line.clear();
    // clear keeps the write position, so ten writes still leave it at 10.
    EXPECT_EQ (line.writeIndex, 10);
    EXPECT_EQ (line.read (3.0f), 0.0f);

    line.write (0.7f);
    line.clear();
    // A second clear after one more write must zero the whole buffer again, not only the first
    // time.
    EXPECT_EQ (std::count (line.buffer.begin(), line.buffer.end(), 0.0f), line.size);
}

TEST (Biquad, DesignsMeetTheirAnalyticGains)
{
    struct Case
    {
        const char* name;
        void (*design) (Biquad&);
        std::vector<std::pair<double, double>> frequencyAndDb;
    };
    constexpr double rate = 48000.0;
    // decibels (2.0) is about 6.02 dB: a second-order low- or high-pass gains its Q at the cutoff.
    const double q2 = decibels (2.0);

    // The shelves give half their gain at the corner frequency: -12 dB reads -6 dB at 300 Hz, +15
    // dB reads 7.5 dB at 5 kHz.
    const Case cases[] {
        { "low-pass Q 2", [] (Biquad& b) { b.setLowPass (rate, 1000.0f, 2.0f); }, { { 0.0, 0.0 }, { 1000.0, q2 } } },
        { "high-pass Q 2", [] (Biquad& b) { b.setHighPass (rate, 1000.0f, 2.0f); }, { { 24000.0, 0.0 }, { 1000.0, q2 } } },
        { "peak +9 dB", [] (Biquad& b) { b.setPeaking (rate, 1000.0f, 1.2f, 9.0f); },
          { { 0.0, 0.0 }, { 1000.0, 9.0 }, { 24000.0, 0.0 } } },
        { "low shelf -12 dB", [] (Biquad& b) { b.setLowShelf (rate, 300.0f, 0.707f, -12.0f); },
          { { 0.0, -12.0 }, { 300.0, -6.0 }, { 24000.0, 0.0 } } },
        { "high shelf +15 dB", [] (Biquad& b) { b.setHighShelf (rate, 5000.0f, 0.707f, 15.0f); },
          { { 0.0, 0.0 }, { 5000.0, 7.5 }, { 24000.0, 15.0 } } },
    };

    for (const auto& c : cases)
    {
        Biquad section;
        c.design (section);
        for (const auto& [frequency, db] : c.frequencyAndDb)
            EXPECT_NEAR (responseDb (section, frequency, rate), db, 0.01) << c.name << " at " << frequency << " Hz";
    }
}

TEST (Biquad, StepRunsTheDesignedResponse)
{
    constexpr double rate = 44100.0;
    Biquad peak;
    peak.setPeaking (rate, 2000.0f, 1.2f, -9.0f);
    Biquad lowPass;
    lowPass.setLowPass (rate, 500.0f, 0.7071f);

    for (Biquad* section : { &peak, &lowPass })
        for (double frequency : { 200.0, 2000.0, 6000.0 })
        {
            // Wraps the section's per-sample process so the measurement drives the filter as audio
            // would.
            const auto run = [section] (float* samples, int count)
            {
                for (int i = 0; i < count; ++i)
                    samples[i] = section->process (samples[i]);
            };
            const double expected = responseDb (*section, frequency, rate);
            // The measured gain must land within 0.02 dB of responseDb, tying process to the
            // coefficients the design set.
            EXPECT_NEAR (measuredGainDb (run, frequency, rate, 0.5), expected, 0.02) << frequency;
        }
}

TEST (Biquad, DesignHoldsFrequencyAndQInRange)
{
    constexpr double rate = 48000.0;
    const auto coefficientsOf = [] (auto design)
    {
        Biquad b;
        design (b);
        return std::vector<float> { b.b0, b.b1, b.b2, b.a1, b.a2 };
    };

    // Equal coefficients show the design clamps its inputs: 2 Hz is raised to 10 Hz, 30 kHz is
    // lowered to 21.6 kHz (0.45 of 48 kHz), and Q 0 becomes 0.05.
    EXPECT_EQ (coefficientsOf ([] (Biquad& b) { b.setHighPass (rate, 2.0f, 0.7f); }),
               coefficientsOf ([] (Biquad& b) { b.setHighPass (rate, 10.0f, 0.7f); }));
    EXPECT_EQ (coefficientsOf ([] (Biquad& b) { b.setLowPass (rate, 30000.0f, 0.7f); }),
               coefficientsOf ([] (Biquad& b) { b.setLowPass (rate, 21600.0f, 0.7f); }));
    EXPECT_EQ (coefficientsOf ([] (Biquad& b) { b.setHighPass (rate, 800.0f, 0.0f); }),
               coefficientsOf ([] (Biquad& b) { b.setHighPass (rate, 800.0f, 0.05f); }));
}

TEST (EffectMath, SmoothTowardsStepsAndSnapsOntoTheTarget)
{
    struct Case
    {
        float coefficient, from, target, snap, expected;
    };
    // Coefficient 1 jumps straight to the target, 0.5 goes half-way; 0.999995 lands 0.000005 short
    // of 1 (or 0.00006 short of 12), inside the snap, so it snaps, while 0.99 stays 0.01 short.
    const Case cases[] {
        { 1.0f, 0.2f, 0.9f, 0.00001f, 0.9f },
        { 0.5f, 0.0f, 1.0f, 0.00001f, 0.5f },
        { 0.999995f, 0.0f, 1.0f, 0.00001f, 1.0f }, // lands within the snap
        { 0.999995f, 0.0f, 12.0f, 0.0001f, 12.0f }, // the tone stage's wider snap
        { 0.99f, 0.0f, 1.0f, 0.00001f, 0.99f },
        { 0.3f, 0.4f, 0.4f, 0.00001f, 0.4f },
    };

    for (const auto& c : cases)
    {
        float value = c.from;
        smoothTowards (c.coefficient, value, c.target, c.snap);
        EXPECT_FLOAT_EQ (value, c.expected) << c.coefficient << " " << c.from << " -> " << c.target;
        // EXPECT_FLOAT_EQ allows a few ulps, so a snapped value is also held to exact equality.
        if (c.expected == c.target)
        {
            EXPECT_EQ (value, c.target);
        }
    }
}

TEST (EffectMath, TimeConstantCoefficientGivesTheSameApproachPerBlockAndPerSample)
{
    constexpr double rate = 48000.0;
    // 960 samples at 48 kHz is 0.02 s, one time constant, so one block of that length closes 1 -
    // 1/e of the gap.
    EXPECT_NEAR (timeConstantCoefficient (960, 0.02, rate), 1.0 - std::exp (-1.0), 1.0e-6);

    const double perSample = timeConstantCoefficient (1, 0.02, rate);
    // A block of n samples must close as much as n per-sample steps: 1 - (1 - c)^n.
    for (int blockLength : { 1, 64, 512 })
        EXPECT_NEAR (timeConstantCoefficient (blockLength, 0.02, rate), 1.0 - std::pow (1.0 - perSample, blockLength), 1.0e-5)
            << blockLength;

    EXPECT_NEAR (onePoleCoefficient (1000.0f, rate), 1.0 - std::exp (-2.0 * pi * 1000.0 / rate), 1.0e-7);
}

TEST (EffectMath, MapExponentialClampsItsPosition)
{
    EXPECT_EQ (mapExponential (1.5f, 20.0f, 18000.0f), 18000.0f);
    EXPECT_EQ (mapExponential (1.0f, 20.0f, 18000.0f), 18000.0f);
    EXPECT_EQ (mapExponential (-1.0f, 20.0f, 18000.0f), 20.0f);
    // The midpoint is the geometric mean: sqrt (20 × 18000) = 600, and sqrt (0.02 × 2) = 0.2.
    EXPECT_NEAR (mapExponential (0.5f, 20.0f, 18000.0f), 600.0f, 0.01f);
    EXPECT_NEAR (mapExponential (0.5f, 0.02f, 2.0f), 0.2f, 1.0e-6f);
}

TEST (EffectMath, LfoShapes)
{
    // Phase is in cycles and wraps: 1.25 reads as 0.25, -0.5 as 0.5. The triangle starts at 1 and
    // falls to -1 at half a cycle; at 0.125 it reads 0.5 against the sine's sin (π/4).
    const std::tuple<float, float, float> phaseTriangleSine[] {
        { 0.0f, 1.0f, 0.0f },    { 0.25f, 0.0f, 1.0f },  { 0.5f, -1.0f, 0.0f }, { 0.75f, 0.0f, -1.0f },
        { 1.25f, 0.0f, 1.0f },   { -0.5f, -1.0f, 0.0f }, { 0.125f, 0.5f, 0.70710678f },
    };
    for (const auto& [phase, triangle, sine] : phaseTriangleSine)
    {
        EXPECT_NEAR (triangleWave (phase), triangle, 1.0e-6f) << phase;
        EXPECT_NEAR (sineWave (phase), sine, 1.0e-6f) << phase;
    }
}

TEST (TempoDivision, BeatsAndSyncedTimes)
{
    // Divisions below 0 read as 0 and above 8 as 8.
    const std::pair<int, double> beats[] { { -1, 0.25 }, { 0, 0.25 }, { 1, 0.375 }, { 3, 0.75 }, { 4, 1.0 },
                                           { 7, 3.0 },   { 8, 4.0 },  { 12, 4.0 } };
    for (const auto& [division, expected] : beats)
        EXPECT_EQ (divisionBeats (division), expected) << division;

    // Seconds are beats times 60 / bpm: division 0 at 120 bpm is 0.25 × 0.5 s = 0.125 s, and 1 s
    // at 90 bpm means division 5 spans 1.5 beats.
    EXPECT_EQ (syncedSeconds (0, 120.0), 0.125);
    EXPECT_EQ (syncedSeconds (4, 120.0), 0.5);
    EXPECT_EQ (syncedSeconds (8, 120.0), 2.0);
    EXPECT_DOUBLE_EQ (syncedSeconds (5, 90.0), 1.0);
}

TEST (ModuleVariantQuery, EachModulePreparesTheUnitsItsVariantsCanSelect)
{
    // The slot's units in their order, with the effect types each runs.
    const std::pair<const char*, std::vector<EffectType>> units[] {
        { "chorus", { EffectType::chorus, EffectType::jun6 } }, { "delay", { EffectType::delay } },
        { "reverb", { EffectType::reverb } },                   { "tape echo", { EffectType::tapeEcho } },
        { "pitch delay", { EffectType::psDelay } },             { "flanger", { EffectType::flanger } },
        { "bl-20 flanger", { EffectType::bl20Flanger } },       { "phaser", { EffectType::phaser } },
        { "compressor", { EffectType::compressor } },           { "multiband", { EffectType::multiband } },
        { "bitcrusher", { EffectType::bitcrusher } },           { "multi filter", { EffectType::multiFilter } },
        { "param eq", { EffectType::paramEq } },                { "stereo pan", { EffectType::stereoPan } },
        { "distortion", { EffectType::distortion } },           { "chop", { EffectType::chop } },
        { "grain", { EffectType::grain } },                     { "bbd", { EffectType::bbd } },
        { "spectral", { EffectType::spectral } },
    };
    // Each entry lists the units in the order of units, not in the order of the module's variants.
    const char* expected[] {
        "compressor, multiband, distortion",
        "bitcrusher",
        "chop",
        "grain",
        "chorus, flanger, bl-20 flanger, phaser, stereo pan",
        "multi filter, param eq, spectral",
        "delay, tape echo, pitch delay, bbd",
        "reverb",
        "",
    };

    // The loop runs up to and including numEffectModules, so expected needs an entry for that
    // index as well.
    for (int module = 0; module <= numEffectModules; ++module)
    {
        juce::StringArray prepared;
        const auto variants = getModuleVariants (module);
        for (const auto& [name, types] : units)
            if (std::any_of (types.begin(), types.end(), [&] (EffectType t) { return variantsContainType (variants, t); }))
                prepared.add (name);

        EXPECT_EQ (prepared.joinIntoString (", "), expected[module]) << module;
    }

    // none is the type no variant selects, so no module may report it.
    EXPECT_FALSE (variantsContainType (getModuleVariants (0), EffectType::none));
}
