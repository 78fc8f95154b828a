// Bucket-brigade delay after the usual analogue layout: compressor, anti-alias low-pass, sampled
// line, reconstruction low-pass, expander (the compander of analogue delay and noise-reduction
// designs).
#include "BbdUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <algorithm>
#include <cmath>

static_assert (EffectUnit<BbdUnit>);

namespace
{
constexpr float lfoRadiansPerSecond = 4.3982296f; // 0.7 Hz

// Per sample, so the glide gets shorter at higher rates; stored presets depend on how it sounds.
constexpr float delayGlidePerSample = 0.0004f;

constexpr double stages = 1024.0;
constexpr float highPassHz = 110.0f;

// Fast attack, slow release, per sample; the rates do not follow the sample rate either.
void followEnvelope (float& envelope, float v) noexcept
{
    const float level = std::abs (v);
    envelope += (level - envelope) * (level > envelope ? 0.01f : 0.0003f);
}

float expanderGain (float envelope) noexcept { return std::clamp (1.4f * envelope + 0.55f, 0.5f, 2.0f); }

float compressorGain (float envelope) noexcept { return std::clamp (1.0f / (1.4f * envelope + 0.55f), 0.5f, 2.0f); }
} // namespace

void BbdUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const int longestDelay = 8 + static_cast<int> (1.2 * sampleRate);
    lineLeft.resize (longestDelay);
    lineRight.resize (longestDelay);

    // Delay and mix in samples of the old rate mean nothing now: the next settings are taken as they
    // come, as after construction, so a render after a new preparation repeats the first one.
    primed = false;
    reset();
}

void BbdUnit::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    currentDelay = targetDelay;
    lfoPhaseRadians = 0.0f;

    for (auto* filters : { &inputFilter, &outputFilter, &highPass })
        for (auto& filter : *filters)
            filter.reset();

    std::fill (std::begin (compressorEnvelope), std::end (compressorEnvelope), 0.0f);
    std::fill (std::begin (expanderEnvelope), std::end (expanderEnvelope), 0.0f);
}

void BbdUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;

    // Written so that a NaN tempo reads as the slowest one.
    const double bpm = params.bpm > 20.0 ? std::min (params.bpm, 300.0) : 20.0;
    const double seconds = params.s1 ? bbdDivisionBeatsTable[static_cast<size_t> (std::clamp (params.sel, 0, 8))] * 60.0 / bpm
                                     : 0.02 + 0.58 * static_cast<double> (k[0]);
    targetDelay = static_cast<float> (std::clamp (sampleRate * seconds, 16.0, 1.15 * sampleRate));

    feedbackGain = std::clamp (0.95f * k[1], 0.0f, 0.95f);
    noiseLevel = 0.0025f * k[3];
    inputGain = 0.3f + 1.3f * k[5];
    modulationDepth = 0.004f * k[4] * targetDelay;
    lfoIncrement = static_cast<float> (lfoRadiansPerSecond / sampleRate);
    pingPong = params.s2;

    targetMix = std::clamp (params.mix, 0.0f, 1.0f);
    if (! primed)
    {
        currentMix = targetMix;
        currentDelay = targetDelay;
        primed = true;
    }

    // The filters follow the clock of the target delay at once, not the gliding one.
    const double clock = std::clamp (stages * sampleRate / std::max (static_cast<double> (targetDelay), 1.0), 2000.0, 200000.0);
    const double nyquistGuard = 0.45 * sampleRate;
    const double corner = std::clamp ((0.45 + 1.15 * static_cast<double> (k[2])) * 0.28 * clock, 700.0, nyquistGuard);
    const double outputCorner = std::clamp (0.9 * corner, 1.0, nyquistGuard);

    for (size_t c = 0; c < 2; ++c)
    {
        inputFilter[c].coefficient = onePoleCoefficient (static_cast<float> (corner), sampleRate);
        outputFilter[c].coefficient = onePoleCoefficient (static_cast<float> (outputCorner), sampleRate);
        highPass[c].coefficient = onePoleCoefficient (static_cast<float> (std::min (nyquistGuard, static_cast<double> (highPassHz))), sampleRate);
    }
}

// Expander and reconstruction filter on what the line gives back.
float BbdUnit::reconstruct (int channel, float read) noexcept
{
    const auto c = static_cast<size_t> (channel);
    followEnvelope (expanderEnvelope[c], read);
    return highPass[c].processHighPass (outputFilter[c].processLowPass (expanderGain (expanderEnvelope[c]) * read));
}

// Anti-alias filter, compressor, noise and the soft clipping of the record stage.
void BbdUnit::record (int channel, DelayLine& line, float fedBack, float dry) noexcept
{
    const auto c = static_cast<size_t> (channel);
    const float filtered = inputFilter[c].processLowPass (feedbackGain * fedBack + inputGain * dry);
    followEnvelope (compressorEnvelope[c], filtered);
    const float noise = (random.nextFloat() - 0.5f) * noiseLevel;
    line.write (1.1f * std::tanh (0.9f * (noise + compressorGain (compressorEnvelope[c]) * filtered)));
}

void BbdUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (currentMix <= bypassMix && targetMix <= bypassMix)
        return;

    const float mixStep = timeConstantCoefficient (1, 0.02, sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        lfoPhaseRadians += lfoIncrement;
        currentDelay += (targetDelay - currentDelay) * delayGlidePerSample;
        if (lfoPhaseRadians > effectAngles::twoPi)
            lfoPhaseRadians -= effectAngles::twoPi;

        // Read before this sample's writes: distance 1 is the previous input.
        const float distance = currentDelay + modulationDepth * std::sin (lfoPhaseRadians);
        const float wetLeft = reconstruct (0, lineLeft.read (distance));
        const float wetRight = reconstruct (1, lineRight.read (distance));

        const float dryLeft = left[i];
        const float dryRight = right[i];
        record (0, lineLeft, pingPong ? wetRight : wetLeft, dryLeft);
        record (1, lineRight, pingPong ? wetLeft : wetRight, dryRight);

        currentMix += (targetMix - currentMix) * mixStep;
        left[i] = dryLeft + currentMix * wetLeft;
        right[i] = dryRight + currentMix * wetRight;
    }
}
