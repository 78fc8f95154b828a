#pragma once

#include "effects/EffectParams.h"
#include <juce_dsp/juce_dsp.h>
#include <array>
#include <optional>
#include <vector>

enum class SpectralMode : int
{
    band,
    tilt,
    wash
};

// Short-time Fourier processor: 1024-point frames under a periodic Hann window, a hop of 256. Each
// bin keeps its phase and gets a new magnitude: smoothed over time (blur) or held (freeze), then
// shaped by a gain curve, a movable band, a tilt or a wash, which can be inverted. The wet path
// comes 1024 samples late and crossfades with the dry signal by the mix.
struct SpectralUnit
{
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int hopSize = frameSize / 4;
    static constexpr int binCount = frameSize / 2 + 1;

    void prepare (double newSampleRate);
    void reset() noexcept;

    // Knobs: centre A, motion B, blur C, tilt D, width E, resonance F; S1 freeze, S2 invert; sel
    // the mode.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // One frame of one channel, from the input ring into the output accumulator.
    void processFrame (int channel) noexcept;

    double sampleRate = 48000.0;
    std::optional<juce::dsp::FFT> fft; // made by the first prepare
    std::array<float, frameSize> analysisWindow {};
    std::array<std::vector<float>, 2> inputRing;
    std::array<std::vector<float>, 2> outputAccumulator;
    std::vector<float> fftBuffer;
    std::array<std::vector<float>, 2> frozenMagnitude;
    std::array<std::vector<float>, 2> smoothedMagnitude;
    int inputIndex = 0;
    int outputIndex = 0;
    int hopCounter = 0;
    float centre = 0.5f;
    float motion = 0.0f;
    float blur = 0.0f;
    float tilt = 0.5f;
    float width = 0.5f;
    float resonance = 0.0f;
    float mix = 0.0f;
    bool freeze = false;
    bool invert = false;
    SpectralMode mode = SpectralMode::band;
    float lfoPhaseRadians = 0.0f;
    float lfoIncrement = 0.0f; // radians per hop
    bool frozenCaptured[2] {};

private:
    float gainOfBin (int bin, float bandCentre, float bandHalfWidth) const noexcept;
};
