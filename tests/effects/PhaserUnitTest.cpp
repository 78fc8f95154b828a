#include "effects/PhaserUnit.h"
#include "SweepMeasurement.h"

using namespace sweep_measurement;

namespace
{
// Knob A at 0.5 sweeps at 0.02 x 400^0.5 = 0.4 Hz.
constexpr double phaserRateHz = 0.4;

EffectParams phaserParams (float centreKnob, float amountKnob, float spreadKnob, int sel, float mix)
{
    EffectParams params;
    params.knobs = { 0.5f, 0.0f, centreKnob, amountKnob, spreadKnob, 0.0f };
    params.sel = sel;
    params.mix = mix;
    return params;
}

double centreHz (float centreKnob) { return 100.0 * std::pow (60.0, static_cast<double> (centreKnob)); }

StereoResponse responseOf (const EffectParams& params, double sampleRate, int at = 0)
{
    PhaserUnit phaser;
    phaser.prepare (sampleRate);
    phaser.setParameters (params);
    return impulseResponseAt (phaser, at, 16384);
}
} // namespace

// Two stages standing still shift the phase by 180 degrees at the centre and not at all at DC, so
// the wet is -1 and +1 times the input there: the output is 1 - 1.5 mix and 1 + mix/2 times it,
// -0.5 and 1.5 fully wet. Feedback g = 0.95 x knob B lifts the wet at DC to 1 / (1 - g).
TEST (PhaserUnit, StaticChainMixesHalfDryPlusWet)
{
    struct StaticCase
    {
        float centreKnob, mix, feedbackKnob;
    };
    const StaticCase cases[] { { 0.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }, { 0.5f, 0.5f, 0.0f },
                               { 0.5f, 2.0f / 3.0f, 0.0f }, { 0.25f, 0.25f, 0.0f }, { 0.5f, 1.0f, 0.5f }, { 0.5f, 0.5f, 1.0f } };
    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("centre " + std::to_string (centreHz (c.centreKnob)) + " Hz, mix " + std::to_string (c.mix) + ", feedback "
                      + std::to_string (c.feedbackKnob));
        auto params = phaserParams (c.centreKnob, 0.0f, 0.0f, 0, c.mix);
        params.knobs[1] = c.feedbackKnob;
        const auto response = responseOf (params, rate).left;

        const double dc = 1.0 - 0.5 * c.mix + c.mix / (1.0 - 0.95 * c.feedbackKnob);
        EXPECT_NEAR (responseAt (response, 0.0, rate).real(), dc, 0.005 * dc);
        if (c.feedbackKnob == 0.0f)
        {
            const auto atCentre = responseAt (response, centreHz (c.centreKnob), rate);
            EXPECT_NEAR (atCentre.real(), 1.0 - 1.5 * c.mix, 0.005);
            EXPECT_NEAR (atCentre.imag(), 0.0, 0.005);
        }
    }
}

// N stages turn the phase through N x 180 degrees, so mixed half and half the chain notches N/2
// times. Selector items 0 to 4 give 2, 4, 6, 8 and 12 stages; indexes past the list take the nearest end.
TEST (PhaserUnit, SelectorSetsTheStagesAndSoTheNotches)
{
    const std::pair<int, int> cases[] { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 6 }, { 7, 6 }, { -2, 1 } };
    constexpr double rate = 48000.0;

    for (const auto& [sel, notches] : cases)
    {
        const auto response = responseOf (phaserParams (0.5f, 0.0f, 0.0f, sel, 2.0f / 3.0f), rate);
        EXPECT_EQ (Spectrum (response.left, rate).notchesBetween (10.0, 0.49 * rate, 0.1f).size(), static_cast<size_t> (notches)) << "sel " << sel;
        EXPECT_EQ (Spectrum (response.right, rate).notchesBetween (10.0, 0.49 * rate, 0.1f).size(), static_cast<size_t> (notches)) << "sel " << sel;
    }
}

// With two stages the one notch sits at the corner: centre x 4^(amount x sine), held below 0.45 x
// the rate. The right channel reads the sine half the spread knob's value in cycles later.
TEST (PhaserUnit, NotchFollowsTheSweepAndTheSpread)
{
    struct SweepCase
    {
        double sampleRate;
        float centreKnob, amountKnob, spreadKnob;
        double phase, leftHz, rightHz;
    };
    const double centre = centreHz (0.5f);
    const SweepCase cases[] {
        { 48000.0, 0.5f, 0.5f, 0.0f, 0.25, 2.0 * centre, 2.0 * centre },
        { 48000.0, 0.5f, 0.5f, 0.5f, 0.0, centre, 2.0 * centre },          // a quarter cycle apart
        { 48000.0, 0.5f, 1.0f, 1.0f, 0.25, 4.0 * centre, centre / 4.0 },   // half a cycle apart
        { 48000.0, 0.5f, 1.0f, 0.25f, 0.875, centre / std::pow (4.0, std::sqrt (0.5)), centre },
        { 96000.0, 1.0f, 1.0f, 0.0f, 0.25, 24000.0, 24000.0 },             // below the 43.2 kHz limit
        { 44100.0, 1.0f, 1.0f, 0.0f, 0.25, 19845.0, 19845.0 },             // held at 0.45 x 44.1 kHz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.sampleRate) + " Hz, phase " + std::to_string (c.phase) + ", spread " + std::to_string (c.spreadKnob));
        const auto response = responseOf (phaserParams (c.centreKnob, c.amountKnob, c.spreadKnob, 0, 2.0f / 3.0f), c.sampleRate,
                                          sampleAtPhase (c.phase, phaserRateHz, c.sampleRate));
        const auto notchOf = [&] (const std::vector<float>& channel)
        {
            const auto notches = Spectrum (channel, c.sampleRate).notchesBetween (10.0, 0.49 * c.sampleRate, 0.1f);
            return notches.size() == 1 ? notches.front() : -1.0;
        };
        EXPECT_NEAR (notchOf (response.left), c.leftHz, 0.01 * c.leftHz);
        EXPECT_NEAR (notchOf (response.right), c.rightHz, 0.01 * c.rightHz);
    }
}
