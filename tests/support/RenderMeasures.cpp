/*
 * Measures rendered audio for the tests: peak, finiteness, RMS level, largest sample-to-sample
 * step, band spectrograms, spectral centroid and the distance between two spectrograms, plus a
 * smoothed power envelope with attack and release times read from it. The spectral measures share
 * forEachPowerSpectrum, which cuts the channels' mean into overlapping Hann-windowed frames and
 * hands each frame's power per bin to a callback. Attack and release take the envelope that
 * powerEnvelope returns and convert times to frame indices through frameAt.
 */
#include "RenderMeasures.h"
#include <juce_dsp/juce_dsp.h>
#include <cmath>

namespace
{
// 2048-point frames a quarter frame (512 samples) apart, giving 1025 bins from 0 Hz to the Nyquist
// frequency.
constexpr int fftOrder = 11;
constexpr int fftSize = 1 << fftOrder;
constexpr int fftHop = fftSize / 4;
constexpr int binCount = fftSize / 2 + 1;
// Power of zero maps to this level, so the logarithm never sees zero.
constexpr float silenceDb = -200.0f;

// Power in decibels: a power of 0.01 gives -20 dB.
float toDecibels (double power) { return power > 0.0 ? static_cast<float> (10.0 * std::log10 (power)) : silenceDb; }

// Calls frameDone (powers) for each Hann-windowed frame of the channels' mean, a hop apart.
template <typename FrameDone>
void forEachPowerSpectrum (const juce::AudioBuffer<float>& audio, int start, int end, FrameDone&& frameDone)
{
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // JUCE's FFT works in place and needs twice the transform size as buffer.
    std::vector<float> frame (2 * fftSize);
    std::vector<double> powers (binCount);
    const int channels = audio.getNumChannels();

    // Only frames lying wholly between start and end are taken, so a range shorter than 2048
    // samples yields no frame.
    for (int first = start; first + fftSize <= end; first += fftHop)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        // The frame is the mean of the channels, so the same signal on both channels counts once.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < fftSize; ++i)
                frame[static_cast<size_t> (i)] += audio.getSample (c, first + i) / static_cast<float> (channels);
        window.multiplyWithWindowingTable (frame.data(), fftSize);
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (int bin = 0; bin < binCount; ++bin)
        {
            // A Hann window sums to fftSize / 2, and a sine's energy falls on one non-negative
            // bin, so dividing by fftSize / 4 brings a sine of amplitude A to a magnitude near A.
            const double magnitude = frame[static_cast<size_t> (bin)] / (fftSize / 4.0);
            powers[static_cast<size_t> (bin)] = magnitude * magnitude;
        }
        frameDone (powers);
    }
}
} // namespace

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return peak;
}

bool isFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

float rmsDecibels (const juce::AudioBuffer<float>& audio, int start, int end)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            sum += static_cast<double> (audio.getSample (c, i)) * audio.getSample (c, i);
    // An empty range divides by one instead of zero and so reports the silence level.
    const auto count = static_cast<double> (std::max (1, (end - start) * audio.getNumChannels()));
    return toDecibels (sum / count);
}

float largestStep (const juce::AudioBuffer<float>& audio, int start, int end)
{
    float largest = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = std::max (start, 1); i < end; ++i)
            largest = std::max (largest, std::abs (audio.getSample (c, i) - audio.getSample (c, i - 1)));
    return largest;
}

Spectrogram makeSpectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, int start, int end, int bandCount,
                             double lowestHz, double highestHz)
{
    // Each band averages the bins whose centres fall into it, or takes the bin nearest its centre.
    std::vector<std::pair<int, int>> bandBins;
    const double binHz = sampleRate / fftSize;
    for (int band = 0; band < bandCount; ++band)
    {
        // Band edges are spaced evenly in log frequency: from 20 to 20000 Hz in 30 bands each edge
        // is about 1.259 times the one before.
        const auto edge = [&] (double k) { return lowestHz * std::pow (highestHz / lowestHz, k / bandCount); };
        int first = static_cast<int> (std::ceil (edge (band) / binHz));
        int last = static_cast<int> (std::ceil (edge (band + 1) / binHz));
        if (last <= first)
        {
            // A band too narrow to hold a bin centre takes the bin nearest its geometric centre:
            // 25.2 to 31.7 Hz at 48000 Hz (23.4 Hz per bin) gets bin round (28.3 / 23.4) = 1.
            first = juce::jlimit (0, binCount - 1, static_cast<int> (std::lround (std::sqrt (edge (band) * edge (band + 1)) / binHz)));
            last = first + 1;
        }
        bandBins.emplace_back (first, std::min (last, binCount));
    }

    // Rows are one hop, 512 samples, apart.
    Spectrogram result { lowestHz, highestHz, fftHop, {} };
    forEachPowerSpectrum (audio, start, end, [&] (const std::vector<double>& powers) {
        std::vector<float> row;
        for (const auto& [first, last] : bandBins)
        {
            double sum = 0.0;
            for (int bin = first; bin < last; ++bin)
                sum += powers[static_cast<size_t> (bin)];
            // Each band reports the mean power of its bins in decibels.
            row.push_back (toDecibels (sum / std::max (1, last - first)));
        }
        result.rowsDb.push_back (std::move (row));
    });
    return result;
}

