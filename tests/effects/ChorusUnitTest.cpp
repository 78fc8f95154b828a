#include "effects/ChorusUnit.h"
#include "effects/FxSlot.h"
#include "support/SharedTestValues.h"
#include "UnitRun.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numeric>
#include <vector>

using namespace unit_run;

namespace
{
using shared_test_values::pi;
constexpr float chorusSmoothing = 0.62f;
constexpr float jun6Smoothing = 0.55f;

// Unit impulses every spacing samples, on the left only or on both channels.
Stereo impulseTrain (size_t length, size_t spacing, bool leftOnly = false)
{
    Stereo c { std::vector<float> (length), std::vector<float> (length) };
    for (size_t i = 0; i < length; i += spacing)
        c.left[i] = c.right[i] = 1.0f;
    if (leftOnly)
        std::fill (c.right.begin(), c.right.end(), 0.0f);
    return c;
}

// What the unit added on top of its share of the dry signal: the wet times mix.
std::vector<float> wetPart (const std::vector<float>& out, const std::vector<float>& in, float mix)
{
    std::vector<float> wet (out.size());
    for (size_t i = 0; i < out.size(); ++i)
        wet[i] = out[i] - (1.0f - 0.5f * mix) * in[i];
    return wet;
}

double sumOf (const std::vector<float>& x, size_t from, size_t to)
{
    return std::accumulate (x.begin() + static_cast<std::ptrdiff_t> (from), x.begin() + static_cast<std::ptrdiff_t> (std::min (to, x.size())), 0.0);
}

ChorusUnit chorusUnit (double sampleRate, float rateHz, float depthMs, float delayMs, float feedback, int voices,
                       bool triangle, bool stereo, float mix)
{
    ChorusUnit unit;
    unit.prepare (sampleRate);
    unit.setParameters (rateHz, depthMs, delayMs, feedback, voices, triangle, stereo, mix);
    return unit;
}

ChorusUnit jun6Unit (double sampleRate, float rateHz, float depthMs, float phaseDegrees, float mix)
{
    ChorusUnit unit;
    unit.prepare (sampleRate);
    unit.mode = 1;
    unit.setJun6Parameters (rateHz, depthMs, phaseDegrees, mix);
    return unit;
}

// The tap distance in samples at which each impulse of a train comes back, per channel, found from
// the centre of its echo: the line is written before it is read, and the wet smoothing lags by
// (1 - c) / c samples.
struct DelayTrace
{
    std::vector<double> seconds, left, right;
};

DelayTrace traceDelay (ChorusUnit& unit, double sampleRate, double seconds, float smoothing)
{
    // The odd sample keeps the impulses from meeting the LFO at the same few phases cycle after cycle.
    const auto spacing = static_cast<size_t> (0.03 * sampleRate) + 1;
    const auto in = impulseTrain (static_cast<size_t> (seconds * sampleRate), spacing);
    const auto out = runUnit (unit, in);
    const auto wetLeft = wetPart (out.left, in.left, 1.0f);
    const auto wetRight = wetPart (out.right, in.right, 1.0f);
    const double lag = (1.0 - smoothing) / smoothing;

    const auto distance = [&] (const std::vector<float>& wet, size_t start)
    {
        double weight = 0.0, moment = 0.0;
        for (size_t i = start + 1; i < start + spacing; ++i)
        {
            weight += wet[i];
            moment += wet[i] * static_cast<double> (i - start);
        }
        return moment / weight + 1.0 - lag;
    };

    DelayTrace trace;
    for (size_t start = 0; start + spacing <= in.left.size(); start += spacing)
    {
        const double left = distance (wetLeft, start);
        trace.seconds.push_back ((static_cast<double> (start) + left) / sampleRate);
        trace.left.push_back (left);
        trace.right.push_back (distance (wetRight, start));
    }
    return trace;
}

struct Sweep
{
    double amplitude;   // largest distance from the centre
    double meanToPeak;  // mean distance from the centre over the largest: 2 / pi for a sine, 1/2 for a triangle
    double rateHz;      // from the crossings of the centre
    double phaseDegrees; // of the fundamental at the known rate
};

Sweep measureSweep (const std::vector<double>& seconds, const std::vector<double>& distance, double centre, double knownRateHz)
{
    Sweep sweep {};
    double meanDistance = 0.0, sine = 0.0, cosine = 0.0, firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;

    for (size_t i = 0; i < distance.size(); ++i)
    {
        const double d = distance[i] - centre;
        sweep.amplitude = std::max (sweep.amplitude, std::abs (d));
        meanDistance += std::abs (d) / static_cast<double> (distance.size());
        sine += d * std::sin (2.0 * pi * knownRateHz * seconds[i]);
        cosine += d * std::cos (2.0 * pi * knownRateHz * seconds[i]);

        const double previous = i > 0 ? distance[i - 1] - centre : 0.0;
        if (i > 0 && (previous < 0.0) != (d < 0.0))
        {
            const double at = seconds[i - 1] + (seconds[i] - seconds[i - 1]) * previous / (previous - d);
            if (crossings++ == 0)
                firstCrossing = at;
            lastCrossing = at;
        }
    }

    sweep.meanToPeak = meanDistance / sweep.amplitude;
    sweep.rateHz = crossings > 1 ? 0.5 * (crossings - 1) / (lastCrossing - firstCrossing) : 0.0;
    sweep.phaseDegrees = std::atan2 (cosine, sine) * 180.0 / pi;
    return sweep;
}

// Phase of b after a, 0 to 360 degrees.
double phaseAfter (const Sweep& a, const Sweep& b) { return std::fmod (b.phaseDegrees - a.phaseDegrees + 720.0, 360.0); }
} // namespace

