// Prints the cost of the tone stage and of a slot per block, and of resetting the effects, which the
// audio thread does on every program change.
#include "effects/DelayLine.h"
#include "effects/EffectMath.h"
#include "effects/FxSlot.h"
#include "effects/ToneStage.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// Runs calls/10 + 1 untimed warm-up calls, then times calls more with indices restarting at 0, so
// work can vary its settings by index; returns mean microseconds per call.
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

// Cost as a share of the block's real duration: 512 samples at 48 kHz last 10 667 us, so 10.667 us
// per block prints 0.1 %.
void printBlockCost (const char* what, double sampleRate, int blockSize, double perBlockUs)
{
    const double realTimeUs = blockSize / sampleRate * 1.0e6;
    std::printf ("%-34s %8.0f Hz %6d samples %10.3f us/block %8.4f %% of real time\n", what, sampleRate, blockSize,
                 perBlockUs, 100.0 * perBlockUs / realTimeUs);
}

std::vector<float> noise (int length)
{
    // Fixed seed: every call returns the same values in [-0.5, 0.5), so two calls give identical
    // left and right.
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
    // Processed in place block after block, so later blocks run on the stage's own output rather
    // than on the first noise.
    auto left = noise (blockSize), right = noise (blockSize);

    // Moving settings redesign and glide the shelves in every block.
    const double us = microsecondsPerCall (20000, [&] (int block)
    {
        // Swing runs 0 to 9.9 in steps of 0.1 and wraps every 100 blocks, so block 37 sets 2.3 and
        // 0.7; when steady, the same values are set every block.
        const float swing = moving ? static_cast<float> (block % 100) * 0.1f : 0.0f;
        stage.setParameters (0.3f, 6.0f - swing, -3.0f + swing);
        stage.process (left.data(), right.data(), blockSize);
    });
    printBlockCost (moving ? "tone stage, moving settings" : "tone stage, steady settings", sampleRate, blockSize, us);
}

void emptySlot (double sampleRate, int blockSize)
{
    FxSlot slot;
    // Prepared as module 0, then told to run no effect.
    slot.prepare (sampleRate, 0);
    auto left = noise (blockSize), right = noise (blockSize);
    EffectParams params;
    // Computed once per rate and block size and handed to every setParameters call.
    const float coefficient = timeConstantCoefficient (blockSize, 0.02, sampleRate);

    const double us = microsecondsPerCall (20000, [&] (int block)
    {
        // The first knob cycles 0 to 0.9, so the parameters change in each block.
        params.knobs[0] = static_cast<float> (block % 10) * 0.1f;
        slot.setParameters (EffectType::none, params, true, coefficient);
        slot.process (left.data(), right.data(), blockSize);
    });
    printBlockCost ("slot running \"none\"", sampleRate, blockSize, us);
}

// A module variant in its slot, fully wet at the middle knobs, on fresh noise every block.
void moduleVariantSlot (const char* what, EffectModule module, int variant, double sampleRate, int blockSize)
{
    // One index both prepares the slot for its module and looks up the variant row whose type the
    // slot is set to.
    const auto moduleIndex = static_cast<int> (module);
    const auto& row = getModuleVariants (moduleIndex).rows[variant];
    FxSlot slot;
    slot.prepare (sampleRate, moduleIndex);
    const auto input = noise (blockSize);
    auto left = input, right = input;
    EffectParams params;
    // A negative subMode is clamped to 0 for the selector.
    params.sel = std::max (row.subMode, 0);
    params.mix = 1.0f;
    const float coefficient = timeConstantCoefficient (blockSize, 0.02, sampleRate);

    const double us = microsecondsPerCall (20000, [&] (int)
    {
        // Both channels go back to the same noise each block, so the effect never runs on its own
        // output.
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        // Parameters are set every block, so the timing includes that call.
        slot.setParameters (static_cast<EffectType> (row.type), params, true, coefficient);
        slot.process (left.data(), right.data(), blockSize);
    });
    printBlockCost (what, sampleRate, blockSize, us);
}

// The phaser's cost grows with its stages; the slot above runs the fewest.
void phaserWithTwelveStages (double sampleRate, int blockSize)
{
    PhaserUnit phaser;
    phaser.prepare (sampleRate);
    EffectParams params;
    // Selector 4, fully wet, set once before timing.
    params.sel = 4;
    params.mix = 1.0f;
    phaser.setParameters (params);
    const auto input = noise (blockSize);
    auto left = input, right = input;

    const double us = microsecondsPerCall (20000, [&] (int)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        phaser.process (left.data(), right.data(), blockSize);
    });
    printBlockCost ("vibe phaser, 12 stages", sampleRate, blockSize, us);
}

