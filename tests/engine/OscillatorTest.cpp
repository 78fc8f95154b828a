/*
 * Drives Oscillator one sample at a time through render and checks its public state: phase,
 * increment, wrapped, wrapFraction, outputCoefficient and pendingSample. Each render call stores a
 * new raw sample in pendingSample and returns the one-pole low-passed value of the raw sample
 * stored by the call before. Level and spectrum checks therefore read pendingSample, while pitch,
 * sync and decay checks read the return value. Hard sync is exercised by feeding one oscillator's
 * wrapped flag and wrapFraction into another's render. Two helpers measure pitch from interpolated
 * zero crossings and split an FFT spectrum into fundamental and alias energy.
 */
#include "engine/Oscillator.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace
{
using shared_test_values::oversampledRate;

// One waveform per value; renderWave turns it into render's three waveform flags, so each call
// here plays exactly one of them.
enum class Wave
{
    saw,
    pulse,
    triangle
};

const char* nameOf (Wave wave)
{
    return wave == Wave::saw ? "saw" : wave == Wave::pulse ? "pulse" : "triangle";
}

float renderWave (Oscillator& osc, Wave wave, float pulseWidth = 0.5f)
{
    // The last two arguments take a sync master's wrapped flag and wrapFraction, as the sync tests
    // pass them; false and 0 leave the oscillator running free.
    return osc.render (pulseWidth, wave == Wave::saw, wave == Wave::pulse, wave == Wave::triangle, false, 0.0f);
}

// Frequency in cycles per sample from the rising zero crossings, interpolated between samples.
double frequencyFromZeroCrossings (const std::vector<float>& signal)
{
    // Positions of the first and last crossing in fractional samples; they stay -1 only when no
    // crossing is found.
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t n = 1; n < signal.size(); ++n)
    {
        // A rising crossing: the previous sample is below zero and this one is at or above it.
        if (signal[n - 1] < 0.0f && signal[n] >= 0.0f)
        {
            // Linear interpolation of where the line between the two samples meets zero, e.g. -0.2
            // then 0.6 gives n - 1 + 0.25.
            const double at = static_cast<double> (n - 1) + signal[n - 1] / (signal[n - 1] - signal[n]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }

    // crossings - 1 whole periods lie between the first and last crossing, e.g. 5 crossings 400
    // samples apart give 0.01 cycles per sample; fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) / (last - first) : 0.0;
}

// The part of a signal's energy the decimation keeps, split into the true harmonics and the
// aliases between them. The increment is step / 256, so that the phase runs exactly and every
// harmonic and alias lies on a bin of the 256 x 32 samples.
struct AudibleSpectrum
{
    double fundamental = 0.0;
    double aliases = 0.0;
};

AudibleSpectrum audibleSpectrum (const std::vector<float>& signal, int step)
{
    // 2 to the 13th is 8192 = 256 x 32 samples, so binsPerStep is 32 and an increment of step /
    // 256 puts the fundamental on bin 32 x step, e.g. bin 352 for step 11.
    constexpr int order = 13;
    constexpr int size = 1 << order;
    constexpr int binsPerStep = size / 256;
    jassert (signal.size() == size);

    // The JUCE frequency-only transform works in place on a buffer twice the FFT size and leaves
    // the magnitudes in the first half.
    std::vector<float> data (2 * size, 0.0f);
    std::copy (signal.begin(), signal.end(), data.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());

    AudibleSpectrum result;
    // Bin 0, the DC term, is left out; the band ends before bin int (0.115 x 8192) = 942.
    for (int bin = 1; bin < static_cast<int> (0.115 * size); ++bin)
    {
        const double magnitude = data[static_cast<size_t> (bin)];
        // Scaled so a sinusoid of amplitude A on a bin, whose magnitude is A x N / 2, gives A
        // squared over 2, its mean power.
        const double energy = 2.0 * magnitude * magnitude / (static_cast<double> (size) * size);

        // Harmonic bins above the fundamental count in neither field; at step 27 the fundamental
        // sits on bin 864 and its second harmonic, 1728, is already outside the band.
        if (bin == step * binsPerStep)
            result.fundamental = energy;
        else if (bin % (step * binsPerStep) != 0)
            result.aliases += energy;
    }
    return result;
}
} // namespace

// The rows pin the residual's shape: -(1 - t) squared for t in (0, 1), (1 + t) squared for t in
// (-1, 0), and 0 at t = 0, at plus or minus 1 and beyond.
TEST (Oscillator, PolyBlepResidualShape)
{
    const struct
    {
        float t, expected;
    } rows[] { { 0.4f, -0.36f }, { -0.5f, 0.25f }, { -0.7f, 0.09f }, { 0.3f, -0.49f },
               { 0.0f, 0.0f },   { 1.0f, 0.0f },   { -1.0f, 0.0f },   { 1.5f, 0.0f } };

    for (const auto& row : rows)
        EXPECT_NEAR (polyBlepResidual (row.t), row.expected, 1e-6f) << "t = " << row.t;
}

// The raw sample of this call is output by the next one, through the one-pole.
TEST (Oscillator, WorkedSamplesAndTheirLateLowPassedOutput)
{
    const struct
    {
        const char* name;
        float phaseBefore, increment, pulseWidth;
        Wave wave;
        float expectedRaw;
    } rows[] {
        // 2 x 0.004 - 1 - residual (0.4) = -0.632, times the saw level.
        { "saw just after the wrap", 0.994f, 0.01f, 0.5f, Wave::saw, -0.632f * 1.579f },
        // 1 - residual (-0.5) at the falling edge.
        { "pulse near its edge", 0.35f, 0.1f, 0.5f, Wave::pulse, 0.75f },
    };

    const float coefficient = Oscillator::outputCoefficientFor (oversampledRate);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Oscillator osc;
        // State is set directly and render advances the phase before computing, so the saw row
        // lands on 0.004 after its wrap and the pulse row on 0.45, half an increment before its
        // edge at 0.5: residual (-0.5) = 0.25 and 1 - 0.25 = 0.75.
        osc.phase = row.phaseBefore;
        osc.increment = row.increment;
        osc.outputCoefficient = coefficient;

        // A fresh oscillator's filter and pending sample start at zero, so the first call returns
        // 0 whatever it computes.
        EXPECT_EQ (renderWave (osc, row.wave, row.pulseWidth), 0.0f);
        EXPECT_NEAR (osc.pendingSample, row.expectedRaw, 1e-4f);

        const float raw = osc.pendingSample;
        // From rest the one-pole moves the coefficient's fraction of the way to its input, so the
        // second call returns exactly raw x coefficient.
        EXPECT_NEAR (renderWave (osc, row.wave, row.pulseWidth), raw * coefficient, 1e-6f);
    }

    // Checks that the saw's scale 1.579 brings the row's -0.632 to about -0.998, just inside plus
    // or minus 1.
    EXPECT_NEAR (-0.632f * 1.579f, -0.998f, 0.001f);
}

