// Tempo-synced slice repeater over a recording ring (stutter, reverse and shuffle).
#include "ChopUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <algorithm>
#include <cmath>

static_assert (EffectUnit<ChopUnit>);

void ChopUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Nearly ten seconds, so that a shuffle at the longest slice still finds audio behind it.
    const int wanted = static_cast<int> (9.6 * sampleRate);
    // A power-of-two size lets bufferMask wrap indices with a bitwise AND; at 48 kHz, 9.6 s is
    // 460800 samples, rounded up to 524288.
    bufferSize = wanted <= 1024 ? 1024 : juce::nextPowerOfTwo (wanted);
    bufferMask = bufferSize - 1;
    bufferLeft.assign (static_cast<size_t> (bufferSize), 0.0f);
    bufferRight.assign (static_cast<size_t> (bufferSize), 0.0f);
    // assign has just zero-filled both rings, so nothing is left to clear.
    holdsSignal = false;
    restartClock();
}

void ChopUnit::reset() noexcept
{
    if (holdsSignal)
    {
        std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
        std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
        holdsSignal = false;
    }
    restartClock();
}

// Returns the write point, slice grid and repeat state to their start; a fadeIn of 1 means no
// fade-in is pending.
void ChopUnit::restartClock() noexcept
{
    writeIndex = 0;
    sliceCounter = 0.0f;
    active = false;
    reverse = false;
    readDistance = 0.0f;
    repeatPosition = 0.0f;
    repeatCount = 0;
    fadeIn = 1.0f;
}

void ChopUnit::setParameters (const EffectParams& params) noexcept
{
    // fmax and fmin also turn a NaN tempo into a usable one.
    const double tempo = std::fmin (std::fmax (params.bpm, 20.0), 300.0);
    // Knob A picks one of six table steps; for example, 0.5 gives 2.5, which std::round takes to
    // 3, giving half a beat.
    const auto step = static_cast<size_t> (std::clamp (static_cast<int> (std::round (5.0f * params.knobs[0])), 0, 5));
    const double beats = (params.s2 ? 2.0 / 3.0 : 1.0) * chopBeatsTable[step];
    const double length = beats * 60.0 / tempo * sampleRate;
    // At 120 bpm and 48 kHz one beat is 24000 samples; the length stays between 64 samples and
    // half the ring, so far slices still find recorded audio.
    sliceLength = length < 64.0 ? 64.0f : static_cast<float> (std::min (length, static_cast<double> (bufferSize / 2)));

    depth = params.knobs[1];
    gate = 0.05f + 0.95f * params.knobs[2];
    // The knob's 0..1 gives 16 to 1024 samples; the 2048 bound only applies to values beyond that
    // range.
    fadeLength = std::clamp (16.0f + 1008.0f * params.knobs[3], 16.0f, 2048.0f);
    // Gives one to eight repeats.
    repeats = static_cast<int> (std::round (7.0f * params.knobs[4])) + 1;
    smear = params.knobs[5];
    mode = static_cast<ChopMode> (std::clamp (params.sel, 0, 2));
    mix = std::clamp (params.mix, 0.0f, 1.0f);
}

// Runs only from process at a slice boundary while no repeat runs; with a depth near zero it
// leaves the unit inactive, so the dry signal passes.
void ChopUnit::trigger() noexcept
{
    repeatPosition = 0.0f;
    repeatCount = 0;
    active = depth > 0.0001f;
    if (! active)
        return;

    reverse = mode == ChopMode::reverse;

    if (mode == ChopMode::shuffle)
    {
        // Whole slices back, as far as half the ring reaches.
        const int furthest = static_cast<int> (static_cast<float> (bufferSize / 2) / sliceLength) - 1;
        readDistance = static_cast<float> (random.nextInt (std::max (furthest, 1)) + 1) * sliceLength;
    }
    else
    {
        readDistance = sliceLength;
    }

    // Smear shifts the read by up to half a slice either way, scaled by the knob.
    if (smear > 0.0f)
        readDistance += (random.nextFloat() - 0.5f) * smear * sliceLength;

    // Smear can never bring the read closer than one slice back, nor reach past the ring's end.
    readDistance = std::clamp (readDistance, sliceLength, static_cast<float> (bufferSize - 8));
    fadeIn = 0.0f;
    fadeInStep = 1.0f / fadeLength;
}

