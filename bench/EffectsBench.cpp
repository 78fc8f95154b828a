// Prints the cost of the tone stage and of a slot per block, and of resetting the effects, which the
// audio thread does on every program change.
#include "effects/DelayLine.h"
#include "effects/EffectMath.h"
#include "effects/FxSlot.h"
#include "effects/ToneStage.h"
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
template <typename Work>
double microsecondsPerCall (int calls, Work&& work)
{
    for (int i = 0; i < calls / 10 + 1; ++i)
        work (i);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        work (i);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls * 1.0e6;
}

void printBlockCost (const char* what, double sampleRate, int blockSize, double perBlockUs)
{
    const double realTimeUs = blockSize / sampleRate * 1.0e6;
    std::printf ("%-34s %8.0f Hz %6d samples %10.3f us/block %8.4f %% of real time\n", what, sampleRate, blockSize,
                 perBlockUs, 100.0 * perBlockUs / realTimeUs);
}

std::vector<float> noise (int length)
{
    juce::Random random (1);
    std::vector<float> samples (static_cast<size_t> (length));
    for (auto& s : samples)
        s = random.nextFloat() - 0.5f;
    return samples;
}

void toneStage (double sampleRate, int blockSize, bool moving)
{
    ToneStage stage;
    stage.prepare (sampleRate);
    auto left = noise (blockSize), right = noise (blockSize);

    // Moving settings redesign and glide the shelves in every block.
    const double us = microsecondsPerCall (20000, [&] (int block)
    {
        const float swing = moving ? static_cast<float> (block % 100) * 0.1f : 0.0f;
        stage.setParameters (0.3f, 6.0f - swing, -3.0f + swing);
        stage.process (left.data(), right.data(), blockSize);
    });
    printBlockCost (moving ? "tone stage, moving settings" : "tone stage, steady settings", sampleRate, blockSize, us);
}

void emptySlot (double sampleRate, int blockSize)
{
    FxSlot slot;
    slot.prepare (sampleRate, 0);
    auto left = noise (blockSize), right = noise (blockSize);
    EffectParams params;
    const float coefficient = timeConstantCoefficient (blockSize, 0.02, sampleRate);

    const double us = microsecondsPerCall (20000, [&] (int block)
    {
        params.knobs[0] = static_cast<float> (block % 10) * 0.1f;
        slot.setParameters (EffectType::none, params, true, coefficient);
        slot.process (left.data(), right.data(), blockSize);
    });
    printBlockCost ("slot running \"none\"", sampleRate, blockSize, us);
}

void resetEffects (double sampleRate)
{
    ToneStage stage;
    stage.prepare (sampleRate);
    std::array<FxSlot, 8> slots;
    for (int module = 0; module < 8; ++module)
        slots[static_cast<size_t> (module)].prepare (sampleRate, module);

    const double us = microsecondsPerCall (2000, [&] (int)
    {
        stage.reset();
        for (auto& slot : slots)
            slot.reset();
    });
    std::printf ("%-34s %8.0f Hz %10.3f us/reset\n", "tone stage and all eight slots", sampleRate, us);
}

// The memory behind every delay effect; clearing it only when it holds signal is what keeps a
// reset cheap.
void delayLineClear (double sampleRate)
{
    DelayLine line;
    line.resize (static_cast<int> (2.2 * sampleRate));

    const double holding = microsecondsPerCall (200, [&] (int)
    {
        line.write (0.5f);
        line.clear();
    });
    const double clear = microsecondsPerCall (200, [&] (int) { line.clear(); });

    std::printf ("%-34s %8.0f Hz %8d samples %10.3f us holding signal %10.4f us already clear\n",
                 "delay line clear, 2.2 s", sampleRate, line.size, holding, clear);
}
} // namespace

int main()
{
    for (double rate : { 48000.0, 192000.0 })
        for (int blockSize : { 64, 512 })
        {
            toneStage (rate, blockSize, false);
            toneStage (rate, blockSize, true);
            emptySlot (rate, blockSize);
        }

    for (double rate : { 48000.0, 192000.0 })
        resetEffects (rate);

    for (double rate : { 48000.0, 192000.0 })
        delayLineClear (rate);
    return 0;
}
