#include "FilterMeasurement.h"
#include "UnitDriving.h"
#include "effects/MultibandUnit.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

using namespace filter_measurement;
using namespace unit_driving;

namespace
{
// Crossovers map exponentially over 50..800 Hz and 800..8000 Hz; threshold 48 C - 48 dB; ratio
// 19 D^2 + 1; output 24 E - 12 dB; input 48 F - 24 dB.
struct MultibandSettings
{
    float lowCrossover = 0.25f;     // 100 Hz
    float highCrossover = 0.39794f; // 2 kHz
    float threshold = 1.0f;         // 0 dB
    float ratio = 1.0f;             // 20 : 1
    float output = 0.5f;            // 0 dB
    float input = 0.5f;             // 0 dB
    float mix = 1.0f;
};

MultibandUnit preparedMultiband (const MultibandSettings& s, double sampleRate = 48000.0)
{
    EffectParams params;
    params.knobs = { s.lowCrossover, s.highCrossover, s.threshold, s.ratio, s.output, s.input };
    params.mix = s.mix;
    return preparedUnit<MultibandUnit> (params, sampleRate);
}

// Gain of a sine on both channels, with an optional second tone added to the input.
double gainDb (MultibandUnit& unit, double frequency, double amplitude, double sampleRate = 48000.0,
               double otherFrequency = 0.0, double otherAmplitude = 0.0)
{
    long position = 0;
    const auto run = [&, process = leftChannelThrough (unit)] (float* samples, int count)
    {
        for (int i = 0; i < count; ++i, ++position)
            samples[i] += static_cast<float> (otherAmplitude * std::sin (2.0 * pi * otherFrequency * position / sampleRate));
        process (samples, count);
    };
    return measuredGainDb (run, frequency, sampleRate, amplitude);
}

constexpr double quiet = 0.001; // -60 dB: no compression, and tanh is linear
} // namespace

TEST (Multiband, BandsSumFlatWithCrossoversAt100HzAnd2kHz)
{
    for (double rate : { 44100.0, 96000.0 })
        for (double frequency : { 40.0, 100.0, 300.0, 1000.0, 2000.0, 5000.0, 12000.0 })
        {
            auto unit = preparedMultiband ({}, rate);
            EXPECT_NEAR (gainDb (unit, frequency, quiet, rate), 0.0, 0.1) << frequency << " Hz at " << rate;
        }
}

TEST (Multiband, LowBandIsNotPhaseCompensated)
{
    // Both crossovers at 800 Hz: the low band meets the other two out of phase there. A low band
    // passed through the high crossover's all-pass would sum flat instead.
    auto unit = preparedMultiband ({ .lowCrossover = 1.0f, .highCrossover = 0.0f });
    EXPECT_LT (gainDb (unit, 800.0, quiet), -30.0);
}

TEST (Multiband, EachBandCompressesOnItsOwnLevel)
{
    // Threshold -48 dB at 20:1: a -40 dB tone in the high band loses up to 0.95 x 8 dB (its
    // detector rides a little under the peaks), whether or not a loud tone fills the low band. The
    // tone sits far from the crossover, so that next to nothing of it leaks into the mid band.
    const MultibandSettings settings { .threshold = 0.0f, .ratio = 1.0f };
    auto alone = preparedMultiband (settings);
    const double aloneDb = gainDb (alone, 12000.0, 0.01);
    EXPECT_LT (aloneDb, -5.0);
    EXPECT_GT (aloneDb, -7.6);

    auto withLowTone = preparedMultiband (settings);
    EXPECT_NEAR (gainDb (withLowTone, 12000.0, 0.01, 48000.0, 50.0, 0.5), aloneDb, 0.05);
}

TEST (Multiband, InputGainDrivesCompressionNotLevel)
{
    struct Case
    {
        const char* what;
        float threshold;
        double amplitude;
        double changeDb; // at input +12 dB against input 0 dB
        double tolerance;
    };
    // At -48 dB and 20:1 a -20 dB tone comes out at -46.6 dB; driven 12 dB harder, at -46 dB before
    // the output gain takes the 12 dB off again.
    const Case cases[] {
        { "no compression", 1.0f, quiet, 0.0, 0.01 },
        { "compressing", 0.0f, 0.1, -11.4, 0.5 },
    };

    for (const auto& c : cases)
    {
        auto plain = preparedMultiband ({ .threshold = c.threshold, .input = 0.5f });
        auto driven = preparedMultiband ({ .threshold = c.threshold, .input = 0.75f });
        EXPECT_NEAR (gainDb (driven, 1000.0, c.amplitude) - gainDb (plain, 1000.0, c.amplitude), c.changeDb, c.tolerance) << c.what;
    }
}

TEST (Multiband, FullyWetOutputStaysWithinOne)
{
    for (const float output : { 0.5f, 1.0f })
        for (const float amplitude : { 4.0f, 100.0f })
        {
            auto unit = preparedMultiband ({ .threshold = 1.0f, .ratio = 0.0f, .output = output, .input = 1.0f });
            juce::Random random (3);
            std::vector<float> left (8192), right (8192);
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = amplitude * (2.0f * random.nextFloat() - 1.0f);
                right[i] = -left[i];
            }
            unit.process (left.data(), right.data(), static_cast<int> (left.size()));

            float peak = 0.0f;
            for (size_t i = 0; i < left.size(); ++i)
                peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
            EXPECT_LE (peak, 1.0f) << "output " << output << ", amplitude " << amplitude;
            EXPECT_GT (peak, 0.9f) << "output " << output << ", amplitude " << amplitude;
        }
}
