#include "effects/EffectMath.h"
#include "effects/EffectUnitFixture.h"
#include "effects/FxSlot.h"
#include "effects/ReverbUnit.h"
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr ReverbVariant allVariants[] { ReverbVariant::room, ReverbVariant::plate, ReverbVariant::hall, ReverbVariant::spring };

const char* nameOf (ReverbVariant variant)
{
    constexpr const char* names[] { "room", "plate", "hall", "spring" };
    return names[static_cast<int> (variant)];
}

struct Settings
{
    float size = 0.5f;
    float damping = 0.5f;
    float preDelaySeconds = 0.0f;
    float mix = 1.0f;
};

using effect_fixture::Stereo;

ReverbUnit preparedReverb (ReverbVariant variant, double sampleRate)
{
    ReverbUnit reverb;
    reverb.prepare (sampleRate);
    reverb.variant = variant;
    return reverb;
}

Stereo impulse (double sampleRate, double seconds)
{
    Stereo s { std::vector<float> (static_cast<size_t> (sampleRate * seconds)), {} };
    s.left[0] = 1.0f;
    s.right = s.left;
    return s;
}

// Noise over the first quarter, then silence for the tail.
Stereo noiseBurst (double sampleRate, double seconds)
{
    juce::Random random (0xBEEF);
    Stereo s { std::vector<float> (static_cast<size_t> (sampleRate * seconds)), {} };
    s.right.resize (s.left.size());
    for (size_t i = 0; i < s.left.size() / 4; ++i)
    {
        s.left[i] = random.nextFloat() - 0.5f;
        s.right[i] = random.nextFloat() - 0.5f;
    }
    return s;
}

// Processes in place, setting the parameters before each block as the slot does.
void run (ReverbUnit& reverb, float* left, float* right, int length, const Settings& settings, int blockSize = 512)
{
    juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start < length; start += blockSize)
    {
        reverb.setParameters (settings.size, settings.damping, settings.preDelaySeconds, settings.mix);
        reverb.process (left + start, right + start, std::min (blockSize, length - start));
    }
}

void run (ReverbUnit& reverb, Stereo& signal, const Settings& settings, int blockSize = 512)
{
    run (reverb, signal.left.data(), signal.right.data(), static_cast<int> (signal.left.size()), settings, blockSize);
}

Stereo rendered (ReverbVariant variant, double sampleRate, Stereo input, const Settings& settings, int blockSize = 512)
{
    auto reverb = preparedReverb (variant, sampleRate);
    run (reverb, input, settings, blockSize);
    return input;
}

using effect_fixture::sameBits;

// Index of the first output sample that differs from the input, in both channels: where the first
// wet sample arrives.
size_t firstWetSample (const Stereo& input, const Stereo& output)
{
    size_t i = 0;
    while (i < input.left.size() && output.left[i] == input.left[i] && output.right[i] == input.right[i])
        ++i;
    return i;
}
} // namespace