TEST (Oscillator, OutputCoefficientIsA2460HzOnePole)
{
    // The coefficient is 1 - exp (-2 pi f / rate) for f = 2460 Hz.
    EXPECT_NEAR (Oscillator::outputCoefficientFor (192000.0), 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 2460.0 / 192000.0), 1e-7);
}

// Oscillator B wrapped 0.3 of a sample ago; A (increment 0.02) restarts at phase 0.006 and the step
// from its old to its new naive value is spread over the previous and the current sample.
TEST (Oscillator, HardSyncResetsThePhaseAndSpreadsTheStep)
{
    Oscillator osc;
    osc.phase = 0.5f;
    osc.increment = 0.02f;
    osc.pendingSample = 0.1f;

    // Phase 0.5 plus 0.02 would reach 0.52; the sync restarts it at 0.3 x 0.02 = 0.006, the
    // distance travelled since the master's wrap.
    const float returned = osc.render (0.5f, true, false, false, true, 0.3f);

    const float jump = (-0.988f - 0.04f) * 1.579f; // naive (0.006) - naive (0.52)
    EXPECT_NEAR (osc.phase, 0.006f, 1e-7f);
    // A sync reset is not reported as a wrap, the same rule PhaseAndWrapFractionStayInRange
    // checks.
    EXPECT_FALSE (osc.wrapped);
    // With outputCoefficient at its default the return is the previous pending sample 0.1 plus its
    // correction, unfiltered; for fraction 0.3 the residuals are residual (-0.7) = 0.09 on the
    // previous sample and residual (0.3) = -0.49 on the current one, each on half the jump.
    EXPECT_NEAR (returned, 0.1f + 0.09f * jump * 0.5f, 1e-5f);
    EXPECT_NEAR (osc.pendingSample, (0.012f - 1.0f) * 1.579f - 0.49f * jump * 0.5f, 1e-5f);
}

