/*
 * Checks the decimation FIR tables and the decimator that uses them. The tables are tested on
 * their own for pinned taps, symmetry, unit DC gain, half-band zeros and frequency bands, through
 * a direct sum over the taps. The decimator turns factor × n input samples into n outputs through
 * a ring of past input. It is compared over noise with a textbook filter-then-keep loop, across
 * uneven call lengths, after reset or setFactor, through silent stretches and under an allocation
 * counter. Factor 1 passes its input through, and unsupported factors fall back to 4.
 */
#include "engine/Decimator.h"
#include "support/AllocationCounter.h"
#include <cmath>
#include <complex>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <numeric>
#include <span>
#include <vector>

namespace
{
// Names a tap table so that failures inside the loops say which table was being checked.
struct TapTableCase
{
    const char* name;
    std::span<const float> taps;
};

// The factor-4 table has 127 taps and the factor-2 table 43, as the decimator tests below confirm.
const TapTableCase tapTables[] {
    { "factor 4", decimationTaps4 },
    { "factor 2", decimationTaps2 },
};

// Gain of the FIR at a frequency given as a fraction of its own (oversampled) rate.
double responseDb (std::span<const float> taps, double frequency)
{
    // Sums taps[k] · e^(−j2πfk), the FIR's transfer function on the unit circle, with f in cycles
    // per oversampled sample and 0.5 at Nyquist. At f = 0 this is the sum of the taps, so unit DC
    // gain gives 0 dB.
    std::complex<double> sum;
    for (size_t k = 0; k < taps.size(); ++k)
        sum += static_cast<double> (taps[k]) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * static_cast<double> (k));
    return 20.0 * std::log10 (std::abs (sum));
}

std::vector<float> noise (int length, juce::int64 seed)
{
    // A seeded juce::Random gives the same uniform noise in −1 to 1 on every run, so a failure
    // repeats.
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (length));
    for (auto& sample : samples)
        sample = 2.0f * random.nextFloat() - 1.0f;
    return samples;
}

// The textbook form: filter every input sample, keep every factor-th output, the last of each group.
std::vector<double> directFormDecimated (std::span<const float> taps, int factor, const std::vector<float>& input)
{
    // One output for each whole group of factor inputs; a trailing partial group is dropped.
    std::vector<double> output (input.size() / static_cast<size_t> (factor));
    for (size_t i = 0; i < output.size(); ++i)
    {
        // Output i ends on input (i + 1) × factor − 1, the last of its group: with factor 4,
        // output 0 ends on input 3 and output 1 on input 7. Taps that would reach before input 0
        // are skipped, which treats the history as zeros, like a cleared ring.
        const auto newest = static_cast<long> ((i + 1) * static_cast<size_t> (factor)) - 1;
        for (long k = 0; k < static_cast<long> (taps.size()) && k <= newest; ++k)
            output[i] += static_cast<double> (taps[static_cast<size_t> (k)]) * input[static_cast<size_t> (newest - k)];
    }
    return output;
}
} // namespace

TEST (DecimationTaps, KaiserTableHoldsItsStatedTaps)
{
    // Pins the peak at centre tap 63 of 127, its two equal neighbours and the first tap, so a
    // changed table is noticed.
    EXPECT_EQ (decimationTaps4[63], 0.230000690f);
    EXPECT_EQ (decimationTaps4[62], 0.210251316f);
    EXPECT_EQ (decimationTaps4[64], 0.210251316f);
    EXPECT_EQ (decimationTaps4[0], 0.000001794f);
}

TEST (DecimationTaps, TablesAreSymmetricWithUnitDcGain)
{
    for (const auto& table : tapTables)
    {
        SCOPED_TRACE (table.name);
        const auto n = table.taps.size();
        // Mirror-equal taps give the filter linear phase, a constant delay at every frequency.
        for (size_t k = 0; k < n / 2; ++k)
            EXPECT_EQ (table.taps[k], table.taps[n - 1 - k]) << "tap " << k;

        // Sums in double from 0.0; taps adding up to 1 pass a constant at unit gain.
        EXPECT_NEAR (std::accumulate (table.taps.begin(), table.taps.end(), 0.0), 1.0, 1.0e-6);
    }
}

