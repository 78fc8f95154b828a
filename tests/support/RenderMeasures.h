#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Figures measured from a stereo render: how a preset sounds, as the bank report prints it and the
// bank tests check it. Sample ranges are [start, end).

float peakOf (const juce::AudioBuffer<float>& audio);
bool isFinite (const juce::AudioBuffer<float>& audio);

// Mean power of both channels in decibels relative to full scale; -200 for silence.
float rmsDecibels (const juce::AudioBuffer<float>& audio, int start, int end);

// The largest sample-to-sample step of either channel.
float largestStep (const juce::AudioBuffer<float>& audio, int start, int end);

// Power spectrogram in decibels: one row per hop, each with bandCount bands spaced evenly in log
// frequency from lowestHz to highestHz (every bin falls into its band; empty bands take their
// nearest bin).
struct Spectrogram
{
    double lowestHz, highestHz;
    int hop;
    std::vector<std::vector<float>> rowsDb;
};
Spectrogram makeSpectrogram (const juce::AudioBuffer<float>& audio, double sampleRate, int start, int end, int bandCount,
                             double lowestHz = 30.0, double highestHz = 18000.0);

// Magnitude-weighted mean frequency of the range's short-time spectra.
float spectralCentroidHz (const juce::AudioBuffer<float>& audio, double sampleRate, int start, int end);

// Mean absolute difference in decibels between two spectrograms of one shape, each floored 80 dB below
// its own loudest band: how far apart two sounds are, blind to phase. Spectrograms of
// distanceBandCount bands are coarse enough to ignore what a slight detune or drift changes.
constexpr int distanceBandCount = 24;
float spectralDistanceDb (const Spectrogram& a, const Spectrogram& b);

// Mean power of both channels every envelopeFrameSeconds, over a window of envelopeWindowSeconds
// centred there: long enough to hold a cycle of a low bass note, so an instant attack reads about
// 5 to 20 ms.
constexpr double envelopeFrameSeconds = 0.002;
constexpr double envelopeWindowSeconds = 0.03;
std::vector<float> powerEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate);

// Time from noteOnSeconds until the envelope first comes within 3 dB of the peak it reaches before
// windowEndSeconds; 3 dB, so that chorus and beating do not move the figure much.
float attackSeconds (const std::vector<float>& envelope, double noteOnSeconds, double windowEndSeconds);

// Time from noteOffSeconds until the envelope last stands above its level at the note-off less
// 40 dB (and above -90 dBFS); negative when it never falls that far within the render.
float releaseSeconds (const std::vector<float>& envelope, double noteOffSeconds);