// Each impulse comes back at the swept distance; its wobble shows the depth, the shape and the rate,
// in milliseconds and hertz at every sample rate.
TEST (ChorusUnit, ModulationSweepsTheDelayByDepthAtRate)
{
    struct Case
    {
        const char* name;
        bool triangle;
        float rateHz, depthMs, delayMs;
        double sampleRate;
        double sweptMs;
    };
    const Case cases[] {
        { "sine", false, 1.0f, 4.0f, 10.0f, 48000.0, 4.0 },
        { "triangle", true, 2.0f, 3.0f, 8.0f, 96000.0, 3.0 },
        { "depth held 0.4 ms clear of a 0.6 ms delay", false, 1.5f, 5.0f, 0.6f, 44100.0, 0.2 },
        { "depth held to 10 ms", true, 0.5f, 12.0f, 14.0f, 48000.0, 10.0 },
    };

    for (const auto& c : cases)
    {
        auto unit = chorusUnit (c.sampleRate, c.rateHz, c.depthMs, c.delayMs, 0.0f, 1, c.triangle, true, 1.0f);
        const auto trace = traceDelay (unit, c.sampleRate, 8.0 / c.rateHz + 0.1, chorusSmoothing);
        const double samplesPerMs = c.sampleRate / 1000.0;
        const auto sweep = measureSweep (trace.seconds, trace.left, c.delayMs * samplesPerMs, c.rateHz);

        EXPECT_NEAR (sweep.amplitude / samplesPerMs, c.sweptMs, 0.03 * c.sweptMs + 0.01) << c.name;
        EXPECT_NEAR (sweep.meanToPeak, c.triangle ? 0.5 : 2.0 / pi, 0.02) << c.name;
        EXPECT_NEAR (sweep.rateHz, c.rateHz, 0.01 * c.rateHz) << c.name;
    }
}

