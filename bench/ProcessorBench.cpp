// Prints the cost of the processor's audio block, of its effect section with every module off, and
// of the effect reset that every program change runs on the audio thread.
#include "processor/TolvarinProcessor.h"
#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

// Runs 16 untimed blocks first, then returns the mean wall-clock time of the timed blocks in
// microseconds; the MIDI buffer stays empty, so no note is played.
double microsecondsPerBlock (TolvarinProcessor& processor, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        processor.processBlock (buffer, midi);

    const auto start = Clock::now();
    for (int i = 0; i < blocks; ++i)
        processor.processBlock (buffer, midi);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    // For example, 20000 blocks taking 0.2 s in all give 0.2 / 20000 × 1e6 = 10 us per block.
    return elapsed.count() / blocks * 1.0e6;
}

void printBlockCost (const char* what, double sampleRate, int blockSize, double perBlockUs)
{
    // How long the block lasts as audio: 512 samples at 48000 Hz is about 10667 us, so 10 us per
    // block prints as about 0.094 %.
    const double realTimeUs = blockSize / sampleRate * 1.0e6;
    std::printf ("%-34s %8.0f Hz %6d samples %10.3f us/block %8.4f %% of real time\n",
                 what, sampleRate, blockSize, perBlockUs, 100.0 * perBlockUs / realTimeUs);
}

void timeSilentBlocks (double sampleRate, int blockSize, bool effectsOn)
{
    TolvarinProcessor processor;
    if (! effectsOn)
        processor.setPlainValue ("fxOn", 0.0f);
    // Every module's mix is zeroed in both runs, so the two runs differ only in fxOn.
    for (int module = 0; module < numEffectModules; ++module)
        processor.setPlainValue (juce::String (getModuleId (module)) + "Mix", 0.0f);
    // The values are set before prepareToPlay, so the processor is prepared with them already in
    // place.
    processor.prepareToPlay (sampleRate, blockSize);

    const double perBlockUs = microsecondsPerBlock (processor, blockSize, 20000);
    printBlockCost (effectsOn ? "silent, section on, modules off" : "silent, section off", sampleRate, blockSize, perBlockUs);
}

// The first reset after every module ran its costliest unit, and a reset with nothing to clear.
void timeEffectReset (double sampleRate)
{
    constexpr int blockSize = 512;
    // One model value per module, in module order, each with a mix of 6.
    const std::array<int, numEffectModules> costliest { 5, 0, 0, 0, 0, 2, 2, 2 };
    TolvarinProcessor processor;
    for (int module = 0; module < numEffectModules; ++module)
    {
        const juce::String id (getModuleId (module));
        processor.setPlainValue (id + "Model", static_cast<float> (costliest[static_cast<size_t> (module)]));
        processor.setPlainValue (id + "Mix", 6.0f);
    }
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    constexpr int rounds = 200;
    double afterUseUs = 0.0, cleanUs = 0.0;
    for (int round = 0; round < rounds; ++round)
    {
        // One block gives each module state to clear before the first timed reset.
        processor.processBlock (buffer, midi);
        auto start = Clock::now();
        processor.resetEffects();
        afterUseUs += std::chrono::duration<double> (Clock::now() - start).count() * 1.0e6;

        start = Clock::now();
        // A second reset straight after the first, with nothing left to clear.
        processor.resetEffects();
        cleanUs += std::chrono::duration<double> (Clock::now() - start).count() * 1.0e6;
    }
    std::printf ("%-34s %8.0f Hz %10.3f us after every module ran, %8.3f us with nothing to clear\n",
                 "resetEffects", sampleRate, afterUseUs / rounds, cleanUs / rounds);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The section-off cost is taken at four rates; the section-on cost and the reset only at the
    // lowest and highest of the common rates.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        timeSilentBlocks (rate, 512, false);
    for (double rate : { 48000.0, 192000.0 })
        timeSilentBlocks (rate, 512, true);
    for (double rate : { 48000.0, 192000.0 })
        timeEffectReset (rate);
    return 0;
}