TEST (Oscillator, HardSyncLocksToTheMastersPeriod)
{
    // The master's triangle repeats every 64 samples; the slave's free period, 1 / 0.0371 or about
    // 27 samples, does not divide 64, so a 64-sample repeat comes from the sync.
    Oscillator master, slave;
    master.increment = 1.0f / 64.0f;
    slave.increment = 0.0371f;
    slave.outputCoefficient = Oscillator::outputCoefficientFor (oversampledRate);

    std::vector<float> out;
    for (int n = 0; n < 64 * 40; ++n)
    {
        master.render (0.5f, false, false, true, false, 0.0f);
        out.push_back (slave.render (0.3f, true, true, false, master.wrapped, master.wrapFraction));
    }

    // After 20 master periods the filter has settled and each sample must equal the one a master
    // period later.
    for (size_t n = 64 * 20; n + 64 < out.size(); ++n)
        ASSERT_NEAR (out[n], out[n + 64], 1e-5f) << "sample " << n;
}

TEST (Oscillator, AllWaveformsOffDecaysToZero)
{
    Oscillator osc;
    osc.increment = 0.01f;
    osc.outputCoefficient = Oscillator::outputCoefficientFor (oversampledRate);

    // 1000 samples of saw and pulse leave raw and filtered state that is not zero, so there is
    // something to decay.
    for (int n = 0; n < 1000; ++n)
        osc.render (0.5f, true, true, false, false, 0.0f);

    osc.render (0.5f, false, false, false, false, 0.0f); // outputs the last pending sample
    float previous = osc.render (0.5f, false, false, false, false, 0.0f);
    // Guards against a pass where the output was already zero before the decay is measured.
    ASSERT_NE (previous, 0.0f);

    for (int n = 0; n < static_cast<int> (0.002 * oversampledRate); ++n)
    {
        const float next = osc.render (0.5f, false, false, false, false, 0.0f);
        ASSERT_LE (std::abs (next), std::abs (previous));
        previous = next;
    }

    EXPECT_LT (std::abs (previous), 1e-6f);
}

// Pitch is measured on the low-passed output, level on the raw samples.
TEST (Oscillator, RendersTheRequestedPitchAndLevel)
{
    const struct
    {
        Wave wave;
        double hz;
        float expectedPeak;
    } rows[] {
        { Wave::saw, 110.0, 1.579f },      { Wave::saw, 440.0, 1.579f },      { Wave::saw, 1760.0, 1.579f },
        { Wave::pulse, 110.0, 1.0f },      { Wave::pulse, 1760.0, 1.0f },     { Wave::triangle, 110.0, 1.223f },
        { Wave::triangle, 440.0, 1.223f }, { Wave::triangle, 1760.0, 1.223f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.wave)) + " at " + std::to_string (row.hz) + " Hz");
        Oscillator osc;
        // Increment is the frequency over the oversampled rate, in cycles per sample.
        osc.increment = static_cast<float> (row.hz / oversampledRate);
        osc.outputCoefficient = Oscillator::outputCoefficientFor (oversampledRate);

        std::vector<float> out;
        float peak = 0.0f;
        for (int n = 0; n < static_cast<int> (oversampledRate); ++n)
        {
            const float y = renderWave (osc, row.wave);
            if (n >= static_cast<int> (0.1 * oversampledRate)) // after the triangle's offset has leaked away
            {
                out.push_back (y);
                peak = std::max (peak, std::abs (osc.pendingSample));
            }
        }

        // Within 1e-4 of the requested frequency, e.g. plus or minus 0.044 Hz at 440 Hz.
        EXPECT_NEAR (frequencyFromZeroCrossings (out) * oversampledRate, row.hz, row.hz * 1e-4);
        // Peak of the raw samples within 2% of each waveform's level: 1.579 for saw, 1 for pulse,
        // 1.223 for triangle.
        EXPECT_NEAR (peak, row.expectedPeak, row.expectedPeak * 0.02f);
    }
}