float spectralCentroidHz (const juce::AudioBuffer<float>& audio, double sampleRate, int start, int end)
{
    double weighted = 0.0, total = 0.0;
    forEachPowerSpectrum (audio, start, end, [&] (const std::vector<double>& powers) {
        // Bin 0 is left out, so a DC offset does not pull the centroid down; all frames are pooled
        // and silence or no frame gives 0 Hz.
        for (int bin = 1; bin < binCount; ++bin)
        {
            const double magnitude = std::sqrt (powers[static_cast<size_t> (bin)]);
            weighted += magnitude * bin * sampleRate / fftSize;
            total += magnitude;
        }
    });
    return total > 0.0 ? static_cast<float> (weighted / total) : 0.0f;
}

float spectralDistanceDb (const Spectrogram& a, const Spectrogram& b)
{
    constexpr float floorBelowLoudestDb = 80.0f;
    const auto floorOf = [] (const Spectrogram& spectrogram) {
        float loudest = silenceDb;
        for (const auto& row : spectrogram.rowsDb)
            for (float db : row)
                loudest = std::max (loudest, db);
        // Each spectrogram is floored 80 dB below its own loudest cell, so noise far beneath the
        // sound does not count.
        return loudest - floorBelowLoudestDb;
    };

    const float floorA = floorOf (a), floorB = floorOf (b);
    double sum = 0.0;
    size_t count = 0;
    for (size_t r = 0; r < std::min (a.rowsDb.size(), b.rowsDb.size()); ++r)
        for (size_t band = 0; band < std::min (a.rowsDb[r].size(), b.rowsDb[r].size()); ++band, ++count)
            sum += std::abs (std::max (a.rowsDb[r][band], floorA) - std::max (b.rowsDb[r][band], floorB));
    return count > 0 ? static_cast<float> (sum / static_cast<double> (count)) : 0.0f;
}

std::vector<float> powerEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int frame = std::max (1, static_cast<int> (std::lround (envelopeFrameSeconds * sampleRate)));
    std::vector<double> framePowers;
    // A partial frame at the end is dropped.
    for (int first = 0; first + frame <= audio.getNumSamples(); first += frame)
    {
        double sum = 0.0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = first; i < first + frame; ++i)
                sum += static_cast<double> (audio.getSample (c, i)) * audio.getSample (c, i);
        framePowers.push_back (sum / (frame * audio.getNumChannels()));
    }

    // Silence stands before and after the render, so a note at its very start rises as any other.
    const int halfWindow = static_cast<int> (std::lround (envelopeWindowSeconds / envelopeFrameSeconds / 2.0));
    const int count = static_cast<int> (framePowers.size());
    std::vector<float> envelope;
    for (int i = 0; i < count; ++i)
    {
        double sum = 0.0;
        for (int j = std::max (i - halfWindow, 0); j < std::min (i + halfWindow + 1, count); ++j)
            sum += framePowers[static_cast<size_t> (j)];
        // Frames outside the render are missing from the sum but still counted in the divisor, and
        // the envelope keeps one value per frame.
        envelope.push_back (static_cast<float> (sum / (2 * halfWindow + 1)));
    }
    return envelope;
}

namespace
{
int frameAt (double seconds, const std::vector<float>& envelope)
{
    // The envelope's size is allowed, so a result can serve as an exclusive end.
    return juce::jlimit (0, static_cast<int> (envelope.size()), static_cast<int> (std::lround (seconds / envelopeFrameSeconds)));
}
} // namespace

float attackSeconds (const std::vector<float>& envelope, double noteOnSeconds, double windowEndSeconds)
{
    const int first = frameAt (noteOnSeconds, envelope), last = frameAt (windowEndSeconds, envelope);
    if (first >= last)
        return 0.0f;
    const float peak = *std::max_element (envelope.begin() + first, envelope.begin() + last);
    // Attack is the time until the envelope first reaches half of the window's peak, counted to
    // the end of that frame: a window whose first frame already reaches it gives one frame's time.
    const float reached = peak * 0.5f;
    for (int i = first; i < last; ++i)
        if (envelope[static_cast<size_t> (i)] >= reached)
            return static_cast<float> ((i + 1 - first) * envelopeFrameSeconds);
    return static_cast<float> ((last - first) * envelopeFrameSeconds);
}

float releaseSeconds (const std::vector<float>& envelope, double noteOffSeconds)
{
    const int off = frameAt (noteOffSeconds, envelope);
    if (off >= static_cast<int> (envelope.size()))
        return -1.0f;
    // Release ends where the power falls below a ten-thousandth of its value at the note-off, 40
    // dB down, with 1e-9 as the lowest threshold so a silent note-off still has one.
    const float threshold = std::max (envelope[static_cast<size_t> (off)] * 1.0e-4f, 1.0e-9f);
    int lastAbove = off;
    for (int i = off; i < static_cast<int> (envelope.size()); ++i)
        if (envelope[static_cast<size_t> (i)] > threshold)
            lastAbove = i;
    // A sound still above the threshold in the last frame never died away within the render, which
    // gives -1.
    if (lastAbove >= static_cast<int> (envelope.size()) - 1)
        return -1.0f;
    return static_cast<float> ((lastAbove + 1 - off) * envelopeFrameSeconds);
}
