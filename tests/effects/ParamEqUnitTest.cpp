#include "effects/ParamEqUnit.h"
#include "FilterMeasurement.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <complex>

using namespace filter_measurement;

namespace
{
using shared_test_values::rate;

// Knobs: low freq, low gain, mid freq, mid gain, high freq, high gain; gains flat at 0.5.
EffectParams eqSettings (std::array<float, 6> knobs)
{
    EffectParams params;
    params.knobs = knobs;
    params.mix = 1.0f;
    return params;
}

void processSilence (ParamEqUnit& unit, int numSamples)
{
    std::vector<float> left (static_cast<size_t> (numSamples)), right (left.size());
    unit.process (left.data(), right.data(), numSamples);
}

// The cookbook's analogue peak and low shelf, read at the frequency that the prewarped bilinear
// transform maps onto the digital one.
std::complex<double> prototypeS (double centre, double frequency)
{
    return { 0.0, std::tan (pi * frequency / rate) / std::tan (pi * centre / rate) };
}

double peakPrototypeDb (double gainDb, double q, double centre, double frequency)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto s = prototypeS (centre, frequency);
    return decibels (std::abs ((s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0)));
}

double lowShelfPrototypeDb (double gainDb, double q, double corner, double frequency)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto s = prototypeS (corner, frequency);
    const double slope = std::sqrt (a) / q;
    return decibels (a * std::abs ((s * s + slope * s + a) / (a * s * s + slope * s + 1.0)));
}

// The designed response of the three sections in series, left channel.
double designedDb (const ParamEqUnit& unit, double frequency, double sampleRate)
{
    double sum = 0.0;
    for (const auto& band : unit.sections)
        sum += responseDb (band[0], frequency, sampleRate);
    return sum;
}
} // namespace

TEST (ParamEqUnit, EachBandMeetsItsGainAtItsCentre)
{
    struct Case
    {
        const char* what;
        std::array<float, 6> knobs;
        double frequency;
        double expectedDb; // at its corner a shelf reaches half its gain, a peak all of it
    };
    const Case cases[] {
        { "flat", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 100.0, 0.0 },
        { "flat", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, 10000.0, 0.0 },
        { "low shelf up", { 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 122.474, 7.5 },
        { "low shelf down", { 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 122.474, -7.5 },
        { "low shelf lowest", { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 30.0, 7.5 },
        { "peak up", { 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f }, 1095.445, 15.0 },
        { "peak down", { 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f }, 1095.445, -15.0 },
        { "peak lowest", { 0.5f, 0.5f, 0.0f, 0.8f, 0.5f, 0.5f }, 200.0, 9.0 },
        { "peak highest", { 0.5f, 0.5f, 1.0f, 0.25f, 0.5f, 0.5f }, 6000.0, -7.5 },
        // An octave from the centre the response shows the bands' widths: Q 1.2 and 0.707.
        { "peak an octave up", { 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f }, 2190.890, peakPrototypeDb (15.0, 1.2, 1095.445, 2190.890) },
        { "low shelf an octave up", { 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, 244.949, lowShelfPrototypeDb (15.0, 0.707, 122.474, 244.949) },
        { "high shelf up", { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f }, 4898.979, 7.5 },
        { "high shelf highest", { 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f }, 16000.0, -7.5 },
    };

    for (const auto& c : cases)
    {
        ParamEqUnit unit;
        unit.prepare (rate);
        unit.setParameters (eqSettings (c.knobs));
        const auto run = [&unit] (float* samples, int count)
        {
            std::vector<float> right (samples, samples + count);
            unit.process (samples, right.data(), count);
        };
        EXPECT_NEAR (measuredGainDb (run, c.frequency, rate, 0.01), c.expectedDb, 0.1) << c.what;
    }
}

TEST (ParamEqUnit, FirstSettingsApplyAtOnceAndLaterOnesGlideWithAThirtyMillisecondTimeConstant)
{
    const std::array<float, 6> boosted { 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f };
    const std::array<float, 6> flat { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    constexpr double centre = 1095.445;
    // 30 ms in: the mid gain knob has come 1 - 1/e of the way from 1 to 0.5.
    const double expectedAfterOneTimeConstant = (0.5 * std::exp (-1.0)) * 30.0;

    // The glide does not depend on how the time is cut into blocks.
    for (int blockSize : { 48, 480 })
    {
        ParamEqUnit unit;
        unit.prepare (rate);
        unit.setParameters (eqSettings (boosted));
        processSilence (unit, blockSize);
        EXPECT_NEAR (designedDb (unit, centre, rate), 15.0, 0.01) << blockSize;

        unit.setParameters (eqSettings (flat));
        for (int done = 0; done < 1440; done += blockSize)
            processSilence (unit, blockSize);
        EXPECT_NEAR (designedDb (unit, centre, rate), expectedAfterOneTimeConstant, 0.1) << blockSize;

        for (int done = 0; done < 48000; done += blockSize)
            processSilence (unit, blockSize);
        EXPECT_NEAR (designedDb (unit, centre, rate), 0.0, 0.001) << blockSize;
    }
}

TEST (ParamEqUnit, NewPreparationRedesignsForTheRateAndGlidesOnFromTheLastValues)
{
    constexpr double centre = 1095.445;
    ParamEqUnit unit;
    unit.prepare (48000.0);
    unit.setParameters (eqSettings ({ 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f }));
    processSilence (unit, 64);

    // No knob moves, yet the sections must suit the new rate.
    unit.prepare (96000.0);
    processSilence (unit, 64);
    EXPECT_NEAR (designedDb (unit, centre, 96000.0), 15.0, 0.01);

    // The knob values are not taken afresh: a new setting glides from the last one.
    unit.setParameters (eqSettings ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }));
    processSilence (unit, 64);
    EXPECT_GT (designedDb (unit, centre, 96000.0), 14.0);
}