// Linear interpolation from the sample at the whole distance towards the next older one.
float ChopUnit::readRing (const std::vector<float>& ring, float distance) const noexcept
{
    // writeIndex is the next free slot, so a whole distance of 1 is the newest sample; adding
    // bufferSize keeps the index non-negative before the mask.
    const int whole = static_cast<int> (distance);
    const float fraction = distance - static_cast<float> (whole);
    const float newer = ring[static_cast<size_t> ((writeIndex - whole + bufferSize) & bufferMask)];
    const float older = ring[static_cast<size_t> ((writeIndex - whole - 1 + bufferSize) & bufferMask)];
    return newer + (older - newer) * fraction;
}

void ChopUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);
    if (mix <= bypassMix || bufferLeft.empty())
        return;

    // Marks the rings as written, so the next reset clears them.
    holdsSignal = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i];
        const float xR = right[i];

        // Recording comes before the read, so distance 1 is this very input sample.
        bufferLeft[static_cast<size_t> (writeIndex)] = xL;
        bufferRight[static_cast<size_t> (writeIndex)] = xR;
        writeIndex = (writeIndex + 1) & bufferMask;

        // Subtracting rather than zeroing keeps the remainder of a fractional slice length, so the
        // grid does not drift off tempo.
        if (sliceCounter >= sliceLength)
        {
            sliceCounter -= sliceLength;
            // A running repeat carries on across boundaries; only an idle unit starts a new one.
            if (! active)
                trigger();
        }
        sliceCounter += 1.0f;

        float yL = xL;
        float yR = xR;

        if (active)
        {
            // Reversed, the read point walks back one sample per sample through the slice that
            // ends where the repeat began.
            const float distance = reverse ? 2.0f * repeatPosition + (readDistance - sliceLength) + 1.0f : readDistance;
            const float clamped = std::clamp (distance, 1.0f, static_cast<float> (bufferSize - 4));
            float rL = readRing (bufferLeft, clamped);
            float rR = readRing (bufferRight, clamped);

            // For example, a gate of 0.5 on a 24000-sample slice plays 12000 samples at full
            // level, then fades linearly over fadeLength samples and stays silent until the slice
            // ends.
            const float gateOpen = gate * sliceLength;
            if (repeatPosition > gateOpen)
            {
                const float gain = std::max (1.0f - (repeatPosition - gateOpen) / std::max (fadeLength, 16.0f), 0.0f);
                rL *= gain;
                rR *= gain;
            }

            repeatPosition += 1.0f;
            if (repeatPosition >= sliceLength)
            {
                ++repeatCount;
                repeatPosition = 0.0f;
                // Each further repeat restarts the fade-in from the dry signal and the reverse
                // walk from its start; after the last one, the dry signal returns.
                if (repeatCount < repeats)
                    fadeIn = 0.0f;
                else
                    active = false;
            }

            if (fadeIn < 1.0f)
            {
                fadeIn = std::min (fadeIn + fadeInStep, 1.0f);
                rL = xL + (rL - xL) * fadeIn;
                rR = xR + (rR - xR) * fadeIn;
            }

            // Depth blends towards the repeat here, and mix blends again below, so the wet share
            // is depth times mix.
            yL = xL + (rL - xL) * depth;
            yR = xR + (rR - xR) * depth;
        }

        left[i] = xL + (yL - xL) * mix;
        right[i] = xR + (yR - xR) * mix;
    }
}