// Measured in the band the decimation keeps, below 0.115 of the oversampled rate.
TEST (Oscillator, PolyBlepAliasesFarLessThanTheNaiveWaveform)
{
    const struct
    {
        Wave wave;
        int step; // increment = step / 256
    } rows[] { { Wave::saw, 3 }, { Wave::saw, 11 }, { Wave::saw, 27 }, { Wave::pulse, 11 }, { Wave::pulse, 27 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (nameOf (row.wave)) + " at increment " + std::to_string (row.step) + "/256");
        Oscillator osc;
        osc.increment = static_cast<float> (row.step) / 256.0f;
        osc.phase = 1.0f / 512.0f; // keeps the wraps off the sample instants

        std::vector<float> blep, naive;
        // 256 x 32 = 8192 samples, the length audibleSpectrum asserts.
        for (int n = 0; n < 256 * 32; ++n)
        {
            renderWave (osc, row.wave, 0.5f);
            blep.push_back (osc.pendingSample);
            // The naive waveform is read from the same phase after the advance, the saw scaled
            // like the corrected saw and the pulse high below 0.5, so the two differ only by the
            // correction.
            naive.push_back (row.wave == Wave::saw ? (2.0f * osc.phase - 1.0f) * 1.579f : (osc.phase < 0.5f ? 1.0f : -1.0f));
        }

        const auto smooth = audibleSpectrum (blep, row.step);
        const auto rough = audibleSpectrum (naive, row.step);

        // The correction must cut alias energy more than 1000 times, 30 dB, while the fundamental
        // stays within 1 dB of the naive one.
        EXPECT_LT (smooth.aliases, rough.aliases * 1e-3);
        EXPECT_NEAR (10.0 * std::log10 (smooth.fundamental / rough.fundamental), 0.0, 1.0);
    }
}

TEST (Oscillator, PulseWidthIsClampedSoThePulseNeverDisappears)
{
    const struct
    {
        float width, expectedMean;
    } rows[] { { 0.0f, -0.96f }, { 1.0f, 0.96f }, { 0.5f, 0.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("width " + std::to_string (row.width));
        Oscillator osc;
        // An increment of 1/1024 makes the 4096 samples exactly four cycles, so the mean is taken
        // over whole cycles.
        osc.increment = 1.0f / 1024.0f;

        double sum = 0.0;
        for (int n = 0; n < 1024 * 4; ++n)
        {
            renderWave (osc, Wave::pulse, row.width);
            sum += osc.pendingSample;
        }

        // A pulse of plus or minus 1, high for a width w of each cycle, has mean 2w - 1, so -0.96
        // and 0.96 mean widths 0.02 and 0.98, where 0 and 1 are held, while 0.5 gives 0.
        EXPECT_NEAR (sum / (1024 * 4), row.expectedMean, 0.01);
    }
}

// Every increment from 0 to the voice's limit 0.45 keeps the phase in its cycle and wraps at most once.
TEST (Oscillator, PhaseAndWrapFractionStayInRange)
{
    const struct
    {
        float increment;
        bool synced;
    } rows[] { { 0.0f, false }, { 1.0e-7f, false }, { 0.3f, false }, { 0.45f, false }, { 0.45f, true }, { 0.0123f, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("increment " + std::to_string (row.increment) + (row.synced ? " synced" : ""));
        Oscillator master, osc;
        // At 0.0071 the master wraps about every 141 samples, supplying sync events for the synced
        // rows.
        master.increment = 0.0071f;
        osc.increment = row.increment;
        osc.phase = 0.7f;
        int wraps = 0;

        for (int n = 0; n < 20000; ++n)
        {
            master.render (0.5f, true, false, false, false, 0.0f);
            const float before = osc.phase;
            // Only oscillator B has a triangle, and only A is synced.
            const float y = osc.render (0.5f, true, true, ! row.synced, row.synced && master.wrapped, master.wrapFraction);

            ASSERT_TRUE (std::isfinite (y));
            ASSERT_LT (std::abs (y), 8.0f);
            ASSERT_GE (osc.phase, 0.0f);
            ASSERT_LT (osc.phase, 1.0f);
            ASSERT_GE (osc.wrapFraction, 0.0f);
            ASSERT_LT (osc.wrapFraction, 1.0f);
            // wrapped is set exactly when the phase fell during a step that was not a sync reset.
            ASSERT_EQ (osc.wrapped, ! (row.synced && master.wrapped) && osc.phase < before);
            wraps += osc.wrapped ? 1 : 0;
        }

        if (row.increment == 0.0f)
        {
            // Increment 0 must leave the phase exactly where it began.
            EXPECT_EQ (osc.phase, 0.7f);
        }
        else if (! row.synced)
        {
            // Starting at 0.7 the phase travels 20000 x increment, so the wraps number the whole
            // part of 0.7 + 20000 x increment, e.g. 6000 at 0.3 and 0 at 1e-7.
            EXPECT_NEAR (wraps, 0.7 + 20000.0 * row.increment, 1.0);
        }
    }
}
