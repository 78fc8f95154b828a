#include "EchoMeasurement.h"
#include <limits>

using namespace echo_measurement;

namespace
{
struct ArrivalCase
{
    const char* name;
    DelayVariant variant;
    ModuleControls controls;
    double sampleRate;
    double leftSeconds, rightSeconds;
};
} // namespace

// Each unit reads its line before writing it, so an impulse comes back exactly its delay in samples
// later; writing first would bring it one sample early.
TEST (EchoUnits, AnImpulseArrivesAtTheSampleItsTimeGives)
{
    const ArrivalCase cases[] {
        { "digital, shortest time", digital, plainEcho (digital, 0.02), 44100.0, 0.02, 0.02 },
        { "digital, 1/4 at 120 bpm, spread 5", digital, withKnob (synced (plainEcho (digital, 1.0), 4, 120.0), knob::E, 5.0f), 48000.0, 0.5, 0.6 },
        { "digital, 1/1 at 60 bpm held at 2 s", digital, synced (plainEcho (digital, 1.0), 8, 60.0), 96000.0, 2.0, 2.0 },
        { "digital, 1/1 at 120 bpm, spread 10 held at 2 s", digital, withKnob (synced (plainEcho (digital, 1.0), 8, 120.0), knob::E, 10.0f), 44100.0, 2.0, 2.0 },
        { "tape, shortest time", tape, plainEcho (tape, 0.02), 44100.0, 0.02, 0.02 },
        { "tape, longest time, spread 10 held at 2.4 s", tape, withKnob (withKnob (plainEcho (tape, 1.0), knob::A, 10.0f), knob::E, 10.0f), 48000.0, 2.0, 2.4 },
        { "tape, 1/1 at 60 bpm held at 2.4 s", tape, synced (plainEcho (tape, 1.0), 8, 60.0), 96000.0, 2.4, 2.4 },
        { "pitch, shortest time, spray 10", pitch, withKnob (plainEcho (pitch, 0.02), knob::D, 10.0f), 44100.0, 0.02, 0.07 },
        { "pitch, 1/1 at 60 bpm held at 2.3 s", pitch, synced (plainEcho (pitch, 1.0), 8, 60.0), 48000.0, 2.3, 2.3 },
        { "pitch, 1/16 at 120 bpm", pitch, synced (plainEcho (pitch, 1.0), 0, 120.0), 96000.0, 0.125, 0.125 },
    };

    for (const auto& c : cases)
    {
        const auto input = makeSignal (Signal::impulse, c.sampleRate, c.rightSeconds + 0.05);
        const auto output = run (c.variant, c.sampleRate, c.controls, input);

        const std::pair<const std::vector<float>*, double> channels[] { { &output.left, c.leftSeconds },
                                                                        { &output.right, c.rightSeconds } };
        for (const auto& [channel, seconds] : channels)
        {
            const auto expected = samplesOf (seconds, c.sampleRate);
            EXPECT_EQ (peakIndex (*channel, 1), expected) << c.name;
            EXPECT_GT (std::abs ((*channel)[expected]), 0.25f) << c.name;
            EXPECT_EQ (peakIn (*channel, 1, expected - 2), 0.0f) << c.name << ": sound before the echo";
        }
    }
}

// Dry plus mix times wet: the dry signal is never turned down, and the echoes scale with the mix.
TEST (EchoUnits, MixAddsTheEchoesToTheUndiminishedDry)
{
    constexpr double rate = 48000.0;
    const auto input = makeSignal (Signal::noise, rate, 0.4);

    for (auto variant : { digital, tape, pitch })
    {
        // Default knobs: feedback, filters and the tape's saturation all in play.
        ModuleControls controls;
        controls.knobs[knob::A] = timeKnob (0.05);
        controls.mix = 10.0f;
        const auto fullWet = difference (run (variant, rate, controls, input).left, input.left);
        ASSERT_GT (peakIn (fullWet, 0, fullWet.size()), 0.1f) << variant;
        EXPECT_EQ (peakIn (fullWet, 0, samplesOf (0.05, rate) - 2), 0.0f) << variant << ": the dry alone before the first echo";

        for (float mix : { 2.5f, 7.0f })
        {
            controls.mix = mix;
            const auto wet = difference (run (variant, rate, controls, input).left, input.left);
            float error = 0.0f;
            for (size_t i = 0; i < wet.size(); ++i)
                error = std::max (error, std::abs (wet[i] - 0.1f * mix * fullWet[i]));
            EXPECT_LT (error, 1.0e-5f) << "variant " << variant << ", mix " << mix;
        }
    }
}

