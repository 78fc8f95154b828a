// Granular delay after the asynchronous granular synthesis of C. Roads, "Microsound" (2001).
#include "GrainUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "HannWindow.h"
#include <algorithm>
#include <cmath>

static_assert (EffectUnit<GrainUnit>);

namespace
{
// Floors in samples: a grain is never shorter than 32 and grains start no closer than 64 apart.
constexpr float shortestGrain = 32.0f;
constexpr float shortestSpawnInterval = 64.0f;
// Keeps every read point this far behind the write point, clear of the samples being written.
constexpr float readMargin = 64.0f;
constexpr float largestJitter = 0.012f; // +-0.6 % of the rate

// lround of three times the knob picks the ratio: knob 0.5 gives 1.5, which rounds to 2, for the
// third harmonic.
float crystalRatio (float pitchKnob) noexcept
{
    // Unison, then the octave and the harmonics above it.
    switch (std::lround (3.0f * pitchKnob))
    {
        case 0: return 1.0f;
        case 1: return 2.0f;
        case 2: return 3.0f;
        default: return 4.0f;
    }
}
} // namespace

void GrainUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto twoSeconds = static_cast<int> (2.0 * sampleRate);
    // A power of two lets bufferMask wrap every index; at 48 kHz two seconds are 96000 samples, so
    // the ring gets 131072 and the mask 131071.
    bufferSize = twoSeconds <= 1024 ? 1024 : juce::nextPowerOfTwo (twoSeconds);
    bufferMask = bufferSize - 1;
    bufferLeft.assign (static_cast<size_t> (bufferSize), 0.0f);
    bufferRight.assign (static_cast<size_t> (bufferSize), 0.0f);
    // The freshly assigned rings are already zero, so the reset below skips filling them.
    ringsHoldSignal = false;
    reset();
}

void GrainUnit::reset() noexcept
{
    if (ringsHoldSignal)
    {
        std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
        std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
        ringsHoldSignal = false;
    }

    writeIndex = 0;
    spawnCounter = 0.0f;
    for (auto& grain : grains)
        grain.active = false;

    for (int c = 0; c < 2; ++c)
    {
        lastWet[c] = 0.0f;
        feedbackFilterState[c] = 0.0f;
    }

    // The next mix is taken at once, as after construction.
    primed = false;
}

void GrainUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    crystal = params.sel == 1;

    const float shortestSeconds = crystal ? 0.06f : 0.01f;
    const float longestSeconds = crystal ? 0.5f : 0.25f;
    const float length = (shortestSeconds + (longestSeconds - shortestSeconds) * knobs[0]) * static_cast<float> (sampleRate);
    // Classic grains span 10 to 250 ms, crystal 60 to 500 ms; classic at size 0.5 and 48 kHz is
    // 0.13 s, 6240 samples, capped at half the ring.
    grainLength = length < shortestGrain ? shortestGrain : std::min (length, static_cast<float> (bufferSize / 2));

    // Texture sets the overlap from 1.2 to 8 grains.
    spawnInterval = std::max (grainLength / (1.2f + 6.8f * knobs[1]), shortestSpawnInterval);

    // Classic pitch runs from an octave down at knob 0 (0.5) to an octave up at knob 1 (2).
    pitchRatio = crystal ? crystalRatio (knobs[2]) : std::exp2 (2.0f * knobs[2] - 1.0f);
    spread = knobs[3];
    feedback = std::clamp (0.75f * knobs[4], 0.0f, 0.75f);
    jitter = knobs[5];

    const float overlap = std::max (grainLength / spawnInterval, 1.0f);
    // With 6240-sample grains and texture 0.5 the overlap is 4.6, so normalisation is 2.6 / 2.145,
    // about 1.21.
    normalisation = 2.6f / std::sqrt (overlap);
    // Overlapping Hann grains average half a window each, so the divisor is the grain sum's rough
    // gain; for the example above it is 2.79, giving a loop gain of 0.34 times feedback, at most
    // 0.26.
    feedbackGain = std::min (0.95f / (normalisation * 0.5f * overlap), 1.0f) * feedback;
    // Used as a low-pass whose output is subtracted from the fed-back signal, which makes an 8 Hz
    // high-pass.
    feedbackFilterCoefficient = onePoleCoefficient (8.0f, sampleRate);

    reverse = params.s1;
    freeze = params.s2;

    targetMix = std::clamp (params.mix, 0.0f, 1.0f);
    // The first setter call after a reset takes the mix without gliding to it.
    if (! primed)
    {
        currentMix = targetMix;
        primed = true;
    }
}

