// Short-time Fourier analysis and weighted overlap-add resynthesis (Crochiere, "A weighted
// overlap-add method of short-time Fourier analysis/synthesis", 1980).
#include "SpectralUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "HannWindow.h"
#include <algorithm>
#include <cmath>
#include <complex>

// The concept check fails the build if SpectralUnit stops matching the EffectUnit interface that
// the other units share.
static_assert (EffectUnit<SpectralUnit>);

namespace
{
// frameSize is 1 << 10, so a mask wraps ring indices into 0..1023 (1023 + 1 gives 1024 & 1023 =
// 0).
constexpr int ringMask = SpectralUnit::frameSize - 1;
// 512, the index of the Nyquist bin, is used to scale a bin index to 0..1.
constexpr float topBin = static_cast<float> (SpectralUnit::binCount - 1);
// Squared Hann windows at a quarter-frame hop sum to 1.5; this brings an untouched frame back at
// unity gain.
constexpr float overlapAddGain = 2.0f / 3.0f;
// Below this magnitude a bin is zeroed instead of being divided by a near-zero magnitude.
constexpr float silentBin = 1.0e-9f;
} // namespace

void SpectralUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // The FFT order is fixed, so the object is built once and later prepares reuse it.
    if (! fft.has_value())
        fft.emplace (fftOrder);

    for (int k = 0; k < frameSize; ++k)
        analysisWindow[static_cast<size_t> (k)] = hannWindow (static_cast<float> (k) / static_cast<float> (frameSize));

    for (size_t c = 0; c < 2; ++c)
    {
        // Each channel has a one-frame ring and accumulator and one magnitude per bin; fftBuffer
        // gets 2 * frameSize floats because JUCE's real-only transforms work in place on twice the
        // size.
        inputRing[c].assign (frameSize, 0.0f);
        outputAccumulator[c].assign (frameSize, 0.0f);
        frozenMagnitude[c].assign (binCount, 0.0f);
        smoothedMagnitude[c].assign (binCount, 0.0f);
    }
    fftBuffer.assign (2 * frameSize, 0.0f);

    reset();
}

void SpectralUnit::reset() noexcept
{
    for (auto* stores : { &inputRing, &outputAccumulator, &frozenMagnitude, &smoothedMagnitude })
        for (auto& store : *stores)
            std::fill (store.begin(), store.end(), 0.0f);

    // Clearing the flags makes a freeze that is still held capture a fresh spectrum on the next
    // frame.
    frozenCaptured[0] = frozenCaptured[1] = false;
    inputIndex = 0;
    outputIndex = 0;
    hopCounter = 0;
    lfoPhaseRadians = 0.0f;
}

void SpectralUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    centre = knobs[0];
    motion = knobs[1];
    // Capping blur at 0.995 keeps the smoothing step 1 - blur above zero, so smoothed magnitudes
    // always move.
    blur = std::clamp (0.995f * knobs[2], 0.0f, 0.995f);
    tilt = knobs[3];
    width = std::max (knobs[4], 0.02f);
    resonance = knobs[5];

    freeze = params.s1;
    invert = params.s2;
    // The selector is clamped to 0..2 so the cast always names a SpectralMode.
    mode = static_cast<SpectralMode> (std::clamp (params.sel, 0, 2));
    mix = std::clamp (params.mix, 0.0f, 1.0f);

    // A motion rate of 0.02 to 4 Hz, stepped once per hop.
    lfoIncrement = static_cast<float> ((0.02 + 3.98 * motion) * 6.283185307179586 * hopSize / sampleRate);
}

void SpectralUnit::process (float* left, float* right, int numSamples) noexcept
{
    // Before prepare, or at bypass mix, the buffers pass through untouched and the rings stop
    // filling.
    if (mix <= bypassMix || ! fft.has_value())
        return;

    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            // The input is stored, and the accumulator slot is read and cleared, so the slot can
            // collect the next overlap-adds when the index comes round again.
            inputRing[c][static_cast<size_t> (inputIndex)] = x;

            auto& slot = outputAccumulator[c][static_cast<size_t> (outputIndex)];
            const float y = slot;
            slot = 0.0f;

            // Linear crossfade: at mix 0.25 with dry 1 and wet 0 the output is 0.75.
            channels[c][i] = x + (y - x) * mix;
        }

        ++hopCounter;
        inputIndex = (inputIndex + 1) & ringMask;
        outputIndex = (outputIndex + 1) & ringMask;

        // Every 256 samples each channel gets one frame; the indices have already advanced, so
        // inputIndex now points at the oldest sample in the ring.
        if (hopCounter == hopSize)
        {
            hopCounter = 0;
            processFrame (0);
            processFrame (1);

            // The LFO steps once per hop, and its increment is in radians per hop.
            lfoPhaseRadians += lfoIncrement;
            if (lfoPhaseRadians > effectAngles::twoPi)
                lfoPhaseRadians -= effectAngles::twoPi;
        }
    }
}

