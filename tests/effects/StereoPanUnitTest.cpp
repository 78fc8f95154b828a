#include "effects/StereoPanUnit.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using shared_test_values::rate;
using shared_test_values::pi;

EffectParams panSettings (float rateKnob, float amount, float mix, bool sync = false, int division = 0)
{
    EffectParams params;
    params.knobs[0] = rateKnob;
    params.knobs[1] = amount;
    params.s1 = sync;
    params.sel = division;
    params.mix = mix;
    params.bpm = 120.0;
    return params;
}

struct Gains
{
    std::vector<float> left, right;
};

// With a constant 1 on both channels the output is each channel's gain.
Gains gainsOver (StereoPanUnit& unit, int numSamples)
{
    Gains gains { std::vector<float> (static_cast<size_t> (numSamples), 1.0f),
                  std::vector<float> (static_cast<size_t> (numSamples), 1.0f) };
    for (int start = 0; start < numSamples; start += 512)
        unit.process (gains.left.data() + start, gains.right.data() + start, std::min (512, numSamples - start));
    return gains;
}

// The swing's frequency, from the moments the right channel overtakes the left, once per cycle.
double measuredRateHz (const EffectParams& params, double expectedHz)
{
    StereoPanUnit unit;
    unit.prepare (rate);
    unit.setParameters (params);

    const int blocks = static_cast<int> (3.5 / expectedHz * rate / 512.0) + 1;
    std::vector<double> crossings;
    float previous = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        const auto gains = gainsOver (unit, 512);
        for (size_t i = 0; i < 512; ++i)
        {
            const float difference = gains.left[i] - gains.right[i];
            if (previous >= 0.0f && difference < 0.0f)
                crossings.push_back (static_cast<double> (block) * 512.0 + static_cast<double> (i));
            previous = difference;
        }
    }

    if (crossings.size() < 2)
        return 0.0;
    return static_cast<double> (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}
} // namespace

TEST (StereoPanUnit, SwingsAtTheRateKnobOrTheTempoDivision)
{
    struct Case
    {
        EffectParams params;
        double expectedHz;
        double tolerance = 0.002; // relative
    };
    // Free: 0.05 x 240^A Hz. Synced at 120 bpm the rate knob has no say: "1/16" is 8 Hz, "1/4"
    // one swing per beat, "1/1" 0.5 Hz; indices past the list read as "1/1", below it as "1/16".
    const Case cases[] {
        // The single-precision phase takes steps of a whole number of its own units, which runs the
        // slowest swing about 1.3 % slow at 48 kHz.
        { panSettings (0.0f, 1.0f, 1.0f), 0.05, 0.02 },
        { panSettings (0.5f, 1.0f, 1.0f), 0.774597 },
        { panSettings (1.0f, 1.0f, 1.0f), 12.0 },
        { panSettings (1.0f, 1.0f, 1.0f, true, 0), 8.0 },
        { panSettings (1.0f, 1.0f, 1.0f, true, 3), 8.0 / 3.0 },
        { panSettings (0.0f, 1.0f, 1.0f, true, 4), 2.0 },
        { panSettings (1.0f, 1.0f, 1.0f, true, 8), 0.5 },
        { panSettings (1.0f, 1.0f, 1.0f, true, 11), 0.5 },
        { panSettings (1.0f, 1.0f, 1.0f, true, -2), 8.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (measuredRateHz (c.params, c.expectedHz), c.expectedHz, c.expectedHz * c.tolerance)
            << "sync " << c.params.s1 << ", division " << c.params.sel << ", rate knob " << c.params.knobs[0];
}

TEST (StereoPanUnit, AmountAndMixSetTheGainSwing)
{
    struct Case
    {
        float amount;
        float mix;
        double lowest, highest;
    };
    // Each channel's gain is 1.414 cos or sin of an angle that swings by amount x 45 degrees around
    // 45 degrees, crossfaded with the dry signal.
    const Case cases[] {
        { 1.0f, 1.0f, 0.0, 1.414 },
        { 0.5f, 1.0f, 1.414 * std::cos (3.0 * pi / 8.0), 1.414 * std::cos (pi / 8.0) },
        { 1.0f, 0.5f, 0.5, 0.5 + 0.707 },
    };

    for (const auto& c : cases)
    {
        StereoPanUnit unit;
        unit.prepare (rate);
        unit.setParameters (panSettings (1.0f, c.amount, c.mix));
        const auto gains = gainsOver (unit, 4000); // one cycle at 12 Hz

        for (const auto* channel : { &gains.left, &gains.right })
        {
            const auto [lowest, highest] = std::minmax_element (channel->begin(), channel->end());
            EXPECT_NEAR (*lowest, c.lowest, 1.0e-3) << "amount " << c.amount << ", mix " << c.mix;
            EXPECT_NEAR (*highest, c.highest, 1.0e-3) << "amount " << c.amount << ", mix " << c.mix;
        }

        // The swing starts from its centre, where both gains are equal.
        EXPECT_NEAR (gains.left.front(), gains.right.front(), 0.01f);
    }
}

TEST (StereoPanUnit, NoAmountLeavesTheBlockUntouchedAndTheSwingWhereItWas)
{
    StereoPanUnit steady;
    steady.prepare (rate);
    steady.setParameters (panSettings (0.6f, 1.0f, 1.0f));
    const auto first = gainsOver (steady, 3000);
    const auto second = gainsOver (steady, 3000);

    StereoPanUnit paused;
    paused.prepare (rate);
    paused.setParameters (panSettings (0.6f, 1.0f, 1.0f));
    EXPECT_EQ (gainsOver (paused, 3000).left, first.left);

    paused.setParameters (panSettings (0.6f, 0.0001f, 1.0f));
    const auto still = gainsOver (paused, 5000);
    EXPECT_TRUE (std::all_of (still.left.begin(), still.left.end(), [] (float g) { return g == 1.0f; }));
    EXPECT_TRUE (std::all_of (still.right.begin(), still.right.end(), [] (float g) { return g == 1.0f; }));

    paused.setParameters (panSettings (0.6f, 1.0f, 1.0f));
    const auto resumed = gainsOver (paused, 3000);
    EXPECT_EQ (resumed.left, second.left);
    EXPECT_EQ (resumed.right, second.right);
}
