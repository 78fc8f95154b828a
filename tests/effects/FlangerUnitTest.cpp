#include "effects/FlangerUnit.h"
#include "SweepMeasurement.h"

using namespace sweep_measurement;

namespace
{
// Knob A at 0.5 sweeps at 0.02 x 400^0.5 = 0.4 Hz.
constexpr float rateKnob = 0.5f;
constexpr double rateHz = 0.4;

// Mix 2/3 weighs dry and wet alike, so the comb's notches go down to silence.
EffectParams combParams (float depthKnob, float manualKnob, bool stereo)
{
    EffectParams params;
    params.knobs = { rateKnob, depthKnob, 0.0f, manualKnob, 1.0f, 0.0f };
    params.s1 = stereo;
    params.mix = 2.0f / 3.0f;
    return params;
}

struct SweepCase
{
    const char* name;
    float depthKnob, manualKnob;
    bool stereo;
    double sampleRate;
};

// Where the triangle stands at a phase (+1 at 0, -1 at half a cycle) and half a cycle later.
struct TriangleSweepPoint
{
    double phase, sweep, halfCycleLater;
};

constexpr TriangleSweepPoint triangleSweepPoints[] {
    { 0.0, 1.0, -1.0 }, { 0.125, 0.5, -0.5 }, { 0.25, 0.0, 0.0 }, { 0.5, -1.0, 1.0 }, { 0.625, -0.5, 0.5 },
};
} // namespace

// The comb's notches sit where its delay puts them, and move between manual and manual + depth as
// the triangle sweeps; with stereo on, the right channel runs half a cycle away.
TEST (FlangerUnit, NotchesFollowTheTriangleSweep)
{
    const SweepCase cases[] {
        { "static comb, manual 1.1 ms", 0.0f, 0.25f, false, 48000.0 },
        { "static comb, manual 4.1 ms", 0.0f, 1.0f, false, 48000.0 },
        { "sweep 1.1 to 2.9 ms, mono", 0.2f, 0.25f, false, 48000.0 },
        { "sweep 1.1 to 2.9 ms, stereo", 0.2f, 0.25f, true, 44100.0 },
        { "widest sweep 4.1 to 13.1 ms, stereo", 1.0f, 1.0f, true, 96000.0 },
    };

    for (const auto& c : cases)
        for (const auto& point : triangleSweepPoints)
        {
            SCOPED_TRACE (std::string (c.name) + ", phase " + std::to_string (point.phase));
            FlangerUnit flanger;
            flanger.prepare (c.sampleRate);
            flanger.setParameters (combParams (c.depthKnob, c.manualKnob, c.stereo));
            const auto response = impulseResponseAt (flanger, sampleAtPhase (point.phase, rateHz, c.sampleRate),
                                                     static_cast<int> (0.05 * c.sampleRate));

            const double manualMs = 0.1 + 4.0 * c.manualKnob, depthMs = 9.0 * c.depthKnob;
            const auto expected = [&] (double sweep) { return combDelayFor (manualMs + (sweep + 1.0) * depthMs / 2.0, c.sampleRate); };
            const double expectedLeft = expected (point.sweep);
            const double expectedRight = expected (c.stereo ? point.halfCycleLater : point.sweep);

            const auto measured = [&] (const std::vector<float>& channel)
            { return combDelaySamples (Spectrum (channel, c.sampleRate).notchesBetween (150.0, 3000.0), c.sampleRate); };
            EXPECT_NEAR (measured (response.left), expectedLeft, 0.02 * expectedLeft);
            EXPECT_NEAR (measured (response.right), expectedRight, 0.02 * expectedRight);
        }
}

// Manual at 1 ms puts the distance at 48 samples at 48 kHz. The loop gain is 0.95 x the feedback
// knob, negative when inverted, which moves the resonances halfway between the multiples of 1 kHz.
TEST (FlangerUnit, FeedbackAndInvertSetTheResonances)
{
    const std::pair<float, bool> cases[] { { 0.5f, false }, { 1.0f, false }, { 0.5f, true }, { 1.0f, true } };

    for (const auto& [feedbackKnob, invert] : cases)
    {
        SCOPED_TRACE ("feedback " + std::to_string (feedbackKnob) + (invert ? ", inverted" : ""));
        EffectParams params;
        params.knobs = { 0.0f, 0.0f, feedbackKnob, 0.225f, 1.0f, 0.0f };
        params.s2 = invert;
        auto withoutFeedback = params;
        withoutFeedback.knobs[2] = 0.0f;
        expectFeedbackResonances<FlangerUnit> (params, withoutFeedback, (invert ? -0.95 : 0.95) * feedbackKnob, 48000.0, 48.0);
    }
}

// Knob E sets the wet low-pass from 800 Hz to 18 kHz and knob F the high-pass from 20 Hz to 1.2 kHz,
// both first order: -3 dB at the corner, flat on the passing side.
TEST (FlangerUnit, LpAndHpKnobsBandLimitTheWet)
{
    struct BandCase
    {
        float lpKnob, hpKnob;
        double sampleRate, cornerHz, passHz;
    };
    const BandCase cases[] {
        { 0.0f, 0.0f, 48000.0, 800.0, 100.0 },
        { 0.5f, 0.0f, 48000.0, 800.0 * std::sqrt (22.5), 300.0 },
        { 1.0f, 0.5f, 48000.0, 20.0 * std::sqrt (60.0), 2000.0 },
        { 1.0f, 1.0f, 96000.0, 1200.0, 6000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lp " + std::to_string (c.lpKnob) + ", hp " + std::to_string (c.hpKnob));
        EffectParams params;
        params.knobs = { 0.0f, 0.0f, 0.0f, 0.225f, c.lpKnob, c.hpKnob };
        const auto wet = wetResponse<FlangerUnit> (params, c.sampleRate, static_cast<int> (0.2 * c.sampleRate));
        EXPECT_NEAR (gainDb (wet, c.cornerHz, c.sampleRate), -3.0, 0.8);
        EXPECT_NEAR (gainDb (wet, c.passHz, c.sampleRate), 0.0, 1.0);
    }
}

TEST (FlangerUnit, MixesHalfDryPlusWet)
{
    expectHalfDryMix<FlangerUnit> (combParams (0.3f, 0.5f, true), 48000.0);
}
