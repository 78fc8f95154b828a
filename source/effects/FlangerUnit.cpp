// Flanger: a modulated delay line with feedback (a swept feedback comb filter).
#include "FlangerUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"

static_assert (EffectUnit<FlangerUnit>);

void FlangerUnit::prepare (double newSampleRate)
{
    // The knob ranges below reach at most 4.1 ms manual and 9 ms depth, well inside the 0.05
    // seconds the lines are given here.
    prepareLines (newSampleRate, 0.05);
    reset();
}

void FlangerUnit::reset() noexcept
{
    clearLines();
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].reset();
        highPass[c].reset();
    }
}

void FlangerUnit::setParameters (const EffectParams& params) noexcept
{
    // A phase step per sample for a rate of 0.02 to 8 Hz; knob 0.5 gives 0.4 Hz, about 0.0000083
    // per sample at 48 kHz.
    lfoIncrement = static_cast<float> (mapExponential (params.knobs[0], 0.02f, 8.0f) / sampleRate);
    depthMs = 9.0f * params.knobs[1];
    // The clamp keeps the feedback within 0 to 0.95 even for a knob outside 0 to 1.
    feedback = std::clamp (0.95f * params.knobs[2], 0.0f, 0.95f);
    manualMs = 0.1f + 4.0f * params.knobs[3];
    stereo = params.s1;
    invert = params.s2;
    mix = params.mix;

    // Both corners are held between 1 Hz and 0.45 of the sample rate, so at 32 kHz an 18 kHz
    // low-pass becomes 14.4 kHz.
    const auto highestCorner = static_cast<float> (0.45 * sampleRate);
    const auto corner = [&] (float frequency) { return onePoleCoefficient (std::clamp (frequency, 1.0f, highestCorner), sampleRate); };
    const float lowPassCoefficient = corner (mapExponential (params.knobs[4], 800.0f, 18000.0f));
    const float highPassCoefficient = corner (mapExponential (params.knobs[5], 20.0f, 1200.0f));
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].coefficient = lowPassCoefficient;
        highPass[c].coefficient = highPassCoefficient;
    }
}

void FlangerUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;

    // S2 negates the feedback and S1 offsets the right sweep by half a cycle; each channel's
    // delayed read goes through its low-pass, then its high-pass.
    processCombs (left, right, numSamples, invert ? -feedback : feedback, stereo ? 0.5f : 0.0f, triangleWave,
                  [this] (int c, float read) { return highPass[c].processHighPass (lowPass[c].processLowPass (read)); });
}
