/*
 * Tests a stereo compressor unit by building it from knob settings, feeding it steady or random
 * levels and checking what comes out. preparedCompressor packs the settings into EffectParams,
 * with the knobs in the order threshold, ratio, attack, release and make-up, and auto make-up on
 * switch s1. It then hands them to unit_driving::preparedUnit. process fills both channels with a
 * constant level and runs the unit over them in place. The tests cover the settled gain, the
 * envelope's attack and release time constants, one shared gain for both channels, and the mix
 * crossfade at ratio 1.
 */
#include "FilterMeasurement.h"
#include "UnitDriving.h"
#include "effects/CompressorUnit.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

using filter_measurement::decibels;

namespace
{
struct CompressorSettings
{
    float threshold = 0.5f; // -24 dB
    float ratio = 0.5f;     // 5.75 : 1
    float makeup = 0.5f;    // 0 dB
    bool autoMakeup = false;
    float mix = 1.0f;
    float attack = 0.0f;    // 0.1 ms
    float release = 0.5f;   // 100 ms
};

CompressorUnit preparedCompressor (const CompressorSettings& settings, double sampleRate = 48000.0)
{
    EffectParams params;
    // The sixth knob is held at 0.5 in every test.
    params.knobs = { settings.threshold, settings.ratio, settings.attack, settings.release, settings.makeup, 0.5f };
    params.s1 = settings.autoMakeup;
    params.mix = settings.mix;
    return unit_driving::preparedUnit<CompressorUnit> (params, sampleRate);
}

// The ratio knob for a ratio: the knob maps as 19 B^2 + 1.
float ratioKnob (float ratio) { return std::sqrt ((ratio - 1.0f) / 19.0f); }

// Steady levels on both channels, processed in blocks.
struct Levels
{
    std::vector<float> left, right;
};

// The unit writes into the level buffers in place, so the returned vectors hold the output.
Levels process (CompressorUnit& unit, float leftLevel, float rightLevel, int length)
{
    Levels levels { std::vector<float> (static_cast<size_t> (length), leftLevel),
                    std::vector<float> (static_cast<size_t> (length), rightLevel) };
    // Blocks are at most 256 samples, so 24000 samples run as 93 full blocks and a last block of
    // 192.
    for (int start = 0; start < length; start += 256)
        unit.process (levels.left.data() + start, levels.right.data() + start, std::min (256, length - start));
    return levels;
}
} // namespace

TEST (Compressor, SettledGainFollowsThresholdRatioAndMakeUp)
{
    struct Case
    {
        const char* what;
        float threshold, ratio, makeup;
        bool autoMakeup;
        float inputDb, outputDb;
    };
    // Threshold knob t puts the knee at 48 t - 48 dB; manual make-up e adds 48 e - 24 dB.
    const Case cases[] {
        { "below the threshold", 0.5f, ratioKnob (4.0f), 0.5f, false, -30.0f, -30.0f },
        { "12 dB over at 4:1", 0.5f, ratioKnob (4.0f), 0.5f, false, -12.0f, -21.0f },
        { "6 dB over at 20:1", 0.875f, 1.0f, 0.5f, false, 0.0f, -6.0f + 6.0f / 20.0f },
        { "manual make-up +12 dB", 0.5f, ratioKnob (4.0f), 0.75f, false, -12.0f, -9.0f },
        { "manual make-up -24 dB", 1.0f, 0.0f, 0.0f, false, -6.0f, -30.0f },
        { "auto make-up 10.8 dB at -24 dB and 4:1, below", 0.5f, ratioKnob (4.0f), 0.0f, true, -40.0f, -29.2f },
        { "auto make-up 10.8 dB at -24 dB and 4:1, above", 0.5f, ratioKnob (4.0f), 0.0f, true, -12.0f, -10.2f },
        { "auto make-up at 0 dB threshold is 0 dB", 1.0f, 1.0f, 1.0f, true, -3.0f, -3.0f },
    };

    // Worked case: threshold 0.5 puts the knee at -24 dB, so -12 dB input is 12 dB over; 12 / 4 =
    // 3 gives -21 dB, and make-up 0.75 adds +12 dB for -9 dB.
    for (const auto& c : cases)
    {
        auto unit = preparedCompressor ({ .threshold = c.threshold, .ratio = c.ratio, .makeup = c.makeup, .autoMakeup = c.autoMakeup });
        const float input = std::pow (10.0f, c.inputDb / 20.0f);
        // 24000 samples is 0.5 s at 48 kHz, long enough for the gain to settle before the last
        // sample is read.
        const auto out = process (unit, input, input, 24000);
        EXPECT_NEAR (decibels (out.left.back()), c.outputDb, 0.02) << c.what;
        EXPECT_EQ (out.right.back(), out.left.back()) << c.what;
    }
}

