/*
 * Designs cookbook shelf coefficients and runs the drive-and-tone stage. setParameters stores
 * targets, and the first call after prepare applies them at once. Each process call smooths the
 * targets once per block, ramps drive and make-up gains linearly across the block, and glides the
 * shelf coefficients when a shelf gain moved. Each sample then goes through the soft clip, the DC
 * blocker, the low shelf and the high shelf per channel.
 */
#include "ToneStage.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <cmath>

static_assert (EffectUnit<ToneStage>);

namespace
{
constexpr float lowShelfHz = 180.0f;
constexpr float highShelfHz = 3200.0f;
constexpr float snap = 0.0001f;
constexpr double smoothingSeconds = 0.015;

// At full drive the input is multiplied by 12 and the make-up gain is 1/8.
float driveGainFor (float drive) noexcept { return 1.0f + 11.0f * drive; }
float makeupGainFor (float drive) noexcept { return 1.0f / (1.0f + 7.0f * drive); }

struct ShelfAngle
{
    double gainFactor;
    double cosW0;
    double alpha;
};

ShelfAngle shelfAngle (double sampleRate, float frequency, float gainDb) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double inverseSlopeMinusOne = 0.11111111111111116; // 1 / 0.9 - 1
    // a is the square root of the linear shelf gain: +6 dB gives about 1.41.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = twoPi * frequency / sampleRate;
    return { a, std::cos (w0), std::sin (w0) / 2.0 * std::sqrt ((a + 1.0 / a) * inverseSlopeMinusOne + 2.0) };
}

ShelfCoefficients toFloat (const SectionCoefficients<double>& c) noexcept
{
    return { static_cast<float> (c.b0), static_cast<float> (c.b1), static_cast<float> (c.b2),
             static_cast<float> (c.a1), static_cast<float> (c.a2) };
}

// Each coefficient moves linearly, reaching `to` at t = 1.
ShelfCoefficients interpolated (const ShelfCoefficients& from, const ShelfCoefficients& to, float t) noexcept
{
    return { from.b0 + (to.b0 - from.b0) * t, from.b1 + (to.b1 - from.b1) * t, from.b2 + (to.b2 - from.b2) * t,
             from.a1 + (to.a1 - from.a1) * t, from.a2 + (to.a2 - from.a2) * t };
}
} // namespace

ShelfCoefficients makeLowShelf (double sampleRate, float frequency, float gainDb) noexcept
{
    const auto [a, cosW0, alpha] = shelfAngle (sampleRate, frequency, gainDb);
    return toFloat (cookbookLowShelf (a, cosW0, alpha));
}

ShelfCoefficients makeHighShelf (double sampleRate, float frequency, float gainDb) noexcept
{
    const auto [a, cosW0, alpha] = shelfAngle (sampleRate, frequency, gainDb);
    return toFloat (cookbookHighShelf (a, cosW0, alpha));
}

void ToneStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    // Keys no gain can match, so that the next block designs both shelves.
    lastLowDb = -999.0f;
    lastHighDb = -999.0f;
    // Clearing primed makes the next setParameters snap every value instead of smoothing toward
    // it.
    primed = false;
}

// Only filter and DC-blocker memories are cleared; coefficients, gains and smoothing targets stay.
void ToneStage::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowShelfState[c][0] = lowShelfState[c][1] = 0.0f;
        highShelfState[c][0] = highShelfState[c][1] = 0.0f;
        dcLastIn[c] = dcLastOut[c] = 0.0f;
    }
}

void ToneStage::setParameters (float drive, float lowDb, float highDb) noexcept
{
    targetDrive = drive;
    targetLowDb = lowDb;
    targetHighDb = highDb;

    // After the first call only the targets change, and process moves the current values toward
    // them.
    if (primed)
        return;

    // The first values after prepare apply at once, without smoothing or ramps.
    currentDrive = drive;
    currentLowDb = lowDb;
    currentHighDb = highDb;
    driveGain = driveGainFor (drive);
    makeupGain = makeupGainFor (drive);
    lowShelf = makeLowShelf (sampleRate, lowShelfHz, lowDb);
    highShelf = makeHighShelf (sampleRate, highShelfHz, highDb);
    lastLowDb = lowDb;
    lastHighDb = highDb;
    primed = true;
}

void ToneStage::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // The coefficient depends on the block length, so the 15 ms smoothing time holds for any block
    // size.
    const float k = timeConstantCoefficient (numSamples, smoothingSeconds, sampleRate);
    smoothTowards (k, currentDrive, targetDrive, snap);
    smoothTowards (k, currentLowDb, targetLowDb, snap);
    smoothTowards (k, currentHighDb, targetHighDb, snap);

    // Gains ramp from where the last block ended; each block reaches its new gains only at the
    // next block's first sample.
    const auto n = static_cast<float> (numSamples);
    const float g0 = driveGain, m0 = makeupGain;
    const float g1 = driveGainFor (currentDrive), m1 = makeupGainFor (currentDrive);
    const float driveStep = (g1 - g0) / n, makeupStep = (m1 - m0) / n;

    // Shelves are designed once per block at most and their coefficients glide across it.
    const bool interpolating = currentLowDb != lastLowDb || currentHighDb != lastHighDb;
    if (interpolating)
    {
        // The glide starts from the coefficients in use, which may be mid-glide if an earlier
        // block ended there.
        lowShelfFrom = lowShelf;
        lowShelfTo = makeLowShelf (sampleRate, lowShelfHz, currentLowDb);
        highShelfFrom = highShelf;
        highShelfTo = makeHighShelf (sampleRate, highShelfHz, currentHighDb);
    }

    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        if (interpolating)
        {
            // The last sample takes the designed coefficients exactly, so interpolation rounding
            // never stays in the filter.
            const bool last = i == numSamples - 1;
            // For n = 4, t runs 0.25, 0.5, 0.75, 1: the first sample already moves.
            const float t = static_cast<float> (i + 1) / n;
            lowShelf = last ? lowShelfTo : interpolated (lowShelfFrom, lowShelfTo, t);
            highShelf = last ? highShelfTo : interpolated (highShelfFrom, highShelfTo, t);
        }

        const float gain = g0 + static_cast<float> (i) * driveStep;
        const float makeup = m0 + static_cast<float> (i) * makeupStep;

        for (int c = 0; c < 2; ++c)
        {
            float& sample = channels[c][i];
            const float clipped = softClip (gain * sample) * makeup;
            // One-pole DC blocker: the input difference plus the scaled previous output.
            const float blocked = clipped - dcLastIn[c] + dcBlockerCoefficient * dcLastOut[c];
            dcLastIn[c] = clipped;
            dcLastOut[c] = blocked;

            // The shelves run in series, each with its own two state values per channel.
            const float low = processSection (lowShelf, lowShelfState[c][0], lowShelfState[c][1], blocked);
            sample = processSection (highShelf, highShelfState[c][0], highShelfState[c][1], low);
        }
    }

    // These become the reference for the next block's design check and the start of its ramps.
    lastLowDb = currentLowDb;
    lastHighDb = currentHighDb;
    driveGain = g1;
    makeupGain = m1;
}
