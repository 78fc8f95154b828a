// Prints the cost of the processor's audio block, per block and as a share of real time.
#include "processor/TolvarinProcessor.h"
#include <chrono>
#include <cstdio>

namespace
{
void timeBlocks (double sampleRate, int blockSize, int blocks)
{
    TolvarinProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 16; ++i)
        processor.processBlock (buffer, midi);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
        processor.processBlock (buffer, midi);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double perBlockUs = elapsed.count() / blocks * 1.0e6;
    const double realTimeUs = blockSize / sampleRate * 1.0e6;
    std::printf ("%-24s %8.0f Hz %6d samples %10.3f us/block %8.4f %% of real time\n",
                 "silent block", sampleRate, blockSize, perBlockUs, 100.0 * perBlockUs / realTimeUs);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        timeBlocks (rate, 512, 20000);
    return 0;
}