TEST (DecimationTaps, HalfBandIsZeroAtEvenDistancesFromTheCentre)
{
    // The centre of the 43 taps is 21. In a half-band filter every tap at an even nonzero distance
    // from the centre is exactly zero and every other tap is nonzero.
    constexpr int centre = 21;
    for (int n = 0; n < static_cast<int> (decimationTaps2.size()); ++n)
    {
        const int distance = std::abs (n - centre);
        if (distance != 0 && distance % 2 == 0)
            EXPECT_EQ (decimationTaps2[static_cast<size_t> (n)], 0.0f) << "tap " << n;
        else
            EXPECT_NE (decimationTaps2[static_cast<size_t> (n)], 0.0f) << "tap " << n;
    }
}

TEST (DecimationTaps, FrequencyResponseMeetsItsBands)
{
    // A level expected at one frequency, within a tolerance.
    struct LevelAt
    {
        double frequency, expectedDb, toleranceDb;
    };

    // A stopband that starts at a frequency and runs to Nyquist, with the least attenuation it
    // must keep.
    struct StopFrom
    {
        double frequency, minimumAttenuationDb;
    };

    struct ResponseCase
    {
        TapTableCase table;
        double flatUpTo;
        std::vector<LevelAt> levels;
        std::vector<StopFrom> stopbands;
    };

    // Frequencies are fractions of the input rate. Factor 4's output Nyquist is 0.125 and factor
    // 2's is 0.25, so each table is flat below its own output band, near −6 dB about its edge and
    // heavily attenuated above it; the half-band's −6 dB falls exactly at 0.25.
    const ResponseCase cases[] {
        // At 0.14 itself the rounded taps reach 91.99 dB; 92 dB holds from 0.1400005 up.
        { tapTables[0], 0.093, { { 0.111, -3.0, 0.25 }, { 0.115, -6.0, 0.05 } }, { { 0.14, 91.98 }, { 0.15, 100.0 } } },
        { tapTables[1], 0.196, { { 0.25, -6.0, 0.05 } }, { { 0.30, 50.0 }, { 0.31, 82.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.table.name);
        constexpr int passbandPoints = 400;
        for (int i = 0; i <= passbandPoints; ++i)
        {
            // Takes 401 evenly spaced points from 0 to flatUpTo, and each must lie within ±0.01
            // dB.
            const double f = c.flatUpTo * i / passbandPoints;
            EXPECT_LE (std::abs (responseDb (c.table.taps, f)), 0.01) << "at " << f;
        }

        for (const auto& level : c.levels)
            EXPECT_NEAR (responseDb (c.table.taps, level.frequency), level.expectedDb, level.toleranceDb) << "at " << level.frequency;

        for (const auto& stop : c.stopbands)
        {
            constexpr int stopbandPoints = 2000;
            double loudest = -1000.0;
            for (int i = 0; i <= stopbandPoints; ++i)
                loudest = std::max (loudest, responseDb (c.table.taps, stop.frequency + (0.5 - stop.frequency) * i / stopbandPoints));
            EXPECT_LE (loudest, -stop.minimumAttenuationDb) << "from " << stop.frequency;
        }
    }
}

TEST (Decimator, StartsAtFactorFourWithAClearedRing)
{
    // A fresh decimator is usable at once, at factor 4 with its 127-tap table and an all-zero ring
    // written from position 0.
    const Decimator decimator;
    EXPECT_EQ (decimator.factor, 4);
    EXPECT_EQ (decimator.taps, decimationTaps4.data());
    EXPECT_EQ (decimator.numTaps, 127);
    EXPECT_EQ (decimator.writePos, 0);
    for (float sample : decimator.ring)
        EXPECT_EQ (sample, 0.0f);
}

TEST (Decimator, SetFactorPicksTheTableAndFallsBackToFour)
{
    struct FactorCase
    {
        int requested, factor;
        const float* taps;
        int numTaps;
        int latency;
    };

    const FactorCase cases[] {
        { 4, 4, decimationTaps4.data(), 127, 16 },
        { 2, 2, decimationTaps2.data(), 43, 11 },
        { 1, 1, decimationTaps4.data(), 127, 1 },
        { 3, 4, decimationTaps4.data(), 127, 16 },
        { 0, 4, decimationTaps4.data(), 127, 16 },
        { 8, 4, decimationTaps4.data(), 127, 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.requested);
        Decimator decimator;
        // Switching to 2 first makes each case prove that setFactor itself chose the table, rather
        // than the default being left in place.
        decimator.setFactor (2);
        decimator.setFactor (c.requested);
        // Factor 1 is kept as requested, with the factor-4 table pointer and a latency of 1.
        // Factors 3, 0 and 8 become factor 4 in every field, and decimationLatencySamples gives
        // them 16, like 4.
        EXPECT_EQ (decimator.factor, c.factor);
        EXPECT_EQ (decimator.taps, c.taps);
        EXPECT_EQ (decimator.numTaps, c.numTaps);
        EXPECT_EQ (decimationLatencySamples (c.requested), c.latency);
    }
}

TEST (Decimator, ConstantInputSettlesToUnityOnceTheFilterIsFull)
{
    for (int factor : { 4, 2 })
    {
        SCOPED_TRACE (factor);
        Decimator decimator;
        decimator.setFactor (factor);
        constexpr int numOutput = 64;
        const std::vector<float> ones (static_cast<size_t> (numOutput * factor), 1.0f);
        std::vector<float> output (numOutput);
        // Asks for numOutput outputs, which reads numOutput × factor inputs.
        decimator.process (ones.data(), output.data(), numOutput);

        // The first output whose window holds no history from before the start is ceil(numTaps /
        // factor) − 1: (127 + 3) / 4 − 1 = 31 for factor 4 and (43 + 1) / 2 − 1 = 21 for factor 2.
        // From there on the output equals the DC gain of 1.
        const int firstFull = (decimator.numTaps + factor - 1) / factor - 1;
        for (int i = firstFull; i < numOutput; ++i)
            EXPECT_NEAR (output[static_cast<size_t> (i)], 1.0f, 1.0e-6f) << "output " << i;
    }
}

TEST (Decimator, MatchesADirectFormFilterAcrossUnevenCalls)
{
    constexpr int numOutput = 3000; // wraps the ring many times
    // The call lengths include 0 and 1 and are taken in turn, so calls end at varied points in the
    // ring.
    const std::vector<int> callLengths { 1, 7, 64, 3, 129, 2, 250, 31, 0, 500 };

    for (int factor : { 4, 2, 1 })
    {
        SCOPED_TRACE (factor);
        Decimator decimator;
        decimator.setFactor (factor);
        const auto input = noise (numOutput * factor, 17 + factor);
        // At factor 1 the expected output is the input itself, unfiltered.
        const auto expected = factor == 1 ? std::vector<double> (input.begin(), input.end())
                                          : directFormDecimated ({ decimator.taps, static_cast<size_t> (decimator.numTaps) }, factor, input);

        std::vector<float> output (numOutput);
        int done = 0;
        for (size_t call = 0; done < numOutput; ++call)
        {
            // Cuts the last call to what remains, so exactly numOutput outputs are written.
            const int length = std::min (callLengths[call % callLengths.size()], numOutput - done);
            decimator.process (input.data() + done * factor, output.data() + done, length);
            done += length;
        }

        for (int i = 0; i < numOutput; ++i)
            ASSERT_NEAR (output[static_cast<size_t> (i)], expected[static_cast<size_t> (i)], 1.0e-6) << "output " << i;
    }
}

TEST (Decimator, ResetAndSetFactorForgetThePast)
{
    // Runs both ways of clearing through the same check: setFactor with the current factor must
    // clear the history just as reset does.
    const std::pair<const char*, void (*) (Decimator&)> clears[] {
        { "reset", [] (Decimator& d) { d.reset(); } },
        { "setFactor", [] (Decimator& d) { d.setFactor (d.factor); } },
    };

    for (const auto& [name, clear] : clears)
    {
        SCOPED_TRACE (name);
        Decimator decimator;
        constexpr int numOutput = 100;
        const auto loud = noise (numOutput * 4, 5);
        const std::vector<float> silence (loud.size(), 0.0f);
        std::vector<float> output (numOutput);

        // Noise fills the ring first; if a clear left any of it behind, filtering the silence that
        // follows would give nonzero outputs.
        decimator.process (loud.data(), output.data(), numOutput);
        clear (decimator);
        decimator.process (silence.data(), output.data(), numOutput);

        for (float sample : output)
            ASSERT_EQ (sample, 0.0f);
    }
}

TEST (Decimator, ProcessAllocatesNothing)
{
    constexpr int numOutput = 512;
    // Input and output are allocated before the counter comes into scope, so only allocations made
    // inside process are counted.
    const auto input = noise (numOutput * 4, 3);
    std::vector<float> output (numOutput);

    for (int factor : { 4, 2, 1 })
    {
        Decimator decimator;
        decimator.setFactor (factor);
        const ScopedAllocationCounter allocations;
        decimator.process (input.data(), output.data(), numOutput);
        EXPECT_EQ (allocations.count(), 0u) << "factor " << factor;
    }
}

// Silence into a silent history is passed over, but the ring must end as if fed: later sums meet the
// history at the same ring positions, so the same input cut into other calls gives the same bits,
// and what follows the silence is filtered from zeros, not from what the ring held before.
TEST (Decimator, SilentStretchesKeepTheOutputIndependentOfTheCalls)
{
    for (int factor : { 4, 2 })
    {
        SCOPED_TRACE (factor);
        constexpr int numOutput = 4000;
        auto input = noise (numOutput * factor, 11);

        // Zeros three stretches of 700 outputs' worth of input, each far longer than the filter,
        // so the calls enter and leave silent spans at many different boundaries.
        for (int start : { 300, 1400, 2500 })
            std::fill (input.begin() + start * factor, input.begin() + (start + 700) * factor, 0.0f);

        Decimator probe;
        probe.setFactor (factor);
        // The probe only supplies the tap table for the reference.
        const auto expected = directFormDecimated ({ probe.taps, static_cast<size_t> (probe.numTaps) }, factor, input);
        std::vector<float> outputs[3];

        for (int pattern = 0; pattern < 3; ++pattern)
        {
            Decimator decimator;
            decimator.setFactor (factor);
            outputs[pattern].resize (numOutput);

            for (int done = 0, call = 0; done < numOutput; ++call)
            {
                // Cuts the input in three ways: a fixed 512, a repeating cycle of 37, 98, 159, 220
                // and 281, and a fixed 40.
                const int lengths[] { 512, 37 + 61 * (call % 5), 40 };
                const int length = std::min (lengths[pattern], numOutput - done);
                decimator.process (input.data() + done * factor, outputs[pattern].data() + done, length);
                done += length;
            }

            for (int i = 0; i < numOutput; ++i)
                ASSERT_NEAR (outputs[pattern][static_cast<size_t> (i)], expected[static_cast<size_t> (i)], 1.0e-6) << "pattern " << pattern << ", output " << i;
        }

        // Besides matching the reference within 10⁻⁶, the three cuttings must give bit-identical
        // output.
        EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[1].data(), numOutput * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[2].data(), numOutput * sizeof (float)), 0);

        // Deep inside a silent stretch the output is exactly 0.
        for (int i = 1400 + 100; i < 1400 + 700; ++i)
            ASSERT_EQ (outputs[0][static_cast<size_t> (i)], 0.0f) << i;
    }
}