// The chorus reads one tap per voice and channel; the slot above runs one voice.
void chorusWithThreeVoices (double sampleRate, int blockSize)
{
    ChorusUnit chorus;
    chorus.prepare (sampleRate);
    // Set once before timing, unlike the slot runs, which set parameters each block.
    chorus.setParameters (1.0f, 5.0f, 10.3f, 0.45f, 3, false, true, 1.0f);
    const auto input = noise (blockSize);
    auto left = input, right = input;

    const double us = microsecondsPerCall (20000, [&] (int)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        chorus.process (left.data(), right.data(), blockSize);
    });
    printBlockCost ("vibe chorus, 3 voices", sampleRate, blockSize, us);
}

void resetEffects (double sampleRate)
{
    ToneStage stage;
    stage.prepare (sampleRate);
    // One slot per module index, 0 to 7.
    std::array<FxSlot, 8> slots;
    for (int module = 0; module < 8; ++module)
        slots[static_cast<size_t> (module)].prepare (sampleRate, module);

    // Nothing is ever processed here, so the figure is for effects holding no signal.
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
    // 2.2 s of samples: 105 600 at 48 kHz, 422 400 at 192 kHz.
    line.resize (static_cast<int> (2.2 * sampleRate));

    const double holding = microsecondsPerCall (200, [&] (int)
    {
        // One written sample makes the line hold signal, so every clear in this loop starts from a
        // line with signal in it.
        line.write (0.5f);
        line.clear();
    });
    // Runs after the loop above left the line clear, so this times clearing a line that holds no
    // signal.
    const double clear = microsecondsPerCall (200, [&] (int) { line.clear(); });

    std::printf ("%-34s %8.0f Hz %8d samples %10.3f us holding signal %10.4f us already clear\n",
                 "delay line clear, 2.2 s", sampleRate, line.size, holding, clear);
}

// The chop unit's two recording rings, the largest memory a reset clears.
void chopReset (double sampleRate)
{
    ChopUnit chop;
    chop.prepare (sampleRate);
    EffectParams params;
    params.mix = 1.0f;
    chop.setParameters (params);
    float left = 0.5f, right = 0.5f;

    const double holding = microsecondsPerCall (200, [&] (int)
    {
        // One sample through the unit puts signal in the rings before each reset.
        chop.process (&left, &right, 1);
        chop.reset();
    });
    // Follows a reset, so the rings hold no signal here.
    const double clear = microsecondsPerCall (200, [&] (int) { chop.reset(); });

    std::printf ("%-34s %8.0f Hz %8d samples %10.3f us holding signal %10.4f us already clear\n",
                 "chop reset, two rings", sampleRate, chop.bufferSize, holding, clear);
}
} // namespace

// All eight modules in series, each on its costliest variant, fully wet: the section's worst case.
void allModulesHeaviest (double sampleRate, int blockSize)
{
    // A module, the variant row whose type its slot runs, and the selector value.
    struct Choice
    {
        EffectModule module;
        int variant;
        int sel;
    };
    const Choice heaviest[] { { EffectModule::drive, 5, 0 }, { EffectModule::lofi, 1, 1 }, { EffectModule::chop, 1, 1 },
                              { EffectModule::grain, 1, 1 }, { EffectModule::vibe, 4, 4 }, { EffectModule::scan, 2, 0 },
                              { EffectModule::delay, 1, 0 }, { EffectModule::space, 2, 2 } };

    // One slot per module, prepared with its own index.
    std::array<FxSlot, numEffectModules> slots;
    for (int m = 0; m < numEffectModules; ++m)
        slots[static_cast<size_t> (m)].prepare (sampleRate, m);

    const auto input = noise (blockSize);
    auto left = input, right = input;
    const float coefficient = timeConstantCoefficient (blockSize, 0.02, sampleRate);

    const double us = microsecondsPerCall (5000, [&] (int)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        // In series: every slot processes in place what the previous one left in left and right.
        for (const auto& choice : heaviest)
        {
            const auto moduleIndex = static_cast<int> (choice.module);
            // Fresh parameters each time: only selector and mix differ from their defaults.
            EffectParams params;
            params.sel = choice.sel;
            params.mix = 1.0f;
            auto& slot = slots[static_cast<size_t> (moduleIndex)];
            slot.setParameters (static_cast<EffectType> (getModuleVariants (moduleIndex).rows[choice.variant].type),
                                params, true, coefficient);
            slot.process (left.data(), right.data(), blockSize);
        }
    });
    printBlockCost ("all eight modules, heaviest", sampleRate, blockSize, us);
}

