/*
 * Tests for BitcrusherUnit: a CrusherSettings record becomes EffectParams through paramsFor, a
 * prepared unit runs the same signal on both channels, and its output is checked for bit-depth
 * rounding, fractional sample hold, the filters each character picks, wow delay swing and decay,
 * and noise that repeats after re-preparation. impulseDelays measures the wow delay as the
 * position of each impulse's loudest echo within its own window. The noise test runs through
 * FxSlot instead of a bare unit.
 */
#include "FilterMeasurement.h"
#include "UnitDriving.h"
#include "effects/BitcrusherUnit.h"
#include "effects/EffectMath.h"
#include "effects/FxSlot.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace filter_measurement;
using namespace unit_driving;

namespace
{
// Knobs: bits 16 - 8 A; hold 6 B^3 + 1 samples; noise 0.08 C^2; tone 800..18000 Hz; wow depth
// E x 12 ms x (0.3 tape, 0.1 otherwise); drive 1 + 0.6 F.
struct CrusherSettings
{
    // Defaults give 16 bits, a hold of one sample, no noise, wow or extra drive, tone at the top
    // of its range, and a fully wet mix.
    float bits = 0.0f;
    float downsample = 0.0f;
    float noise = 0.0f;
    float tone = 1.0f;
    float wow = 0.0f;
    float drive = 0.0f;
    int character = BitcrusherUnit::digital;
    float mix = 1.0f;
};

EffectParams paramsFor (const CrusherSettings& s)
{
    EffectParams params;
    // Knob order matches the letters A to F in the comment above: bits, hold, noise, tone, wow,
    // drive.
    params.knobs = { s.bits, s.downsample, s.noise, s.tone, s.wow, s.drive };
    params.sel = s.character;
    params.mix = s.mix;
    return params;
}

// Impulses every period samples; each one's delay is where its window's output peaks.
std::vector<int> impulseDelays (BitcrusherUnit& unit, int period, int count)
{
    // Each window holds one 0.5 impulse at its start and zeros after it, so the window offset of
    // the peak is the delay.
    std::vector<float> input (static_cast<size_t> (period * count));
    for (int k = 0; k < count; ++k)
        input[static_cast<size_t> (k * period)] = 0.5f;

    const auto output = processBothChannels (unit, input);
    std::vector<int> delays;
    for (int k = 0; k < count; ++k)
    {
        const auto window = output.begin() + k * period;
        // Compares magnitudes, so a negative echo counts; on ties the earliest sample wins, and an
        // echo later than the period lands in the next window.
        const auto loudest = std::max_element (window, window + period, [] (float a, float b) { return std::abs (a) < std::abs (b); });
        delays.push_back (static_cast<int> (loudest - window));
    }
    return delays;
}
} // namespace

TEST (Bitcrusher, QuantisesToTheBitSetting)
{
    // Bits knob 0 is 16 bits, 1 is 8 bits; values are tanh-shaped, then rounded to 1 / scale.
    const std::pair<float, float> cases[] { { 0.0f, 32768.0f }, { 0.5f, 2048.0f }, { 1.0f, 128.0f } };

    for (const auto& [bits, scale] : cases)
    {
        auto unit = preparedUnit<BitcrusherUnit> (paramsFor ({ .bits = bits }));

        // Runs from -2 to +2 in 0.001 steps, covering both signs well into tanh saturation.
        std::vector<float> ramp (4001);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = -2.0f + 0.001f * static_cast<float> (i);
        const auto out = processBothChannels (unit, ramp);

        for (size_t i = 0; i < ramp.size(); ++i)
        {
            const float steps = out[i] * scale;
            // Exact equality requires every output to sit on a whole number of 1 / scale steps.
            ASSERT_EQ (steps, std::round (steps)) << "scale " << scale << ", input " << ramp[i];
            // Rounding may move a value at most half a step from tanh of the input; the small
            // extra term allows for float error.
            ASSERT_LE (std::abs (out[i] - std::tanh (ramp[i])), 0.5f / scale + 1.0e-6f) << "scale " << scale << ", input " << ramp[i];
        }
    }
}

TEST (Bitcrusher, HoldsEachValueForTheFractionalHoldLength)
{
    struct Case
    {
        float downsample;
        std::vector<int> changes; // samples where the output takes a new value, from a reset
    };
    // Hold length is 6 B^3 + 1, so B = cbrt(0.25) gives 6 x 0.25 + 1 = 2.5 samples and B = 1 gives
    // 7.
    const Case cases[] {
        { 0.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 } },
        { std::cbrt (0.25f), { 2, 4, 7, 9, 12, 14, 17, 19 } }, // 2.5 samples: 3, 2, 3, 2, ...
        { 1.0f, { 6, 13 } },                                   // 7 samples
    };

    for (const auto& c : cases)
    {
        auto unit = preparedUnit<BitcrusherUnit> (paramsFor ({ .downsample = c.downsample }));

        std::vector<float> ramp (20);
        // Starts at 0.001 rather than 0, so every sample differs from the zero assumed before the
        // first one.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = 0.001f * static_cast<float> (i + 1);
        const auto out = processBothChannels (unit, ramp);

        std::vector<int> changes;
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] != (i == 0 ? 0.0f : out[i - 1]))
                changes.push_back (static_cast<int> (i));
        EXPECT_EQ (changes, c.changes) << "downsample " << c.downsample;
    }
}

