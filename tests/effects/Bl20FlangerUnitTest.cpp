#include "effects/Bl20FlangerUnit.h"
#include "SweepMeasurement.h"

using namespace sweep_measurement;

namespace
{
// Knob A at 0.5 sweeps at 0.02 x 200^0.5 Hz.
constexpr float bl20RateKnob = 0.5f;
const double bl20RateHz = 0.02 * std::sqrt (200.0);

EffectParams bl20Params (float depthKnob, float feedbackKnob, float manualKnob, float mix)
{
    EffectParams params;
    params.knobs = { bl20RateKnob, depthKnob, feedbackKnob, manualKnob, 0.0f, 0.0f };
    params.mix = mix;
    return params;
}

// The sine at a phase and a quarter cycle later, where the right channel always is.
struct SineSweepPoint
{
    double phase, sweep, quarterLater;
};

constexpr SineSweepPoint sineSweepPoints[] {
    { 0.0, 0.0, 1.0 }, { 0.125, 0.70710678, 0.70710678 }, { 0.25, 1.0, 0.0 }, { 0.5, 0.0, -1.0 }, { 0.75, -1.0, 0.0 },
};
} // namespace

// The notches move between manual and manual + depth with a sine; the right channel sweeps in
// quadrature, whatever the switches say.
TEST (Bl20FlangerUnit, NotchesFollowTheSineSweepInQuadrature)
{
    const std::tuple<float, float, double> cases[] {
        { 0.4f, 0.25f, 48000.0 }, // 1.2 to 3.2 ms
        { 1.0f, 1.0f, 96000.0 },  // the widest, 4.2 to 9.2 ms
        { 0.4f, 0.25f, 44100.0 },
    };

    for (const auto& [depthKnob, manualKnob, rate] : cases)
        for (const auto& point : sineSweepPoints)
        {
            SCOPED_TRACE ("depth " + std::to_string (depthKnob) + ", " + std::to_string (rate) + " Hz, phase "
                          + std::to_string (point.phase));
            Bl20FlangerUnit flanger;
            flanger.prepare (rate);
            auto params = bl20Params (depthKnob, 0.0f, manualKnob, 2.0f / 3.0f);
            params.s1 = params.s2 = true;
            flanger.setParameters (params);
            const auto response = impulseResponseAt (flanger, sampleAtPhase (point.phase, bl20RateHz, rate), static_cast<int> (0.05 * rate));

            const double manualMs = 0.2 + 4.0 * manualKnob, depthMs = 5.0 * depthKnob;
            const auto expected = [&] (double sweep) { return combDelayFor (manualMs + (sweep + 1.0) * depthMs / 2.0, rate); };
            const auto measured = [&] (const std::vector<float>& channel)
            { return combDelaySamples (Spectrum (channel, rate).notchesBetween (150.0, 3000.0), rate); };
            EXPECT_NEAR (measured (response.left), expected (point.sweep), 0.02 * expected (point.sweep));
            EXPECT_NEAR (measured (response.right), expected (point.quarterLater), 0.02 * expected (point.quarterLater));
        }
}

// Manual at 1 ms puts the distance at 48 samples at 48 kHz; the loop gain is 0.9 x the feedback knob.
TEST (Bl20FlangerUnit, FeedbackReachesNinetyPercent)
{
    for (float feedbackKnob : { 0.5f, 1.0f })
        expectFeedbackResonances<Bl20FlangerUnit> (bl20Params (0.0f, feedbackKnob, 0.2f, 1.0f), bl20Params (0.0f, 0.0f, 0.2f, 1.0f),
                                                   0.9 * feedbackKnob, 48000.0, 48.0);
}

// The wet passes a first-order low-pass at 7 kHz, whatever the rate.
TEST (Bl20FlangerUnit, WetIsLowPassedAtSevenKilohertz)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto wet = wetResponse<Bl20FlangerUnit> (bl20Params (0.0f, 0.0f, 0.2f, 1.0f), rate, 4096);
        EXPECT_NEAR (gainDb (wet, 7000.0, rate), -3.0, 0.8) << rate;
        EXPECT_NEAR (gainDb (wet, 700.0, rate), 0.0, 0.3) << rate;
    }
}

TEST (Bl20FlangerUnit, MixesHalfDryPlusWet)
{
    expectHalfDryMix<Bl20FlangerUnit> (bl20Params (0.5f, 0.5f, 0.5f, 1.0f), 48000.0);
}