// At maximum size and least damping each variant rings longest; its loop gain alone (room 0.985,
// plate 0.96, hall 0.995, spring 0.88) sets how fast its low end dies away.
TEST (Reverb, ImpulseResponseIsFiniteAndDiesWithinItsTimeAtMaximumSize)
{
    const std::pair<ReverbVariant, double> decaySeconds[] {
        { ReverbVariant::room, 40.0 },
        { ReverbVariant::plate, 14.0 },
        { ReverbVariant::hall, 125.0 },
        { ReverbVariant::spring, 5.5 },
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const Settings largest { .size = 1.0f, .damping = 0.0f };

    for (const auto& [variant, seconds] : decaySeconds)
    {
        auto reverb = preparedReverb (variant, rate);
        const auto blocks = static_cast<int> ((seconds + 1.0) * rate / blockSize);
        Stereo signal { std::vector<float> (blockSize), std::vector<float> (blockSize) };
        bool finite = true;
        int lastAudibleBlock = -1;

        for (int block = 0; block < blocks; ++block)
        {
            std::fill (signal.left.begin(), signal.left.end(), 0.0f);
            std::fill (signal.right.begin(), signal.right.end(), 0.0f);
            if (block == 0)
                signal.left[0] = signal.right[0] = 1.0f;

            run (reverb, signal, largest, blockSize);

            for (size_t i = block == 0 ? 1 : 0; i < blockSize; ++i)
            {
                finite = finite && std::isfinite (signal.left[i]) && std::isfinite (signal.right[i]);
                if (std::abs (signal.left[i]) >= 1.0e-6f || std::abs (signal.right[i]) >= 1.0e-6f)
                    lastAudibleBlock = block;
            }
        }

        const double lastAudibleSeconds = (lastAudibleBlock + 1) * blockSize / rate;
        EXPECT_TRUE (finite) << nameOf (variant);
        EXPECT_LT (lastAudibleSeconds, seconds) << nameOf (variant);
        // The stated time is the variant's own, not a loose bound that any reverb would meet.
        EXPECT_GT (lastAudibleSeconds, 0.6 * seconds) << nameOf (variant);
    }
}

// Without pre-delay the first echo is the network's shortest line: 1153 samples at 48 kHz, twice
// that at 96 kHz, less the one sample by which the cubic read's newest point leads a fractional
// distance. Whatever comes on top of that is the variant's pre-delay.
TEST (Reverb, FirstWetSampleArrivesAfterThePreDelay)
{
    struct Case
    {
        ReverbVariant variant;
        double rate;
        float preDelaySeconds;
        double expectedSeconds;
    };
    const Case cases[] {
        { ReverbVariant::room, 48000.0, 0.125f, 0.125 },
        { ReverbVariant::room, 96000.0, 0.3f, 0.24 }, // past the longest pre-delay the unit takes
        { ReverbVariant::plate, 48000.0, 0.0f, 0.0 },
        { ReverbVariant::plate, 96000.0, 0.00390625f, 0.00390625 },
        { ReverbVariant::plate, 48000.0, 0.2f, 0.004 },
        { ReverbVariant::hall, 48000.0, 0.0f, 0.018 },
        { ReverbVariant::hall, 96000.0, 0.125f, 0.143 },
        { ReverbVariant::hall, 48000.0, 0.2f, 0.218 },
        { ReverbVariant::spring, 48000.0, 0.2f, 0.002 },
    };

    const Settings largest { .size = 1.0f, .damping = 0.0f };
    const auto networkDelay = [&] (double rate)
    {
        const auto input = impulse (rate, 0.05);
        return firstWetSample (input, rendered (ReverbVariant::room, rate, input, largest));
    };
    const size_t networkDelay48k = networkDelay (48000.0), networkDelay96k = networkDelay (96000.0);
    EXPECT_EQ (networkDelay48k, 1152u);
    EXPECT_EQ (networkDelay96k, 2305u);

    for (const auto& c : cases)
    {
        auto settings = largest;
        settings.preDelaySeconds = c.preDelaySeconds;
        const auto input = impulse (c.rate, 0.3);
        const auto arrival = firstWetSample (input, rendered (c.variant, c.rate, input, settings));

        const auto expected = static_cast<size_t> (std::lround (c.expectedSeconds * c.rate))
                              + (c.rate == 48000.0 ? networkDelay48k : networkDelay96k);
        EXPECT_EQ (arrival, expected) << nameOf (c.variant) << ", " << c.preDelaySeconds << " s at " << c.rate << " Hz";
    }
}

TEST (Reverb, MixScalesTheWetAndLeavesTheDryWhole)
{
    constexpr double rate = 48000.0;
    const auto input = noiseBurst (rate, 0.5);

    for (auto variant : allVariants)
    {
        const auto full = rendered (variant, rate, input, {});

        // Nothing of the dry signal is taken away: until the first echo the output is the input.
        const auto arrival = firstWetSample (input, full);
        EXPECT_GT (arrival, static_cast<size_t> (0.01 * rate)) << nameOf (variant);

        for (float mix : { 0.25f, 0.7f })
        {
            const auto part = rendered (variant, rate, input, { .mix = mix });
            float worst = 0.0f;
            for (size_t i = 0; i < input.left.size(); ++i)
            {
                worst = std::max (worst, std::abs ((part.left[i] - input.left[i]) - mix * (full.left[i] - input.left[i])));
                worst = std::max (worst, std::abs ((part.right[i] - input.right[i]) - mix * (full.right[i] - input.right[i])));
            }
            EXPECT_LT (worst, 1.0e-6f) << nameOf (variant) << " at mix " << mix;
        }
    }
}

// A new mix glides per sample with a 20 ms time constant; the wet signal itself does not depend on
// the mix, so the full-mix render shows the wet sample that each output sample scales.
TEST (Reverb, MixChangesGlideWithTwentyMillisecondTimeConstant)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512, changeBlock = 10;
    const auto input = noiseBurst (rate, 0.5);
    const auto full = rendered (ReverbVariant::hall, rate, input, {});

    auto output = input;
    auto reverb = preparedReverb (ReverbVariant::hall, rate);
    const int change = changeBlock * blockSize, length = static_cast<int> (output.left.size());
    run (reverb, output.left.data(), output.right.data(), change, { .mix = 0.2f }, blockSize);
    run (reverb, output.left.data() + change, output.right.data() + change, length - change, { .mix = 0.8f }, blockSize);

    int checked = 0;
    for (size_t steps = 1; steps <= 2000; ++steps)
    {
        const size_t i = static_cast<size_t> (change) + steps - 1;
        const float wet = full.left[i] - input.left[i];
        if (std::abs (wet) < 0.05f)
            continue;

        const double expectedMix = 0.8 - 0.6 * std::exp (-static_cast<double> (steps) / (0.02 * rate));
        EXPECT_NEAR ((output.left[i] - input.left[i]) / wet, expectedMix, 2.0e-3) << steps << " samples after the change";
        ++checked;
    }
    EXPECT_GT (checked, 100);
}