TEST (Bitcrusher, CharacterChoosesTheFilters)
{
    // Tone knob 0 puts the low-pass at 800 Hz; tape adds a 60 Hz high-pass, digital has neither.
    struct Case
    {
        int character;
        bool toneFilter, highPass;
    };
    const Case cases[] {
        { BitcrusherUnit::sample, true, false },
        { BitcrusherUnit::tape, true, true },
        { BitcrusherUnit::digital, false, false },
    };

    for (const auto& c : cases)
    {
        // Builds a fresh unit for each frequency, so one measurement never inherits filter state
        // from another.
        const auto gainAt = [&c] (double frequency)
        {
            auto unit = preparedUnit<BitcrusherUnit> (paramsFor ({ .tone = 0.0f, .character = c.character }));
            return measuredGainDb (leftChannelThrough (unit), frequency, 48000.0, 0.05);
        };

        // 8000 Hz is a decade above the 800 Hz tone corner; 20 Hz sits below the tape high-pass at
        // 60 Hz.
        const double high = gainAt (8000.0), low = gainAt (20.0);
        if (c.toneFilter)
            EXPECT_LT (high, -15.0) << c.character;
        else
            EXPECT_NEAR (high, 0.0, 0.05) << c.character;

        if (c.highPass)
            EXPECT_LT (low, -6.0) << c.character;
        else
            EXPECT_NEAR (low, 0.0, 0.05) << c.character;
    }
}

TEST (Bitcrusher, WowSwingsAround12MsThreeTimesDeeperOnTape)
{
    const double rate = 48000.0;
    // 0.012 x 48000 = 576 samples.
    const float baseDelay = 0.012f * static_cast<float> (rate);

    for (const auto& [character, depthFactor] : { std::pair { BitcrusherUnit::sample, 0.1f },
                                                  std::pair { BitcrusherUnit::tape, 0.3f },
                                                  std::pair { BitcrusherUnit::digital, 0.1f } })
    {
        auto unit = preparedUnit<BitcrusherUnit> (paramsFor ({ .wow = 1.0f, .character = character }), rate);

        // 40 ms apart over one and a half wow cycles of 1.1 Hz, once the depth has glided in.
        auto delays = impulseDelays (unit, 1920, 35);
        // Drops the first 8 impulses (320 ms) while the depth is still gliding in.
        delays.erase (delays.begin(), delays.begin() + 8);

        const auto [shortest, longest] = std::minmax_element (delays.begin(), delays.end());
        // At wow 1 the depth is 57.6 samples for a factor of 0.1 and 172.8 samples for tape.
        const float depth = baseDelay * depthFactor;
        EXPECT_NEAR (0.5f * static_cast<float> (*shortest + *longest), baseDelay, 0.25f * depth) << character;
        // The full swing is twice the depth; these bounds bracket it.
        EXPECT_GT (static_cast<float> (*longest - *shortest), 1.8f * depth) << character;
        EXPECT_LT (static_cast<float> (*longest - *shortest), 2.6f * depth) << character;
    }
}

TEST (Bitcrusher, WowPathSwitchesInAtOnceAndLingersUntilTheDepthDecays)
{
    auto unit = preparedUnit<BitcrusherUnit> (paramsFor ({ .wow = 0.0f }));
    // Wow never raised since preparation leaves the path out entirely, with no delay at all.
    EXPECT_EQ (impulseDelays (unit, 960, 2), (std::vector<int> { 0, 0 })) << "never turned on";

    unit.setParameters (paramsFor ({ .wow = 0.5f }));
    // 576 samples is the 12 ms base delay at 48 kHz; the wide tolerance covers the swing at wow
    // 0.5.
    EXPECT_NEAR (impulseDelays (unit, 960, 1).front(), 576, 40) << "turned on";

    // 100 ms after turning it off the depth is small but not 0: still 12 ms late.
    unit.setParameters (paramsFor ({ .wow = 0.0f }));
    // 3840 samples plus the 960-sample window make 4800, that is 100 ms at 48 kHz after wow is
    // turned off.
    processBothChannels (unit, std::vector<float> (4800 - 960));
    EXPECT_NEAR (impulseDelays (unit, 960, 1).front(), 576, 3) << "turned off";
}

TEST (Bitcrusher, SeededNoiseRepeatsAfterRePreparation)
{
    // The slot seeds the generator, as in the instrument.
    const auto render = [] (FxSlot& slot, float noise)
    {
        const auto params = paramsFor ({ .noise = noise, .tone = 0.5f, .character = BitcrusherUnit::tape });
        std::vector<float> left (38 * 256);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = 0.3f * std::sin (2.0f * 3.14159265f * 220.0f * static_cast<float> (i) / 48000.0f);
        auto right = left;

        // Preparing inside render means the second call re-prepares the same slot, which must
        // restart the noise identically.
        slot.prepare (48000.0, static_cast<int> (EffectModule::lofi));
        for (size_t start = 0; start < left.size(); start += 256)
        {
            // Parameters are set again before every 256-sample block, 38 blocks in all.
            slot.setParameters (EffectType::bitcrusher, params, true, timeConstantCoefficient (256, 0.02, 48000.0));
            slot.process (left.data() + start, right.data() + start, 256);
        }
        return left;
    };

    FxSlot slot;
    const auto first = render (slot, 1.0f);
    const auto again = render (slot, 1.0f);
    // memcmp demands bit-identical output, not merely close values.
    EXPECT_EQ (std::memcmp (first.data(), again.data(), first.size() * sizeof (float)), 0);

    FxSlot noiselessSlot;
    const auto noiseless = render (noiselessSlot, 0.0f);
    // A noiseless render must differ, showing that the noise actually reaches the compared output.
    EXPECT_NE (std::memcmp (first.data(), noiseless.data(), first.size() * sizeof (float)), 0);
}
