// Feedback delay network after J.-M. Jot and A. Chaigne, "Digital delay networks for designing
// artificial reverberators" (AES 1991), fed through Schroeder allpass diffusers.
#include "ReverbUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <algorithm>

static_assert (EffectUnit<ReverbUnit>);

namespace
{
// Mutually prime lengths at 48 kHz, so that the echoes of the lines seldom coincide.
constexpr std::array<float, 8> lineLengthsAt48k { 1153.0f, 1523.0f, 1949.0f, 2371.0f, 2791.0f, 3187.0f, 3617.0f, 4093.0f };
constexpr std::array<float, 4> diffuserLengthsAt48k { 149.0f, 233.0f, 331.0f, 461.0f };

constexpr float diffuserGain = 0.62f;
constexpr float inverseSqrtEight = 0.35355338f;
constexpr float wetGain = 0.18f;

// Not scaled with the sample rate: the depth is in samples and the spring's rate in cycles per sample.
constexpr float modulationDepthSamples = 3.0f;
constexpr float springIncrement = 0.00013f;

// A ring of at least capacity samples; resize adds its own 8 samples of reading margin.
void sizeRing (DelayLine& line, int capacity)
{
    line.resize (capacity - 8);
}

// Unnormalised, in natural order: three butterfly passes instead of an 8 x 8 product.
void hadamard (std::array<float, 8>& v) noexcept
{
    for (size_t span = 1; span < v.size(); span *= 2)
        for (size_t i = 0; i < v.size(); i += 2 * span)
            for (size_t j = i; j < i + span; ++j)
            {
                const float x = v[j], y = v[j + span];
                v[j] = x + y;
                v[j + span] = x - y;
            }
}

float firstOrderAllpass (float x, float coefficient, float& state) noexcept
{
    const float y = state - coefficient * x;
    state = x + coefficient * y;
    return y;
}
} // namespace

void ReverbUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto r = static_cast<float> (sampleRate / 48000.0);

    for (size_t k = 0; k < lines.size(); ++k)
    {
        lineLength[k] = r * lineLengthsAt48k[k];
        // Room for the longest read and then some, whatever the size.
        sizeRing (lines[k], 40 + static_cast<int> (2.2f * lineLength[k]));
        lfoPhase[k] = static_cast<float> (k) / 8.0f;
        lfoIncrement[k] = (0.13f + 0.07f * static_cast<float> (k)) / static_cast<float> (sampleRate);
    }

    for (size_t j = 0; j < diffusers.size(); ++j)
    {
        diffuserLength[j] = r * diffuserLengthsAt48k[j];
        sizeRing (diffusers[j], static_cast<int> (diffuserLength[j]) + 24);
    }

    sizeRing (preDelayLine, 24 + static_cast<int> (0.25 * sampleRate));
    reverbSize = -1.0f;
    // The first mix after a preparation is taken as it comes, as after construction, so that a
    // render from a fresh preparation repeats instead of fading in from the last session's mix.
    primed = false;
    reset();
}

void ReverbUnit::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (auto& diffuser : diffusers)
        diffuser.clear();
    preDelayLine.clear();

    lineDamping.fill (0.0f);
    springPhase = 0.0f;
    springState.fill (0.0f);
    currentMix = targetMix;
}

void ReverbUnit::setParameters (float size, float damping, float preDelaySeconds, float mix) noexcept
{
    const float s = std::clamp (size, 0.0f, 1.0f);
    reverbSize = s;

    const float c = onePoleCoefficient (mapExponential (damping, 18000.0f, 540.0f), sampleRate);
    // Distance 1 reads the sample just written: no delay.
    const float p = static_cast<float> (sampleRate * std::clamp (preDelaySeconds, 0.0f, 0.24f) + 1.0);

    targetMix = std::clamp (mix, 0.0f, 1.0f);
    if (! primed)
    {
        currentMix = targetMix;
        primed = true;
    }

    switch (variant)
    {
        case ReverbVariant::room:
            feedbackGain = 0.62f + 0.365f * s;
            dampingCoefficient = c;
            preDelaySamples = p;
            break;
        case ReverbVariant::plate:
            feedbackGain = 0.66f + 0.3f * s;
            dampingCoefficient = std::min (0.55f * c, 1.0f);
            preDelaySamples = std::min (static_cast<float> (0.004 * sampleRate + 1.0), p);
            break;
        case ReverbVariant::hall:
            feedbackGain = 0.7f + 0.295f * s;
            dampingCoefficient = std::min (1.25f * c, 1.0f);
            preDelaySamples = static_cast<float> (p + 0.018 * sampleRate);
            break;
        case ReverbVariant::spring:
            feedbackGain = 0.55f + 0.33f * s;
            dampingCoefficient = std::min (2.1f * c, 1.0f);
            preDelaySamples = std::min (static_cast<float> (0.002 * sampleRate + 1.0), p);
            break;
    }
}

void ReverbUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (currentMix <= bypassMix && targetMix <= bypassMix)
        return;

    const float mixCoefficient = timeConstantCoefficient (1, 0.02, sampleRate);
    const float readScale = 0.55f + 0.45f * reverbSize;
    const float loopGain = feedbackGain * inverseSqrtEight;
    const bool spring = variant == ReverbVariant::spring;

    for (int i = 0; i < numSamples; ++i)
    {
        const float xL = left[i], xR = right[i];

        // Written first, so that the shortest pre-delay is no delay at all.
        preDelayLine.write ((xL + xR) * 0.5f);
        float e = preDelayLine.read (preDelaySamples);

        for (size_t j = 0; j < diffusers.size(); ++j)
        {
            const float w = diffusers[j].read (diffuserLength[j]);
            const float v = e + diffuserGain * w;
            diffusers[j].write (v);
            e = w - diffuserGain * v;
        }

        std::array<float, 8> h;
        for (size_t k = 0; k < lines.size(); ++k)
        {
            lfoPhase[k] += lfoIncrement[k];
            if (lfoPhase[k] >= 1.0f)
                lfoPhase[k] -= 1.0f;

            const float distance = modulationDepthSamples * sineWave (lfoPhase[k]) + readScale * lineLength[k];
            lineDamping[k] += (lines[k].read (distance) - lineDamping[k]) * dampingCoefficient;
            h[k] = lineDamping[k];
        }

        hadamard (h);

        for (size_t k = 0; k < lines.size(); ++k)
            lines[k].write (loopGain * h[k] + e);

        float wetL = wetGain * (h[0] + h[2] + h[4] + h[6]);
        float wetR = wetGain * (h[1] + h[3] + h[5] + h[7]);

        if (spring)
        {
            springPhase += springIncrement;
            if (springPhase > 1.0f)
                springPhase -= 1.0f;

            const float coefficient = 0.62f + 0.06f * sineWave (springPhase);
            wetL = firstOrderAllpass (wetL, coefficient, springState[0]);
            wetR = firstOrderAllpass (wetR, coefficient, springState[1]);
        }

        currentMix += (targetMix - currentMix) * mixCoefficient;
        left[i] = xL + currentMix * wetL;
        right[i] = xR + currentMix * wetR;
    }
}