// At mix 0 nothing runs: no line is written and no modulation moves, so a reverb that sat at mix 0
// through a long passage starts from where a fresh one would.
TEST (Reverb, MixZeroFreezesTheUnit)
{
    constexpr double rate = 48000.0;
    const auto input = noiseBurst (rate, 0.5);

    for (auto variant : allVariants)
    {
        auto idle = preparedReverb (variant, rate);
        auto passage = noiseBurst (rate, 2.0);
        run (idle, passage, { .mix = 0.0f });
        EXPECT_TRUE (sameBits (passage, noiseBurst (rate, 2.0))) << nameOf (variant);

        // Primed at mix 0 as well, so that both glide up from 0 alike.
        auto fresh = preparedReverb (variant, rate);
        fresh.setParameters (0.5f, 0.5f, 0.0f, 0.0f);

        auto idleOutput = input, freshOutput = input;
        run (idle, idleOutput, { .mix = 0.6f });
        run (fresh, freshOutput, { .mix = 0.6f });
        EXPECT_TRUE (sameBits (idleOutput, freshOutput)) << nameOf (variant);
    }
}

TEST (Reverb, RendersRepeatWhateverTheBlockSize)
{
    constexpr double rate = 44100.0;
    const auto input = noiseBurst (rate, 0.5);
    const Settings settings { .size = 0.8f, .damping = 0.3f, .preDelaySeconds = 0.01f, .mix = 0.9f };

    for (auto variant : allVariants)
    {
        const auto reference = rendered (variant, rate, input, settings, 512);
        for (int blockSize : { 1, 37, 512 })
        {
            const auto again = rendered (variant, rate, input, settings, blockSize);
            EXPECT_TRUE (sameBits (again, reference)) << nameOf (variant) << ", blocks of " << blockSize;
        }
    }
}

// Room to hall is a change of sub-mode within one effect type: the slot hands the new variant over
// without clearing the unit, so the room's tail rings on into the hall.
TEST (Reverb, SwitchingSpaceVariantsKeepsTheTail)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    FxSlot slot;
    slot.prepare (rate, static_cast<int> (EffectModule::space));

    EffectParams params;
    params.mix = 1.0f;
    const float coefficient = timeConstantCoefficient (blockSize, 0.02, rate);

    auto signal = noiseBurst (rate, 0.5);
    const int blocks = static_cast<int> (signal.left.size()) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        params.sel = block == blocks - 1 ? 2 : 0;
        slot.setParameters (EffectType::reverb, params, true, coefficient);
        slot.process (signal.left.data() + block * blockSize, signal.right.data() + block * blockSize, blockSize);
    }

    const auto peakOfBlock = [&] (int block)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (signal.left.data() + block * blockSize, blockSize);
        return std::max (range.getEnd(), -range.getStart());
    };
    const float lastRoomPeak = peakOfBlock (blocks - 2), firstHallPeak = peakOfBlock (blocks - 1);

    EXPECT_EQ (slot.reverb.variant, ReverbVariant::hall);
    EXPECT_GT (lastRoomPeak, 0.01f);
    EXPECT_GT (firstHallPeak, 0.5f * lastRoomPeak);
}
