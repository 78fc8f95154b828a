#include "effects/SpectralUnit.h"
#include "EffectUnitFixture.h"
#include "FilterMeasurement.h"
#include "PowerPerBin.h"
#include "support/SharedTestValues.h"

using namespace effect_fixture;
using power_per_bin::dominantFrequency;
using power_per_bin::powerShare;

namespace
{
constexpr int band = 0, tilt = 1, wash = 2;
using shared_test_values::rate;

// Knobs: centre, motion, blur, tilt, width, resonance.
EffectParams spectralParams (int mode, std::array<float, 6> knobs, bool freeze = false, bool invert = false, float mix = 1.0f)
{
    EffectParams params;
    params.knobs = knobs;
    params.sel = mode;
    params.s1 = freeze;
    params.s2 = invert;
    params.mix = mix;
    return params;
}

// Tilt 0.5 is a flat gain of 1 in tilt mode: the frames come back as they went in.
const EffectParams untouched = spectralParams (tilt, { 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f });

void run (SpectralUnit& unit, Stereo& signal, int blockSize = 256)
{
    for (size_t start = 0; start < signal.left.size(); start += static_cast<size_t> (blockSize))
    {
        const int n = static_cast<int> (std::min (static_cast<size_t> (blockSize), signal.left.size() - start));
        unit.process (signal.left.data() + start, signal.right.data() + start, n);
    }
}

Stereo tones (double leftHz, double rightHz, double seconds)
{
    Stereo s { std::vector<float> (static_cast<size_t> (seconds * rate)), std::vector<float> (static_cast<size_t> (seconds * rate)) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        s.left[i] = static_cast<float> (0.5 * std::sin (6.283185307179586 * leftHz * t));
        s.right[i] = static_cast<float> (0.5 * std::sin (6.283185307179586 * rightHz * t));
    }
    return s;
}
} // namespace

// Unprocessed frames return the input exactly 1024 samples late, whatever the block size, and the
// mix crossfades that with the dry signal.
TEST (SpectralUnit, WetIsTheInput1024SamplesLateCrossfadedByTheMix)
{
    struct Case
    {
        float mix;
        int blockSize;
    };
    const Case cases[] { { 1.0f, 512 }, { 1.0f, 1 }, { 0.25f, 100 }, { 0.6f, 333 } };

    const auto input = makeSignal (Signal::noise, rate, 0.25);
    for (const auto& c : cases)
    {
        SpectralUnit unit;
        unit.prepare (rate);
        auto params = untouched;
        params.mix = c.mix;
        unit.setParameters (params);
        auto output = input;
        run (unit, output, c.blockSize);

        float largestError = 0.0f;
        for (const auto& [in, out] : { std::pair { &input.left, &output.left }, std::pair { &input.right, &output.right } })
            for (size_t n = 0; n < in->size(); ++n)
            {
                const float late = n >= 1024 ? (*in)[n - 1024] : 0.0f;
                largestError = std::max (largestError, std::abs ((*out)[n] - ((*in)[n] + (late - (*in)[n]) * c.mix)));
            }
        EXPECT_LT (largestError, 2.0e-5f) << "mix " << c.mix << ", blocks of " << c.blockSize;
    }
}

// The same knobs shape the spectrum three ways by the selector: centre 0.7 puts the band on bin
// 251 (11760 Hz at 48 kHz), width 0.1 gives it a half-width of 25.65 bins, tilt 1 is the steepest
// tilt and wash.
TEST (SpectralUnit, SelectorPicksBandTiltOrWash)
{
    struct Case
    {
        const char* name;
        int sel;
        bool invert;
        float resonance;
        double probeHz;
        double lowestDb, highestDb;
    };
    constexpr double silent = -300.0;
    const Case cases[] {
        { "band passes its centre", band, false, 0.0f, 11760.0, -0.5, 0.5 },
        { "band stops far below", band, false, 0.0f, 500.0, silent, -40.0 },
        { "band stops far above", band, false, 0.0f, 18000.0, silent, -40.0 },
        { "resonance peaks the centre at 3", band, false, 1.0f, 11760.0, 9.0, 10.0 },
        { "inverted band notches its centre", band, true, 0.0f, 11760.0, silent, -30.0 },
        { "inverted band passes far below", band, true, 0.0f, 500.0, -0.5, 0.5 },
        { "inverted resonant peak clamps to silence", band, true, 1.0f, 11760.0, silent, -30.0 },
        { "tilt cuts the lows", tilt, false, 0.0f, 500.0, -24.0, -22.0 },
        { "tilt boosts the highs", tilt, false, 0.0f, 18000.0, 11.0, 13.0 },
        { "wash keeps the lows", wash, false, 0.0f, 500.0, -1.6, -0.6 },
        { "wash rolls off the highs", wash, false, 0.0f, 11760.0, -26.5, -24.5 },
        { "resonance sets a floor under the wash", wash, false, 1.0f, 18000.0, -6.5, -5.3 },
        { "a selector past the end is wash", 7, false, 0.0f, 11760.0, -26.5, -24.5 },
    };

    for (const auto& c : cases)
    {
        SpectralUnit unit;
        unit.prepare (rate);
        unit.setParameters (spectralParams (c.sel, { 0.7f, 0.0f, 0.0f, 1.0f, 0.1f, c.resonance }, false, c.invert));

        std::vector<float> right;
        const double gainDb = filter_measurement::measuredGainDb ([&] (float* samples, int count)
        {
            right.assign (samples, samples + count);
            unit.process (samples, right.data(), count);
        }, c.probeHz, rate, 0.5);

        EXPECT_GE (gainDb, c.lowestDb) << c.name;
        EXPECT_LE (gainDb, c.highestDb) << c.name;
    }
}