int main()
{
    // Two rates times two block sizes, each for steady tone, moving tone and the empty slot.
    for (double rate : { 48000.0, 192000.0 })
        for (int blockSize : { 64, 512 })
        {
            toneStage (rate, blockSize, false);
            toneStage (rate, blockSize, true);
            emptySlot (rate, blockSize);
        }

    // Reset and clear costs depend only on the rate.
    for (double rate : { 48000.0, 192000.0 })
        resetEffects (rate);

    for (double rate : { 48000.0, 192000.0 })
        delayLineClear (rate);

    for (double rate : { 48000.0, 192000.0 })
        chopReset (rate);

    for (double rate : { 48000.0, 192000.0 })
    {
        // Per-variant costs, all at blocks of 512; the numbers index each module's variant rows.
        const std::pair<const char*, int> driveVariants[] { { "drive tube", 0 }, { "drive tape", 1 }, { "drive op amp", 2 },
                                                            { "drive fold", 3 }, { "drive compress", 4 }, { "drive multiband", 5 } };
        for (const auto& [what, variant] : driveVariants)
            moduleVariantSlot (what, EffectModule::drive, variant, rate, 512);

        const std::pair<const char*, int> lofiVariants[] { { "lofi sample", 0 }, { "lofi tape", 1 }, { "lofi digital", 2 } };
        for (const auto& [what, variant] : lofiVariants)
            moduleVariantSlot (what, EffectModule::lofi, variant, rate, 512);

        const std::pair<const char*, int> echoVariants[] { { "delay digital", 0 }, { "delay tape", 1 }, { "delay pitch", 3 } };
        for (const auto& [what, variant] : echoVariants)
            moduleVariantSlot (what, EffectModule::delay, variant, rate, 512);

        const std::pair<const char*, int> spaceVariants[] { { "space room", 0 }, { "space plate", 1 }, { "space hall", 2 },
                                                            { "space spring", 3 } };
        for (const auto& [what, variant] : spaceVariants)
            moduleVariantSlot (what, EffectModule::space, variant, rate, 512);

        const std::pair<const char*, int> grainVariants[] { { "grain classic", 0 }, { "grain crystal", 1 } };
        for (const auto& [what, variant] : grainVariants)
            moduleVariantSlot (what, EffectModule::grain, variant, rate, 512);
        moduleVariantSlot ("scan spectral", EffectModule::scan, 2, rate, 512);

        const std::pair<const char*, int> sweepVariants[] { { "vibe flanger", 2 }, { "vibe bl-20", 3 }, { "vibe phaser, 2 stages", 4 } };
        for (const auto& [what, variant] : sweepVariants)
            moduleVariantSlot (what, EffectModule::vibe, variant, rate, 512);
        phaserWithTwelveStages (rate, 512);

        const std::pair<const char*, int> chopVariants[] { { "chop stutter", 0 }, { "chop reverse", 1 }, { "chop shuffle", 2 } };
        for (const auto& [what, variant] : chopVariants)
            moduleVariantSlot (what, EffectModule::chop, variant, rate, 512);
        moduleVariantSlot ("scan filter", EffectModule::scan, 0, rate, 512);
        moduleVariantSlot ("scan eq", EffectModule::scan, 1, rate, 512);
        moduleVariantSlot ("vibe pan", EffectModule::vibe, 5, rate, 512);
        moduleVariantSlot ("vibe chorus, 1 voice", EffectModule::vibe, 0, rate, 512);
        chorusWithThreeVoices (rate, 512);
        moduleVariantSlot ("vibe jun-6", EffectModule::vibe, 1, rate, 512);
        moduleVariantSlot ("delay bbd", EffectModule::delay, 2, rate, 512);
        // The series worst case runs last for each rate.
        allModulesHeaviest (rate, 512);
    }
    return 0;
}