TEST (Compressor, AttackAndReleaseFollowTheirTimeConstants)
{
    // Attack knob 0.5 is 4.47 ms, release knob 0.5 is 100 ms.
    auto unit = preparedCompressor ({ .attack = 0.5f, .release = 0.5f });
    const double rate = 48000.0;
    const auto samples = [rate] (double ms) { return static_cast<int> (std::lround (ms * 0.001 * rate)); };

    // sqrt (20) is about 4.47 ms, one attack time constant, so the envelope should reach 0.5 (1 -
    // 1/e), about 0.316.
    process (unit, 0.5f, 0.5f, samples (std::sqrt (0.1 * 200.0)));
    EXPECT_NEAR (unit.envelope, 0.5f * (1.0f - std::exp (-1.0f)), 0.005f);

    process (unit, 0.5f, 0.5f, samples (100.0));
    // After 100 ms more at 0.5 the envelope has settled; 100 ms of silence is one release
    // constant, leaving about 0.184.
    process (unit, 0.0f, 0.0f, samples (100.0));
    EXPECT_NEAR (unit.envelope, 0.5f * std::exp (-1.0f), 0.005f);
}

TEST (Compressor, OneDetectorDucksBothChannels)
{
    // Whichever channel is loud, both take the same gain.
    for (const auto& [left, right] : { std::pair { 0.5f, 0.01f }, std::pair { 0.01f, 0.5f }, std::pair { -0.5f, 0.01f } })
    {
        // Ratio knob 1 gives 20:1 with the knee at -24 dB.
        auto unit = preparedCompressor ({ .threshold = 0.5f, .ratio = 1.0f });
        const auto out = process (unit, left, right, 24000);
        const float leftGain = out.left.back() / left, rightGain = out.right.back() / right;

        EXPECT_NEAR (leftGain, rightGain, 1.0e-5f) << left << ", " << right;
        // The quiet channel at 0.01 (-40 dB) sits below the threshold, so reduction there comes
        // only from the shared gain: 0.5 is about 18 dB over, and at 20:1 that is about 17 dB
        // down.
        EXPECT_LT (decibels (rightGain), -15.0) << left << ", " << right;
    }
}

TEST (Compressor, RatioOneNeverReducesAndMixCrossfades)
{
    // Lowest threshold, loudest input: at ratio 1 only the make-up and the mix act.
    for (const float mix : { 1.0f, 0.3f })
        for (const float makeup : { 0.5f, 0.75f })
        {
            // Threshold knob 0 puts the knee at -48 dB, and ratio knob 0 gives 1:1.
            auto unit = preparedCompressor ({ .threshold = 0.0f, .ratio = 0.0f, .makeup = makeup, .mix = mix });
            juce::Random random (7);
            std::vector<float> left (4096), right (4096);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = 2.0f * random.nextFloat() - 1.0f;
                right[i] = 0.5f * left[i];
            }
            const auto dryLeft = left;
            unit.process (left.data(), right.data(), static_cast<int> (left.size()));

            // For example, mix 0.3 with make-up 0.75 (+12 dB) gives 0.3 × 3.98 + 0.7 ≈ 1.89;
            // make-up 0.5 is 0 dB, giving 1 at any mix.
            const float gain = mix * std::pow (10.0f, (48.0f * makeup - 24.0f) / 20.0f) + (1.0f - mix);
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_NEAR (left[i], gain * dryLeft[i], 1.0e-5f) << "mix " << mix << ", make-up " << makeup << ", sample " << i;
        }
}