// At Mix 0 the digital delay keeps feeding its lines while its feedback runs, so raising the mix
// reveals the tail; the tape and pitch delays stop altogether.
TEST (EchoUnits, MixZeroKeepsFeedingOnlyTheDigitalDelayWithFeedback)
{
    struct Case
    {
        const char* name;
        DelayVariant variant;
        float feedbackKnob;
        bool revealsTail;
    };
    const Case cases[] {
        { "digital with feedback", digital, 5.0f, true },
        { "digital without feedback", digital, 0.0f, false },
        { "tape with feedback", tape, 5.0f, false },
        { "pitch with feedback", pitch, 5.0f, false },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int quietBlocks = 20; // the 0.2 s of input
    const auto input = followedBySilence (makeSignal (Signal::noise, rate, 0.2), rate, 0.5);
    const auto inputEnd = static_cast<size_t> (quietBlocks * blockSize);

    for (const auto& c : cases)
    {
        auto silent = withKnob (plainEcho (c.variant, 0.1), knob::B, c.feedbackKnob);
        silent.mix = 0.0f;
        auto wet = silent;
        wet.mix = 10.0f;

        auto rig = settledRig (c.variant, rate, silent);
        const auto output = render (*rig, blockSize, input, [&] (int block) { return block < quietBlocks ? silent : wet; }).output;

        EXPECT_EQ (peakIn (difference (output.left, input.left), 0, inputEnd), 0.0f) << c.name;
        if (c.revealsTail)
            EXPECT_GT (peakIn (output.left, inputEnd, output.left.size()), 0.05f) << c.name;
        else
            EXPECT_EQ (peakIn (output.left, inputEnd, output.left.size()), 0.0f) << c.name;
    }
}

// Loudest loops: feedback at the top, filters open, saturation and pitch shift in the loop. The
// output stays bounded and the tail dies away once the input stops.
TEST (EchoUnits, MaximumFeedbackStaysBoundedAndDecays)
{
    struct Case
    {
        const char* name;
        DelayVariant variant;
        ModuleControls controls;
    };
    const auto atMaximumFeedback = [] (DelayVariant variant) { return withKnob (plainEcho (variant, 0.02), knob::B, 10.0f); };
    auto pingPong = atMaximumFeedback (digital);
    pingPong.s2 = true;

    const Case cases[] {
        { "digital", digital, atMaximumFeedback (digital) },
        { "digital ping-pong", digital, pingPong },
        { "tape, full saturation, input and wow", tape, withKnob (withKnob (withKnob (atMaximumFeedback (tape), knob::C, 10.0f), knob::D, 10.0f), knob::F, 10.0f) },
        { "pitch unshifted", pitch, atMaximumFeedback (pitch) },
        { "pitch an octave up", pitch, withKnob (atMaximumFeedback (pitch), knob::C, 10.0f) },
        { "pitch an octave down", pitch, withKnob (atMaximumFeedback (pitch), knob::C, 0.0f) },
    };

    constexpr double rate = 48000.0;
    const auto input = followedBySilence (makeSignal (Signal::noise, rate, 0.5), rate, 6.0);
    const auto window = samplesOf (0.5, rate);
    const auto tailStart = samplesOf (0.5, rate), tailEnd = input.left.size();

    for (const auto& c : cases)
    {
        const auto output = run (c.variant, rate, c.controls, input);
        EXPECT_TRUE (allFinite (output)) << c.name;
        EXPECT_LT (peakOf (output), 8.0f) << c.name;

        const double early = rms (output.left, tailStart, tailStart + window);
        const double late = rms (output.left, tailEnd - window, tailEnd);
        EXPECT_GT (early, 0.01) << c.name;
        EXPECT_LT (late, 1.0e-3 * early) << c.name;
    }
}

// A small change glides, bending the pitch for a moment; a change of more than 10 ms crossfades the
// two taps with no bend; the tape's read point slews at most 0.75 samples per sample. None steps:
// the taps sit half a cycle apart and the channels a quarter cycle, so a hard switch would jump by
// at least 0.7 on one of them.
TEST (EchoUnits, TimeChangesGlideCrossfadeOrSlewWithoutAClick)
{
    struct Case
    {
        const char* name;
        DelayVariant variant;
        double fromSeconds, toSeconds;
        double lowestPitchRatio, highestPitchRatio; // of the echo, in the 100 ms after the change
    };
    const Case cases[] {
        { "digital, 8 ms longer: glide", digital, 0.300, 0.308, 0.85, 0.96 },
        { "digital, 0.2 s longer: crossfade", digital, 0.3, 0.5, 0.98, 1.02 },
        { "digital, 0.2 s shorter: crossfade", digital, 0.5, 0.3, 0.98, 1.02 },
        { "tape, 0.9 s longer: slew", tape, 0.1, 1.0, 0.245, 0.255 },
        { "tape, 0.9 s shorter: slew", tape, 1.0, 0.1, 1.74, 1.76 },
    };

    constexpr double rate = 48000.0;
    constexpr double frequency = 1002.5; // 200.5 cycles in 0.2 s
    constexpr int blockSize = 480;
    constexpr int changeBlock = 250; // at 2.5 s
    const auto change = static_cast<size_t> (changeBlock * blockSize);
    const auto input = sineBurst (frequency, 0.5, 3.0, 3.0, rate, 0.25);

    for (const auto& c : cases)
    {
        const auto before = plainEcho (c.variant, c.fromSeconds);
        const auto after = plainEcho (c.variant, c.toSeconds);
        auto rig = settledRig (c.variant, rate, before);
        const auto output = render (*rig, blockSize, input, [&] (int block) { return block < changeBlock ? before : after; }).output;

        const auto echo = difference (output.left, input.left);
        const double ratio = zeroCrossingFrequency (echo, change, change + samplesOf (0.1, rate), rate) / frequency;
        EXPECT_GE (ratio, c.lowestPitchRatio) << c.name;
        EXPECT_LE (ratio, c.highestPitchRatio) << c.name;

        for (const auto* channel : { &output.left, &output.right })
            EXPECT_LT (largestStep (*channel, change - samplesOf (0.1, rate), change + samplesOf (0.3, rate)), 0.3f) << c.name;
    }
}

namespace
{
template <typename Unit, typename SetParameters>
Stereo runUnit (SetParameters&& setParameters, double sampleRate, Stereo signal)
{
    Unit unit;
    unit.prepare (sampleRate);
    setParameters (unit);
    unit.reset(); // the tape's read point onto its time
    for (size_t start = 0; start < signal.left.size(); start += 512)
    {
        const auto n = static_cast<int> (std::min<size_t> (512, signal.left.size() - start));
        setParameters (unit);
        unit.process (signal.left.data() + start, signal.right.data() + start, n);
    }
    return signal;
}

// The knobs of plainEcho, synced to "1/4".
EffectParams syncedAt (DelayVariant variant, double bpm)
{
    const auto plain = plainEcho (variant, 1.0);
    EffectParams params;
    for (size_t k = 0; k < params.knobs.size(); ++k)
        params.knobs[k] = 0.1f * plain.knobs[k];
    params.s1 = true;
    params.sel = 4;
    params.mix = 1.0f;
    params.bpm = bpm;
    return params;
}
} // namespace

// The slot hands on only usable tempos, but a unit given a time that is not a number, infinite or
// negative still lands on one end of its range and stays finite.
TEST (EchoUnits, UnusableTimesLandOnTheEndsOfTheRange)
{
    constexpr double rate = 48000.0;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        DelayVariant variant;
        double timeOrBpm; // seconds for the digital delay, the tempo for the others
        double expectedSeconds;
    };
    const Case cases[] {
        { "digital, NaN", digital, nan, 0.001 },          { "digital, infinite", digital, infinity, 2.0 },
        { "digital, negative", digital, -1.0, 0.001 },    { "tape, NaN tempo", tape, nan, 16.0 / rate },
        { "tape, tempo 0", tape, 0.0, 2.4 },              { "tape, negative tempo", tape, -120.0, 16.0 / rate },
        { "pitch, NaN tempo", pitch, nan, 64.0 / rate },  { "pitch, tempo 0", pitch, 0.0, 2.3 },
        { "pitch, infinite tempo", pitch, infinity, 64.0 / rate },
    };

    for (const auto& c : cases)
    {
        const auto input = makeSignal (Signal::impulse, rate, c.expectedSeconds + 0.05);
        Stereo output;
        if (c.variant == digital)
        {
            const auto t = static_cast<float> (c.timeOrBpm);
            output = runUnit<DelayUnit> ([t] (DelayUnit& u) { u.setParameters (t, t, 0.0f, 1.0f, 0.0f, false, 1.0f); }, rate, input);
        }
        else if (c.variant == tape)
        {
            output = runUnit<TapeEchoUnit> ([&] (TapeEchoUnit& u) { u.setParameters (syncedAt (c.variant, c.timeOrBpm)); }, rate, input);
        }
        else
        {
            output = runUnit<PitchDelayUnit> ([&] (PitchDelayUnit& u) { u.setParameters (syncedAt (c.variant, c.timeOrBpm)); }, rate, input);
        }

        EXPECT_TRUE (allFinite (output)) << c.name;
        EXPECT_EQ (peakIndex (output.left, 1), samplesOf (c.expectedSeconds, rate)) << c.name;
    }
}
