#include "effects/BbdUnit.h"
#include "effects/EffectMath.h"
#include "effects/FxSlot.h"
#include "UnitRun.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

using namespace unit_run;

namespace
{
// Fully wet, no feedback, noise or wobble, clock knob in the middle, unit input gain.
EffectParams plainEcho (float timeKnob)
{
    EffectParams params;
    params.knobs = { timeKnob, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f };
    params.mix = 1.0f;
    return params;
}

BbdUnit preparedUnit (double sampleRate, const EffectParams& params)
{
    BbdUnit unit;
    unit.random = juce::Random (fourCharacterSeed ("BBD!"));
    unit.prepare (sampleRate);
    unit.setParameters (params);
    return unit;
}

Stereo impulses (size_t length, float left, float right)
{
    Stereo c { std::vector<float> (length), std::vector<float> (length) };
    c.left[0] = left;
    c.right[0] = right;
    return c;
}

// The first sample after the input impulse to reach 1 % of the echo's peak. The one-poles smear an
// echo only forwards in time, so its first sample is where it arrives.
size_t echoArrival (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));

    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > 0.01f * peak)
            return i;
    return 0;
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return sum;
}
} // namespace

// The line is read before it is written, so an echo lands on the delay in samples; synced times use
// the unit's own division table, which runs against its labels, and a tempo held within 20 to 300.
TEST (BbdUnit, EchoArrivesAfterTheSetOrSyncedTime)
{
    struct Case
    {
        const char* name;
        float timeKnob;
        bool sync;
        int division;
        double bpm;
        double sampleRate;
        double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] {
        { "time 0", 0.0f, false, 0, 120.0, 44100.0, 0.02 },
        { "time 0.5", 0.5f, false, 0, 120.0, 48000.0, 0.31 },
        { "time 1", 1.0f, false, 0, 120.0, 96000.0, 0.6 },
        { "\"1/1\" is a quarter beat", 0.0f, true, 8, 120.0, 48000.0, 0.125 },
        { "\"1/4\" is one beat", 0.0f, true, 4, 120.0, 44100.0, 0.5 },
        { "\"1/16\" is four beats, held to 1.15 s", 0.0f, true, 0, 120.0, 48000.0, 1.15 },
        { "400 bpm counts as 300", 0.0f, true, 8, 400.0, 48000.0, 0.05 },
        { "10 bpm counts as 20", 0.0f, true, 8, 10.0, 48000.0, 0.75 },
        { "a NaN tempo counts as 20", 0.0f, true, 8, nan, 48000.0, 0.75 },
        { "a division past the end reads as \"1/1\"", 0.0f, true, 12, 120.0, 48000.0, 0.125 },
        { "a negative division reads as \"1/16\"", 0.0f, true, -3, 240.0, 96000.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto params = plainEcho (c.timeKnob);
        params.s1 = c.sync;
        params.sel = c.division;
        params.bpm = c.bpm;
        auto unit = preparedUnit (c.sampleRate, params);

        const auto expected = static_cast<size_t> (std::lround (c.seconds * c.sampleRate));
        const auto out = runUnit (unit, impulses (expected + static_cast<size_t> (0.05 * c.sampleRate), 0.1f, 0.1f));

        EXPECT_EQ (echoArrival (out.left), expected) << c.name;
        EXPECT_EQ (echoArrival (out.right), expected) << c.name;
    }
}

// Left-only input: the second echo comes back on the left, or with ping-pong on the right.
TEST (BbdUnit, PingPongCrossesTheFeedback)
{
    constexpr double rate = 48000.0;
    constexpr size_t delay = 960; // 20 ms

    for (bool pingPong : { false, true })
    {
        auto params = plainEcho (0.0f);
        params.knobs[1] = 1.0f;
        params.s2 = pingPong;
        auto unit = preparedUnit (rate, params);
        const auto out = runUnit (unit, impulses (3 * delay, 0.3f, 0.0f));

        const auto near = [] (size_t at) { return std::pair<size_t, size_t> { at - 20, at + 100 }; };
        const auto [first, firstEnd] = near (delay);
        const auto [second, secondEnd] = near (2 * delay);

        EXPECT_GT (energy (out.left, first, firstEnd), 1.0e-3) << pingPong;
        EXPECT_EQ (energy (out.right, first, firstEnd), 0.0) << pingPong;

        // The first echo's high-pass still drains on the left, far below a second echo.
        const double secondLoud = energy (pingPong ? out.right : out.left, second, secondEnd);
        const double secondQuiet = energy (pingPong ? out.left : out.right, second, secondEnd);
        EXPECT_GT (secondLoud, 1.0e-4) << pingPong;
        EXPECT_LT (secondQuiet, 1.0e-6 * secondLoud) << pingPong;
    }
}

// A 1024-stage device needs a clock of 1024 / delay; the corners follow it within their limits.
TEST (BbdUnit, FilterCornersFollowTheClockOfTheDelay)
{
    struct Case
    {
        const char* name;
        float timeKnob;
        float clockKnob;
        double sampleRate;
        float cornerHz;
    };
    const Case cases[] {
        { "20 ms: clock 51200 Hz", 0.0f, 0.5f, 44100.0, 14694.4f },
        { "the same clock at 96 kHz", 0.0f, 0.5f, 96000.0, 14694.4f },
        { "held to 0.45 of the rate", 0.0f, 1.0f, 44100.0, 19845.0f },
        { "600 ms: clock held to 2000 Hz", 1.0f, 1.0f, 48000.0, 896.0f },
        { "never below 700 Hz", 1.0f, 0.5f, 48000.0, 700.0f },
    };

    for (const auto& c : cases)
    {
        auto params = plainEcho (c.timeKnob);
        params.knobs[2] = c.clockKnob;
        const auto unit = preparedUnit (c.sampleRate, params);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (unit.inputFilter[channel].coefficient, onePoleCoefficient (c.cornerHz, c.sampleRate), 2.0e-5f) << c.name;
            EXPECT_NEAR (unit.outputFilter[channel].coefficient, onePoleCoefficient (0.9f * c.cornerHz, c.sampleRate), 2.0e-5f) << c.name;
            EXPECT_FLOAT_EQ (unit.highPass[channel].coefficient, onePoleCoefficient (110.0f, c.sampleRate)) << c.name;
        }
    }
}