// Tilt at 1 gives the top bin 10^((48 - 24) * 0.5 * 2 / 20) = 10^1.2, about +24 dB, and bin 0
// about -24 dB; tilt 0.5 is flat. Wash decays exponentially upward plus a floor of 0.5 *
// resonance. Band is a Gaussian around bandCentre plus a narrower peak, so at the centre with
// resonance 1 the gain is 3.
float SpectralUnit::gainOfBin (int bin, float bandCentre, float bandHalfWidth) const noexcept
{
    const auto i = static_cast<float> (bin);

    switch (mode)
    {
        case SpectralMode::tilt:
            return std::pow (10.0f, (48.0f * tilt - 24.0f) * (i / topBin - 0.5f) * 2.0f / 20.0f);

        case SpectralMode::wash:
            return std::exp (-(0.2f + 5.8f * tilt) * i / topBin) + 0.5f * resonance;

        case SpectralMode::band:
            break;
    }

    const float a = (i - bandCentre) / bandHalfWidth;
    return std::exp (-a * a) + 2.0f * resonance * std::exp (-16.0f * a * a);
}

void SpectralUnit::processFrame (int channel) noexcept
{
    const auto c = static_cast<size_t> (channel);
    float* const frame = fftBuffer.data();

    // Oldest sample first.
    for (int k = 0; k < frameSize; ++k)
        frame[k] = inputRing[c][static_cast<size_t> ((inputIndex + k) & ringMask)] * analysisWindow[static_cast<size_t> (k)];

    fft->performRealOnlyForwardTransform (frame, true);

    // sweep runs 0..1 and position blends it with the centre knob by motion; at motion 1 only the
    // LFO places the band.
    const float sweep = motion > 0.0f ? 0.5f + 0.5f * std::sin (lfoPhaseRadians) : 0.5f;
    const float position = std::clamp ((1.0f - motion) * centre + motion * sweep, 0.0f, 1.0f);
    // Squared, for finer control at the low end.
    const float bandCentre = topBin * position * position;
    // With width 0.5 the half-width is 0.5 * 513 * 0.5 = 128.25 bins; the floor of one bin bounds
    // the division in gainOfBin.
    const float bandHalfWidth = std::max (width * static_cast<float> (binCount) * 0.5f, 1.0f);

    // The forward transform leaves interleaved real and imaginary parts, which are read here as
    // complex bins 0..512.
    auto* const bins = reinterpret_cast<std::complex<float>*> (frame);
    auto& smoothed = smoothedMagnitude[c];
    auto& frozen = frozenMagnitude[c];

    for (int i = 0; i < binCount; ++i)
    {
        const auto b = static_cast<size_t> (i);
        auto& value = bins[i];
        const float magnitude = std::sqrt (value.real() * value.real() + value.imag() * value.imag());

        float shaped = magnitude;
        if (blur > 0.0f)
        {
            // One-pole smoothing across frames: at blur 0.9 each frame moves 10 % of the way
            // toward the new magnitude.
            smoothed[b] += (magnitude - smoothed[b]) * (1.0f - blur);
            shaped = smoothed[b];
        }

        // The first frame with freeze on stores the shaped magnitudes; later frames replay them
        // until freeze is released. Smoothing keeps running meanwhile.
        if (freeze)
        {
            if (frozenCaptured[c])
                shaped = frozen[b];
            else
                frozen[b] = shaped;
        }

        float gain = gainOfBin (i, bandCentre, bandHalfWidth);
        // Inverting clamps 1 - gain to 0..4, so any boost above 1 becomes silence.
        if (invert)
            gain = std::clamp (1.0f - gain, 0.0f, 4.0f);

        // The phase stays; the magnitude becomes gain times the shaped one.
        value = magnitude > silentBin ? value * (gain * shaped / magnitude) : std::complex<float> {};
    }

    // Storing the switch state means that releasing freeze clears the capture, so the next freeze
    // starts from a new spectrum.
    frozenCaptured[c] = freeze;

    // The inverse includes the 1 / 1024 scaling.
    fft->performRealOnlyInverseTransform (frame);

    auto& accumulator = outputAccumulator[c];
    // The same Hann window serves for synthesis, and the frame's oldest sample lands at
    // outputIndex, the next slot to be read.
    for (int k = 0; k < frameSize; ++k)
        accumulator[static_cast<size_t> ((outputIndex + k) & ringMask)] += analysisWindow[static_cast<size_t> (k)] * frame[k] * overlapAddGain;
}