// Sel picks one to three voices, evenly spread over the cycle and averaged: an impulse comes back
// as that many echoes, each carrying its share.
TEST (ChorusUnit, SelectorSetsTheNumberOfVoices)
{
    constexpr double rate = 48000.0;
    constexpr double samplesPerMs = rate / 1000.0;
    constexpr float phase = 0.1f;
    constexpr double delayMs = 10.3, depthMs = 5.0;

    for (int voices = 1; voices <= 3; ++voices)
    {
        EffectParams params;
        params.knobs = { 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f }; // 0.1 Hz, 5 ms deep around 10.3 ms, no feedback
        params.s1 = true;
        params.sel = voices - 1;
        params.mix = 1.0f;

        FxSlot slot;
        slot.prepare (rate, static_cast<int> (EffectModule::vibe));
        slot.setParameters (EffectType::chorus, params, true, 1.0f);
        slot.chorus.lfoPhase = phase;

        std::vector<float> left (1000), right (1000);
        left[0] = right[0] = 1.0f;
        const auto in = left;
        slot.process (left.data(), right.data(), static_cast<int> (left.size()));
        const auto wet = wetPart (left, in, 1.0f);

        double found = 0.0;
        for (int j = 0; j < voices; ++j)
        {
            const double u = phase + static_cast<double> (j) / voices;
            const auto at = static_cast<size_t> ((std::sin (2.0 * pi * u) * depthMs + delayMs) * samplesPerMs);
            const double share = sumOf (wet, at - 6, at + 30);
            EXPECT_NEAR (share, 1.0 / voices, 0.01) << voices << " voices, voice " << j;
            found += share;
        }
        EXPECT_NEAR (sumOf (wet, 1, wet.size()), found, 1.0e-4) << voices << " voices: echoes outside the voices";
    }
}

// With stereo on the right voice runs a quarter cycle ahead; with it off both channels take the mean
// of the two wet signals.
TEST (ChorusUnit, StereoSwitch)
{
    constexpr double rate = 48000.0;
    auto stereo = chorusUnit (rate, 1.0f, 4.0f, 10.0f, 0.0f, 1, false, true, 1.0f);
    const auto trace = traceDelay (stereo, rate, 8.1, chorusSmoothing);
    const auto left = measureSweep (trace.seconds, trace.left, 480.0, 1.0);
    const auto right = measureSweep (trace.seconds, trace.right, 480.0, 1.0);
    EXPECT_NEAR (phaseAfter (left, right), 90.0, 3.0);
    EXPECT_NEAR (right.amplitude, left.amplitude, 0.02 * left.amplitude);

    // A still delay, so that an echo keeps the sum of what went in.
    const auto in = impulseTrain (4800, 2400, true);
    auto separate = chorusUnit (rate, 1.0f, 0.0f, 10.0f, 0.0f, 1, false, true, 1.0f);
    EXPECT_EQ (sumOf (runUnit (separate, in).right, 0, 4800), 0.0);

    auto mono = chorusUnit (rate, 1.0f, 0.0f, 10.0f, 0.0f, 1, false, false, 1.0f);
    const auto out = runUnit (mono, in);
    const auto wetLeft = wetPart (out.left, in.left, 1.0f);
    EXPECT_EQ (wetLeft, out.right);
    EXPECT_NEAR (sumOf (out.right, 0, 2400), 0.5, 1.0e-4);
}

// (1 - mix / 2) of the dry signal stays; the wet is added times mix. With the delay held still, the
// echo of a unit impulse sums to 1.
TEST (ChorusUnit, KeepsOneMinusHalfTheMixOfTheDry)
{
    struct Mode
    {
        const char* name;
        bool jun6;
        bool stereo;
    };
    const Mode modes[] { { "chorus, stereo", false, true }, { "chorus, mono", false, false }, { "jun-6", true, false } };

    for (const auto& mode : modes)
        for (float mix : { 0.25f, 0.5f, 1.0f })
        {
            auto unit = mode.jun6 ? jun6Unit (48000.0, 1.0f, 0.0f, 90.0f, mix)
                                  : chorusUnit (48000.0, 1.0f, 0.0f, 8.0f, 0.0f, 2, false, mode.stereo, mix);
            const auto out = runUnit (unit, impulseTrain (4800, 4800));

            for (const auto* channel : { &out.left, &out.right })
            {
                EXPECT_FLOAT_EQ ((*channel)[0], 1.0f - 0.5f * mix) << mode.name << ", mix " << mix;
                EXPECT_NEAR (sumOf (*channel, 1, 4800), mix, 1.0e-4) << mode.name << ", mix " << mix;
            }
        }
}