// Without noise nothing comes out of silence; with it, the seeded noise is the same on every run
// and after every preparation, through the slot as on a unit seeded by hand.
TEST (BbdUnit, NoiseComesOnlyFromItsSeededSource)
{
    constexpr double rate = 48000.0;
    const auto silence = [] { return impulses (24000, 0.0f, 0.0f); };

    auto quiet = plainEcho (0.2f);
    quiet.knobs[1] = 1.0f;
    auto quietUnit = preparedUnit (rate, quiet);
    const auto silent = runUnit (quietUnit, silence());
    EXPECT_EQ (energy (silent.left, 0, silent.left.size()) + energy (silent.right, 0, silent.right.size()), 0.0);

    auto noisy = quiet;
    noisy.knobs[3] = 1.0f;

    FxSlot slot;
    const auto renderSlot = [&]
    {
        auto c = silence();
        slot.setParameters (EffectType::bbd, noisy, true, 1.0f);
        slot.process (c.left.data(), c.right.data(), static_cast<int> (c.left.size()));
        return c;
    };
    slot.prepare (rate, static_cast<int> (EffectModule::delay));
    const auto first = renderSlot();

    slot.reset();
    slot.prepare (96000.0, static_cast<int> (EffectModule::delay));
    renderSlot();
    slot.reset();
    slot.prepare (rate, static_cast<int> (EffectModule::delay));
    const auto again = renderSlot();

    auto byHand = preparedUnit (rate, noisy);
    const auto handSeeded = runUnit (byHand, silence());

    auto otherSeed = preparedUnit (rate, noisy);
    otherSeed.random = juce::Random (1);
    const auto other = runUnit (otherSeed, silence());

    EXPECT_GT (energy (first.left, 0, first.left.size()), 0.0);
    EXPECT_LT (std::sqrt (energy (first.left, 0, first.left.size()) / first.left.size()), 0.0025);
    EXPECT_EQ (first.left, again.left);
    EXPECT_EQ (first.right, again.right);
    EXPECT_EQ (first.left, handSeeded.left);
    EXPECT_NE (first.left, first.right);
    EXPECT_NE (first.left, other.left);
}

// The glide coefficient is per sample: a time change takes the same number of samples at every rate.
TEST (BbdUnit, TimeChangesGlideBySamplesNotSeconds)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto unit = preparedUnit (rate, plainEcho (0.0f));
        const float start = unit.currentDelay;
        unit.setParameters (plainEcho (1.0f));
        EXPECT_FLOAT_EQ (unit.currentDelay, start) << rate;

        runUnit (unit, impulses (1733, 0.0f, 0.0f)); // ln 2 / 0.0004 samples
        const float travelled = (unit.currentDelay - start) / (unit.targetDelay - start);
        EXPECT_NEAR (travelled, 0.5f, 0.001f) << rate;
    }
}