// Each bin keeps its phase, so whatever happens to magnitudes, a tone off the bin centres comes
// out at its own frequency.
TEST (SpectralUnit, PureToneKeepsItsFrequency)
{
    struct Case
    {
        const char* name;
        EffectParams params;
    };
    const Case cases[] {
        { "band swept by the LFO", spectralParams (band, { 0.3f, 1.0f, 0.0f, 0.5f, 0.3f, 0.0f }) },
        { "tilt under heavy blur", spectralParams (tilt, { 0.5f, 0.0f, 0.9f, 0.8f, 0.5f, 0.0f }) },
        { "wash with a floor", spectralParams (wash, { 0.5f, 0.0f, 0.5f, 0.3f, 0.5f, 0.5f }) },
        { "inverted narrow band beside it", spectralParams (band, { 0.5f, 0.0f, 0.0f, 0.5f, 0.05f, 0.0f }, false, true) },
    };

    constexpr double frequency = 1000.0; // bin 21.33
    constexpr int order = 16;
    for (const auto& c : cases)
    {
        SpectralUnit unit;
        unit.prepare (rate);
        unit.setParameters (c.params);
        auto signal = tones (frequency, frequency, 2.0);
        run (unit, signal);

        EXPECT_NEAR (dominantFrequency (signal.left, signal.left.size() - (1u << order), order, rate), frequency, 1.0) << c.name;
    }
}

// Freeze captures each channel's magnitudes in the first frame with it on and then holds them
// under whatever phases the input brings; released, the output follows the input again.
TEST (SpectralUnit, FreezeHoldsEachChannelsSpectrum)
{
    SpectralUnit unit;
    unit.prepare (rate);
    unit.setParameters (untouched);
    auto before = tones (1000.0, 3000.0, 0.5);
    run (unit, before);

    auto frozen = untouched;
    frozen.s1 = true;
    unit.setParameters (frozen);
    auto capturing = tones (1000.0, 3000.0, 0.1);
    run (unit, capturing);

    auto held = makeSignal (Signal::noise, rate, 1.0);
    run (unit, held);
    constexpr int order = 15;
    const size_t from = held.left.size() - (1u << order);
    EXPECT_GT (powerShare (held.left, from, order, rate, 800.0, 1200.0), 0.9);
    EXPECT_GT (powerShare (held.right, from, order, rate, 2800.0, 3200.0), 0.9);

    unit.setParameters (untouched);
    auto released = makeSignal (Signal::noise, rate, 1.0);
    run (unit, released);
    EXPECT_LT (powerShare (released.left, from, order, rate, 800.0, 1200.0), 0.1);
}

// The transform is made by prepare; its forward and inverse runs, as every other part of a frame,
// take no memory.
TEST (SpectralUnit, MakesItsTransformInPrepareAndAllocatesNothingAfter)
{
    SpectralUnit unit;
    EXPECT_FALSE (unit.fft.has_value());
    unit.prepare (rate);
    ASSERT_TRUE (unit.fft.has_value());

    auto signal = makeSignal (Signal::noise, rate, 0.05);
    ScopedAllocationCounter allocations;
    for (int mode : { band, tilt, wash })
        for (bool freeze : { false, true })
            for (bool invert : { false, true })
            {
                unit.setParameters (spectralParams (mode, { 0.4f, 0.5f, 0.5f, 0.7f, 0.3f, 0.5f }, freeze, invert));
                run (unit, signal, 64);
            }
    EXPECT_EQ (allocations.count(), 0u);
}