// The smoothed wet feeds back; each pass keeps its sum, so an impulse's echoes add up to
// 1 / (1 - feedback), with feedback held to 0.95.
TEST (ChorusUnit, FeedbackRecirculatesTheWet)
{
    const std::pair<float, double> cases[] { { 0.0f, 1.0 }, { 0.5f, 2.0 }, { 0.9f, 10.0 }, { 2.0f, 20.0 } };

    for (const auto& [feedback, total] : cases)
    {
        auto unit = chorusUnit (48000.0, 1.0f, 0.0f, 5.0f, feedback, 1, false, true, 1.0f);
        const auto in = impulseTrain (96000, 96000);
        const auto out = runUnit (unit, in);
        EXPECT_NEAR (sumOf (wetPart (out.left, in.left, 1.0f), 0, 96000), total, 1.0e-3 * total) << feedback;
    }
}

// Depth 0 leaves both taps on 5.5 ms of the mono sum.
TEST (ChorusUnit, Jun6AtDepthZeroDelaysTheMonoSumBy5Point5Ms)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto unit = jun6Unit (rate, 3.0f, 0.0f, 120.0f, 1.0f);
        const auto trace = traceDelay (unit, rate, 0.3, jun6Smoothing);
        for (size_t i = 0; i < trace.left.size(); ++i)
        {
            EXPECT_NEAR (trace.left[i], 5.5 * rate / 1000.0, 0.01) << rate;
            EXPECT_NEAR (trace.right[i], 5.5 * rate / 1000.0, 0.01) << rate;
        }

        auto mono = jun6Unit (rate, 3.0f, 0.0f, 120.0f, 1.0f);
        const auto in = impulseTrain (2000, 2000, true);
        const auto out = runUnit (mono, in);
        EXPECT_NEAR (sumOf (out.right, 0, 2000), 0.5, 1.0e-4) << rate;
        EXPECT_NEAR (sumOf (wetPart (out.left, in.left, 1.0f), 0, 2000), 0.5, 1.0e-4) << rate;
    }
}

// Two triangle taps swing half the depth either side of 5.5 ms; the right one runs the set phase
// ahead, so at 180 degrees they move in opposition.
TEST (ChorusUnit, Jun6PhaseOffsetsTheRightTap)
{
    constexpr double rate = 48000.0;
    constexpr double centre = 5.5 * rate / 1000.0;

    for (float phase : { 0.0f, 90.0f, 180.0f })
    {
        auto unit = jun6Unit (rate, 1.0f, 6.0f, phase, 1.0f);
        const auto trace = traceDelay (unit, rate, 8.1, jun6Smoothing);
        const auto left = measureSweep (trace.seconds, trace.left, centre, 1.0);
        const auto right = measureSweep (trace.seconds, trace.right, centre, 1.0);

        EXPECT_NEAR (left.amplitude, 3.0 * rate / 1000.0, 0.03 * 3.0 * rate / 1000.0) << phase;
        EXPECT_NEAR (left.meanToPeak, 0.5, 0.02) << phase;
        EXPECT_NEAR (left.rateHz, 1.0, 0.01) << phase;
        EXPECT_NEAR (std::fmod (phaseAfter (left, right) + 3.0, 360.0), phase + 3.0, 3.0) << phase;
    }
}

// Chorus and jun-6 share a line and the LFO; the slot's reset on a switch keeps either from
// sounding the other's signal.
TEST (ChorusUnit, SwitchingBetweenChorusAndJun6StartsFromSilence)
{
    FxSlot slot;
    slot.prepare (48000.0, static_cast<int> (EffectModule::vibe));
    EffectParams params;
    params.knobs[3] = 1.0f;
    params.mix = 1.0f;
    juce::Random random (7);

    for (auto [from, to] : { std::pair { EffectType::chorus, EffectType::jun6 }, std::pair { EffectType::jun6, EffectType::chorus } })
    {
        std::vector<float> left (4800), right (4800);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = random.nextFloat() - 0.5f;
        slot.setParameters (from, params, true, 1.0f);
        slot.process (left.data(), right.data(), 4800);

        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        slot.setParameters (to, params, true, 1.0f);
        slot.process (left.data(), right.data(), 4800);
        EXPECT_EQ (sumOf (left, 0, 4800) + sumOf (right, 0, 4800), 0.0);
        EXPECT_EQ (*std::max_element (left.begin(), left.end()), 0.0f);
        EXPECT_EQ (*std::min_element (left.begin(), left.end()), 0.0f);
    }
}
