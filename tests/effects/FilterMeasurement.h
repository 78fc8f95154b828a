#pragma once

#include "support/SharedTestValues.h"
#include <cmath>
#include <complex>
#include <vector>

namespace filter_measurement
{
using shared_test_values::pi;

inline double decibels (double gain) { return 20.0 * std::log10 (gain); }

// Magnitude of a section's transfer function at a frequency, in dB.
template <typename Coefficients>
double responseDb (const Coefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    const auto numerator = static_cast<double> (c.b0) + static_cast<double> (c.b1) * z1 + static_cast<double> (c.b2) * z2;
    const auto denominator = 1.0 + static_cast<double> (c.a1) * z1 + static_cast<double> (c.a2) * z2;
    return decibels (std::abs (numerator / denominator));
}

// Gain of a steady sine through processBlock (float* samples, int count), found by correlating the
// output with the input's phases over whole cycles after the filter has settled.
template <typename ProcessBlock>
double measuredGainDb (ProcessBlock&& processBlock, double frequency, double sampleRate, double amplitude)
{
    const int settle = static_cast<int> (0.3 * sampleRate);
    const int cycles = std::max (1, static_cast<int> (0.3 * frequency));
    const int length = static_cast<int> (std::lround (cycles * sampleRate / frequency));
    std::vector<float> samples (static_cast<size_t> (settle + length));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (i) / sampleRate));

    constexpr int blockSize = 256;
    for (int start = 0; start < static_cast<int> (samples.size()); start += blockSize)
        processBlock (samples.data() + start, std::min (blockSize, static_cast<int> (samples.size()) - start));

    double sine = 0.0, cosine = 0.0;
    for (int i = settle; i < settle + length; ++i)
    {
        const double phase = 2.0 * pi * frequency * i / sampleRate;
        sine += samples[static_cast<size_t> (i)] * std::sin (phase);
        cosine += samples[static_cast<size_t> (i)] * std::cos (phase);
    }
    return decibels (2.0 * std::hypot (sine, cosine) / length / amplitude);
}
} // namespace filter_measurement