float GrainUnit::readRing (const std::vector<float>& ring, float distance) const noexcept
{
    const int whole = static_cast<int> (distance);
    const float fraction = distance - static_cast<float> (whole);
    const float newer = ring[static_cast<size_t> ((writeIndex - whole) & bufferMask)];
    const float older = ring[static_cast<size_t> ((writeIndex - whole - 1) & bufferMask)];
    // Linear interpolation between the sample whole steps behind the write point and the one
    // before it; the mask also wraps negative indices, so distance 2.25 mixes a quarter of the
    // older sample into the newer.
    return newer + (older - newer) * fraction;
}

void GrainUnit::spawnGrain() noexcept
{
    const auto freeSlot = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return ! g.active; });
    if (freeSlot == grains.end())
        return;

    auto& grain = *freeSlot;
    grain.active = true;
    grain.length = grainLength;
    grain.position = 0.0f;
    grain.rate = pitchRatio;

    if (jitter > 0.0f)
        grain.rate *= 1.0f + (random.nextFloat() - 0.5f) * jitter * largestJitter;

    grain.reverse = reverse;

    // Far enough back that the read point stays behind the write point for the grain's whole life.
    const float base = grainLength * (reverse ? std::max (grain.rate, 1.0f) : std::max (grain.rate - 1.0f, 0.0f)) + readMargin;
    // Spread 0 leaves no room, so every grain starts at base.
    const float room = std::max (spread * 0.1f * static_cast<float> (bufferSize / 2 - static_cast<int> (base) - 8), 0.0f);
    // Capped a few samples short of the ring so the interpolated read stays inside it.
    grain.startDistance = std::min (base + random.nextFloat() * room, static_cast<float> (bufferSize - 8));

    // Equal-power pan: spread 0 centres each grain at a quarter turn, cos and sin about 0.707;
    // spread 1 scatters it over the full quarter circle.
    const float angle = ((random.nextFloat() - 0.5f) * spread + 0.5f) * effectAngles::halfPi;
    grain.gainLeft = std::cos (angle);
    grain.gainRight = std::sin (angle);
}

void GrainUnit::process (float* left, float* right, int numSamples) noexcept
{
    // Nothing runs while both mixes sit at bypass, nor before prepare has sized the rings.
    if ((currentMix <= bypassMix && targetMix <= bypassMix) || bufferLeft.empty())
        return;

    const float mixCoefficient = timeConstantCoefficient (1, 0.02, sampleRate);
    // Keeps the older of the two interpolated samples inside the ring.
    const float farthestRead = static_cast<float> (bufferSize - 4);
    float* const rings[2] { bufferLeft.data(), bufferRight.data() };

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry[2] { left[i], right[i] };

        if (! freeze)
        {
            // The 8 Hz high-pass keeps the fed-back grains from building up DC.
            for (int c = 0; c < 2; ++c)
            {
                feedbackFilterState[c] += (lastWet[c] - feedbackFilterState[c]) * feedbackFilterCoefficient;
                rings[c][writeIndex] = dry[c] + feedbackGain * (lastWet[c] - feedbackFilterState[c]);
            }
            ringsHoldSignal = true;
        }

        // Also while frozen: the frozen ring is then read relative to a moving write point.
        writeIndex = (writeIndex + 1) & bufferMask;

        spawnCounter += 1.0f;
        // The counter restarts at 0, so a fractional interval is rounded up to the next whole
        // sample.
        if (spawnCounter >= spawnInterval)
        {
            spawnCounter = 0.0f;
            spawnGrain();
        }

        float sumLeft = 0.0f, sumRight = 0.0f;
        for (auto& grain : grains)
        {
            if (! grain.active)
                continue;

            const float window = hannWindow (grain.position / grain.length);
            // The write point has already moved on, so distance 1 is the sample just written; the
            // floor keeps reads off the oldest slot about to be overwritten.
            const float distance = std::clamp (grain.readDistanceAt (grain.position), 1.0f, farthestRead);
            const float readLeft = readRing (bufferLeft, distance);
            const float readRight = readRing (bufferRight, distance);

            grain.position += 1.0f;
            if (grain.position >= grain.length)
                grain.active = false;

            sumLeft += readLeft * window * grain.gainLeft;
            sumRight += readRight * window * grain.gainRight;
        }

        // Kept for the next sample's feedback write as well as for this output.
        lastWet[0] = normalisation * sumLeft;
        lastWet[1] = normalisation * sumRight;

        currentMix += (targetMix - currentMix) * mixCoefficient;
        // A plain crossfade: mix 1 leaves only the grains.
        left[i] = dry[0] + (lastWet[0] - dry[0]) * currentMix;
        right[i] = dry[1] + (lastWet[1] - dry[1]) * currentMix;
    }
}
