/*
 * Sends each sample through a fixed chain: drive, an optional wobbled delay, a tone low-pass
 * unless the character is digital, sample-and-hold with quantisation, inverse drive,
 * signal-following noise, and a high-pass for tape only, followed by a crossfade with the dry
 * signal. prepare must run before setParameters, because it sizes the wow lines and sets
 * baseDelay, which the wow depth is scaled from. Across blocks the unit keeps the hold counter,
 * the held values, the wow phase and depth, and the noise envelope.
 */
#include "BitcrusherUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <cmath>

static_assert (EffectUnit<BitcrusherUnit>);

namespace
{

// std::round takes halves away from zero.
float quantised (float x, float scale) noexcept
{
    // Since tanh stays within ±1, every step stays within ±scale. For example, with scale 128, x =
    // 0.5 gives tanh 0.462 → 59.15 → 59/128 ≈ 0.461.
    return std::round (std::tanh (x) * scale) / scale;
}
} // namespace

void BitcrusherUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& line : wowLines)
        line.resize (8 + static_cast<int> (std::floor (0.03 * sampleRate)));
    baseDelay = static_cast<float> (0.012 * sampleRate);

    // A fresh preparation starts as constructed, so that its render repeats.
    wowDepth = 0.0f;
    noiseEnvelope = 0.0f;
    reset();
}

void BitcrusherUnit::reset() noexcept
{
    holdCounter = 0.0f;
    held[0] = held[1] = 0.0f;
    wowPhase = 0.0f;

    for (int c = 0; c < 2; ++c)
    {
        wowLines[c].clear();
        toneFilters[c].reset();
        highPassFilters[c].reset();
    }
}

void BitcrusherUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    // Knob 0 gives 32768 steps per side (16 bits), and knob 1 gives 128 (8 bits).
    scale = std::pow (2.0f, 16.0f - 8.0f * knobs[0]) * 0.5f;
    // The knob is cubed: 0.5 gives 1.75 samples per held value, and a full turn gives 7.
    holdLength = 6.0f * knobs[1] * knobs[1] * knobs[1] + 1.0f;
    character = std::clamp (params.sel, 0, 2);
    noiseAmount = 0.08f * knobs[2] * knobs[2];
    drive = 1.0f + 0.6f * knobs[5];
    inverseDrive = 1.0f / drive;

    const float toneHz = std::clamp (mapExponential (knobs[3], 800.0f, 18000.0f), 1.0f, 0.45f * static_cast<float> (sampleRate));
    const float highPassHz = 60.0f;
    for (int c = 0; c < 2; ++c)
    {
        toneFilters[c].coefficient = onePoleCoefficient (toneHz, sampleRate);
        highPassFilters[c].coefficient = onePoleCoefficient (highPassHz, sampleRate);
    }

    // At 48 kHz, baseDelay is 576 samples, so full wow is 172.8 samples for tape and 57.6 for the
    // other characters.
    wowDepthTarget = baseDelay * knobs[4] * (character == tape ? 0.3f : 0.1f);
    wowIncrement = static_cast<float> (effectAngles::twoPi * 1.1 / sampleRate);
    mix = params.mix;
}

void BitcrusherUnit::process (float* left, float* right, int numSamples) noexcept
{
    // While bypassed, the wow depth does not glide and no state changes.
    if (mix <= bypassMix)
        return;

    // The depth glides per block; once it leaves 0 the signal runs through the lines, about 12 ms
    // late, until it has decayed all the way back to 0.
    wowDepth += (wowDepthTarget - wowDepth) * timeConstantCoefficient (numSamples, 0.04, sampleRate);

    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        const float dry[2] { left[i], right[i] };
        // Drive only sets how hard tanh saturates, because the held value is scaled back by
        // inverseDrive.
        float x[2] { drive * dry[0], drive * dry[1] };

        if (wowDepth > 0.0f)
        {
            wowPhase += wowIncrement;
            if (wowPhase > effectAngles::twoPi)
                wowPhase -= effectAngles::twoPi;

            const float distance = 0.22f * wowDepth * std::sin (7.3f * wowPhase) + wowDepth * std::sin (wowPhase) + baseDelay;
            for (int c = 0; c < 2; ++c)
            {
                // The write comes before the read, so the distance counts from the current sample.
                wowLines[c].write (x[c]);
                x[c] = wowLines[c].read (distance);
            }
        }

        if (character != digital)
            for (int c = 0; c < 2; ++c)
                x[c] = toneFilters[c].processLowPass (x[c]);

        // The counter keeps its fractional remainder. With holdLength 1.75, values are taken at
        // samples 1, 3, 5 and 6 of each seven, which averages 1.75.
        holdCounter += 1.0f;
        if (holdCounter >= holdLength)
        {
            holdCounter -= holdLength;
            held[0] = quantised (x[0], scale);
            held[1] = quantised (x[1], scale);
        }

        float out[2] { held[0] * inverseDrive, held[1] * inverseDrive };

        if (noiseAmount > 0.0f)
        {
            const float level = std::max (std::abs (dry[0]), std::abs (dry[1]));
            // The envelope has an instant attack and a slow release, and follow reaches full
            // strength once the envelope passes 1/6.
            noiseEnvelope = level > noiseEnvelope ? level : noiseEnvelope + (level - noiseEnvelope) * 0.001f;
            const float follow = std::clamp (6.0f * noiseEnvelope, 0.0f, 1.0f);

            for (auto& o : out)
            {
                const float n = (random.nextFloat() - 0.5f) * 2.0f * noiseAmount * follow;
                // Tape hisses under the signal; the other characters' noise rides on it.
                o += character == tape ? n : std::abs (o) * n;
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            if (character == tape)
                out[c] = highPassFilters[c].processHighPass (out[c]);

            // This is a true crossfade, so at mix 1 the dry signal is gone entirely.
            channels[c][i] = (1.0f - mix) * dry[c] + mix * out[c];
        }
    }
}
