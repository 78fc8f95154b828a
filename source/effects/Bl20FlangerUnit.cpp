// Flanger: a modulated delay line with feedback (a swept feedback comb filter).
#include "Bl20FlangerUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"

static_assert (EffectUnit<Bl20FlangerUnit>);

void Bl20FlangerUnit::prepare (double newSampleRate)
{
    // prepareLines comes before reset, so reset clears the filters after the lines are sized for
    // the new rate.
    prepareLines (newSampleRate, 0.03);
    reset();
}

void Bl20FlangerUnit::reset() noexcept
{
    clearLines();
    for (auto& filter : lowPass)
        filter.reset();
}

void Bl20FlangerUnit::setParameters (const EffectParams& params) noexcept
{
    // Dividing a rate in hertz by the sample rate gives cycles per sample; for example, 1 Hz at 48
    // kHz advances the phase by about 0.0000208 per sample.
    lfoIncrement = static_cast<float> (mapExponential (params.knobs[0], 0.02f, 4.0f) / sampleRate);
    depthMs = 5.0f * params.knobs[1];
    // Depth reaches 5 ms and manual spans 0.2 to 4.2 ms; the clamp keeps feedback within 0..0.9
    // even for knob values outside 0..1.
    feedback = std::clamp (0.9f * params.knobs[2], 0.0f, 0.9f);
    manualMs = 0.2f + 4.0f * params.knobs[3];
    mix = params.mix;

    // The cutoff is 7 kHz at any rate above about 15.6 kHz; below that, 0.45 of the rate keeps it
    // under Nyquist.
    const float lowPassCoefficient = onePoleCoefficient (static_cast<float> (std::min (0.45 * sampleRate, 7000.0)), sampleRate);
    for (auto& filter : lowPass)
        filter.coefficient = lowPassCoefficient;
}

void Bl20FlangerUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;

    processCombs (left, right, numSamples, feedback, 0.25f, sineWave,
                  [this] (int c, float read) { return lowPass[c].processLowPass (read); });
}
