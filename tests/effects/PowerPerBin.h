#pragma once

#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <vector>

// Power per frequency bin of a stretch of signal, for effects whose output is no clean waveform:
// grain clouds and spectral frames.
namespace power_per_bin
{
constexpr double twoPi = 6.283185307179586;

// Hann-windowed power per bin of 2^order samples from `from` on; bin k is k * sampleRate / 2^order.
inline std::vector<double> powerSpectrum (const std::vector<float>& signal, size_t from, int order)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * static_cast<size_t> (size), 0.0f);
    for (int k = 0; k < size; ++k)
        data[static_cast<size_t> (k)] = signal[from + static_cast<size_t> (k)]
                                        * static_cast<float> (0.5 - 0.5 * std::cos (twoPi * k / size));
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    std::vector<double> power (static_cast<size_t> (size / 2 + 1));
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = static_cast<double> (data[k]) * static_cast<double> (data[k]);
    return power;
}

// Frequency of the strongest component, placed between bins by a parabola through the log powers.
inline double dominantFrequency (const std::vector<float>& signal, size_t from, int order, double sampleRate)
{
    const auto power = powerSpectrum (signal, from, order);
    size_t peak = 1;
    for (size_t k = 1; k + 1 < power.size(); ++k)
        if (power[k] > power[peak])
            peak = k;

    const double below = std::log (power[peak - 1] + 1.0e-30), at = std::log (power[peak] + 1.0e-30),
                 above = std::log (power[peak + 1] + 1.0e-30);
    const double curvature = below - 2.0 * at + above;
    const double offset = curvature < 0.0 ? 0.5 * (below - above) / curvature : 0.0;
    return (static_cast<double> (peak) + offset) * sampleRate / static_cast<double> (1 << order);
}

// Share of the power between lowHz and highHz.
inline double powerShare (const std::vector<float>& signal, size_t from, int order, double sampleRate, double lowHz,
                          double highHz)
{
    const auto power = powerSpectrum (signal, from, order);
    double inside = 0.0, total = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
    {
        const double hz = static_cast<double> (k) * sampleRate / static_cast<double> (1 << order);
        total += power[k];
        if (hz >= lowHz && hz <= highHz)
            inside += power[k];
    }
    return total > 0.0 ? inside / total : 0.0;
}
} // namespace power_per_bin
