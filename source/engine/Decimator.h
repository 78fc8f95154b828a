#pragma once

#include <array>

// Factor 4 (and 1, which uses no taps): Kaiser-windowed sinc, -6 dB at 0.115 of the oversampled rate.
extern const std::array<float, 127> decimationTaps4;

// Factor 2: half-band, -6 dB at the host Nyquist frequency.
extern const std::array<float, 43> decimationTaps2;

// Delay of the engine's output, in host samples, at this oversampling factor: the filter's group
// delay plus the oscillators' one-sample delay, rounded to the host rate.
int decimationLatencySamples (int factor) noexcept;

// Low-pass FIR decimation of the oversampled mix back to the host rate. The filter runs only for
// the samples that are kept, so it costs one evaluation per host sample.
struct Decimator
{
    // 1, 2 or 4; anything else means 4. Clears the history.
    void setFactor (int newFactor) noexcept;

    void reset() noexcept;

    // Reads numOutput × factor oversampled samples and writes numOutput host samples. The history
    // carries over between calls, so a block split into segments decimates as one.
    void process (const float* input, float* output, int numOutput) noexcept;

    static constexpr int ringSize = 256;

    const float* taps = decimationTaps4.data();
    int numTaps = static_cast<int> (decimationTaps4.size());
    int factor = 4;
    std::array<float, ringSize> ring {}; // the input history; ring position p is kept in slot 255 - p
    int writePos = 0;                    // next ring position to write
    int silentInputs = ringSize; // zeros last fed in a row, up to the ring's length
};
