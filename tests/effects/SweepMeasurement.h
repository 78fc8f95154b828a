#pragma once

#include "effects/EffectParams.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Measurements for the sweep effects: impulse responses taken at a chosen moment of the LFO, their
// spectra and the notches in them.
namespace sweep_measurement
{
using shared_test_values::pi;

struct StereoResponse
{
    std::vector<float> left, right;
};

// The response to an impulse on both channels at sample index `at`. Silence runs first, so the
// memory stays empty while the LFO moves on.
template <typename Unit>
StereoResponse impulseResponseAt (Unit& unit, int at, int length)
{
    constexpr int blockSize = 512;
    std::vector<float> left (blockSize), right (blockSize);
    for (int done = 0; done < at;)
    {
        const int n = std::min (blockSize, at - done);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        unit.process (left.data(), right.data(), n);
        done += n;
    }

    StereoResponse response { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
    response.left[0] = response.right[0] = 1.0f;
    for (int start = 0; start < length; start += blockSize)
        unit.process (response.left.data() + start, response.right.data() + start, std::min (blockSize, length - start));
    return response;
}

// Sample index at which an LFO that starts at phase 0 and advances before each sample reaches phase.
inline int sampleAtPhase (double phase, double rateHz, double sampleRate)
{
    return std::max (0, static_cast<int> (std::lround (phase * sampleRate / rateHz)) - 1);
}

inline std::complex<double> responseAt (const std::vector<float>& impulseResponse, double frequency, double sampleRate)
{
    std::complex<double> sum;
    const auto step = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    auto rotation = std::complex<double> (1.0);
    for (float h : impulseResponse)
    {
        sum += static_cast<double> (h) * rotation;
        rotation *= step;
    }
    return sum;
}

inline double gainDb (const std::vector<float>& impulseResponse, double frequency, double sampleRate)
{
    return 20.0 * std::log10 (std::abs (responseAt (impulseResponse, frequency, sampleRate)));
}

// Magnitude response on a grid of a fraction of a hertz, from a zero-padded FFT.
struct Spectrum
{
    Spectrum (const std::vector<float>& impulseResponse, double sampleRate)
    {
        constexpr int order = 17;
        juce::dsp::FFT fft (order);
        magnitude.assign (static_cast<size_t> (2 * fft.getSize()), 0.0f);
        std::copy_n (impulseResponse.begin(), std::min (impulseResponse.size(), static_cast<size_t> (fft.getSize())), magnitude.begin());
        fft.performFrequencyOnlyForwardTransform (magnitude.data(), true);
        magnitude.resize (static_cast<size_t> (fft.getSize() / 2 + 1));
        binHz = sampleRate / fft.getSize();
    }

    int binOf (double frequency) const
    {
        return std::clamp (static_cast<int> (std::lround (frequency / binHz)), 1, static_cast<int> (magnitude.size()) - 2);
    }

    // Frequencies of the local minima below depth between lowHz and highHz.
    std::vector<double> notchesBetween (double lowHz, double highHz, float depth = 0.25f) const
    {
        std::vector<double> notches;
        for (int bin = binOf (lowHz); bin <= binOf (highHz); ++bin)
        {
            const auto here = magnitude[static_cast<size_t> (bin)];
            if (here < depth && here < magnitude[static_cast<size_t> (bin - 1)] && here <= magnitude[static_cast<size_t> (bin + 1)])
                notches.push_back (bin * binHz);
        }
        return notches;
    }

    float largestBetween (double lowHz, double highHz) const
    {
        return *std::max_element (magnitude.begin() + binOf (lowHz), magnitude.begin() + binOf (highHz) + 1);
    }

    std::vector<float> magnitude;
    double binHz = 1.0;
};

// The delay in samples that a flanger's comb should show for a distance in milliseconds: the
// flangers write before they read, so a distance of d samples delays by d - 1.
inline double combDelayFor (double milliseconds, double sampleRate) { return milliseconds * sampleRate / 1000.0 - 1.0; }

// Delay in samples of a comb whose notches are evenly spaced, from the span of its notches; -1
// when fewer than two notches were found.
inline double combDelaySamples (const std::vector<double>& notches, double sampleRate)
{
    if (notches.size() < 2)
        return -1.0;
    return static_cast<double> (notches.size() - 1) / (notches.back() - notches.front()) * sampleRate;
}

// The wet path alone: the dry impulse stands alone at sample 0 while the wet arrives later.
template <typename Unit>
std::vector<float> wetResponse (EffectParams params, double sampleRate, int length)
{
    Unit unit;
    unit.prepare (sampleRate);
    params.mix = 1.0f;
    unit.setParameters (params);
    auto wet = impulseResponseAt (unit, 0, length).left;
    wet[0] = 0.0f;
    return wet;
}

// A flanger's feedback takes the last wet sample, so its loop is one sample longer than the wet
// delay: with the distance at loopSamples the loop resonates at multiples of rate / loopSamples.
// With G the wet gain without feedback and g the signed loop gain, the wet there is G / (1 - gG),
// and G / (1 + gG) halfway between.
template <typename Unit>
void expectFeedbackResonances (const EffectParams& withFeedback, const EffectParams& withoutFeedback, double loopGain,
                               double sampleRate, double loopSamples)
{
    constexpr int length = 32768;
    const auto open = wetResponse<Unit> (withoutFeedback, sampleRate, length);
    const auto closed = wetResponse<Unit> (withFeedback, sampleRate, length);
    const Spectrum closedSpectrum (closed, sampleRate);

    for (const auto& [multiple, sign] : { std::pair { 1.0, 1.0 }, std::pair { 1.5, -1.0 } })
    {
        const double frequency = multiple * sampleRate / loopSamples;
        const double g = std::abs (responseAt (open, frequency, sampleRate));
        const double expected = g / (1.0 - sign * loopGain * g);

        // A resonance is narrow and the wet filters pull it a little aside; a dip is broad.
        const double measured = expected > g ? closedSpectrum.largestBetween (0.98 * frequency, 1.02 * frequency)
                                             : std::abs (responseAt (closed, frequency, sampleRate));
        EXPECT_NEAR (measured, expected, 0.03 * expected) << frequency << " Hz";
    }
}

// The flangers mix as (1 - mix/2) dry plus mix wet, with the wet arriving after the dry impulse:
// the first sample of the response is the dry gain alone, and the rest grows in step with mix.
template <typename Unit>
void expectHalfDryMix (EffectParams params, double sampleRate)
{
    const auto responseAtMix = [&] (float mix)
    {
        Unit unit;
        unit.prepare (sampleRate);
        params.mix = mix;
        unit.setParameters (params);
        return impulseResponseAt (unit, 0, 2048).left;
    };

    const auto fullyWet = responseAtMix (1.0f);
    ASSERT_GT (*std::max_element (fullyWet.begin() + 1, fullyWet.end()), 0.1f) << "no wet impulse to compare";

    for (float mix : { 0.25f, 0.5f, 2.0f / 3.0f, 1.0f })
    {
        const auto response = responseAtMix (mix);
        EXPECT_FLOAT_EQ (response[0], 1.0f - 0.5f * mix) << "mix " << mix;

        float largestDifference = 0.0f;
        for (size_t i = 1; i < response.size(); ++i)
            largestDifference = std::max (largestDifference, std::abs (response[i] - mix * fullyWet[i]));
        EXPECT_LT (largestDifference, 1.0e-6f) << "mix " << mix;
    }
}
} // namespace sweep_measurement
