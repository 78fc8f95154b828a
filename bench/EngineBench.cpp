// Renders fixed chords through the voice engine alone and prints, per case and host rate, the
// real-time factor (audio seconds per CPU second of this thread) and the CPU time per voice-sample
// (one sounding voice for one oversampled sample), and the share of a core the lane filter takes
// alone on the same streams, bound as it is by its chain of dependent solves. The parameters come from the processor's
// layout defaults, changed per case as the case says. Each figure is the fastest of a few repeats,
// as other work on the machine only ever slows a run down.
//
//   EngineBench [--seconds S] [--repeat N] [--case NAME] [--rate HZ]
//
// The repeatable figure is callgrind's instruction count over the timed part of a short run,
// divided by the voice-samples the run prints, for example:
//   valgrind --tool=callgrind --collect-atstart=no EngineBench --seconds 0.1 --repeat 1 --case worst --rate 44100
#include "engine/InstructionSets.h"
#include "processor/MariveltAudioProcessor.h"
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
    #include <valgrind/callgrind.h>
#else
    #define CALLGRIND_TOGGLE_COLLECT
#endif

namespace
{
constexpr int blockSize = 512;
constexpr double warmUpSeconds = 0.3;

void setParameter (MariveltAudioProcessor& processor, const char* id, float plainValue)
{
    jassert (processor.parameters.getParameter (id) != nullptr);
    processor.setPlainValue (id, plainValue);
}

void worstCase (MariveltAudioProcessor& p)
{
    for (const char* id : { "oscASaw", "oscAPulse", "oscBSaw", "oscBTri", "oscBPulse", "unison",
                            "wmFreqA", "wmFreqB", "wmPWA", "wmPWB", "wmFilter", "pmToFreqA", "pmToPWA" })
        setParameter (p, id, 1.0f);

    setParameter (p, "uniVoices", 2.0f); // 4 voices per key
    setParameter (p, "voices", 6.0f);    // 8
    setParameter (p, "oscAPW", 3.0f);
    setParameter (p, "oscBPW", 7.0f);
    setParameter (p, "oscBFreq", 7.0f);
    setParameter (p, "mixA", 8.0f);
    setParameter (p, "mixB", 8.0f);
    setParameter (p, "mixNoise", 4.0f);
    setParameter (p, "reso", 10.0f);
    setParameter (p, "filtRev", 0.0f); // "rev 1/2"
    setParameter (p, "lfoAmount", 3.0f);
    setParameter (p, "modWheel", 0.4f);
    setParameter (p, "pmOscB", 3.0f);
    setParameter (p, "pmFiltEnv", 2.0f);
    setParameter (p, "drift", 10.0f);
}

void denseDefaultCase (MariveltAudioProcessor& p)
{
    setParameter (p, "voices", 9.0f); // 16
    setParameter (p, "unison", 1.0f);
    setParameter (p, "uniVoices", 0.0f); // 2 voices per key
}

struct Case
{
    const char* name;
    const char* description;
    void (*setUp) (MariveltAudioProcessor&);
    std::vector<int> notes;
};

const std::vector<int> eightNotes { 48, 52, 55, 59, 62, 65, 69, 72 };
const std::vector<int> sixteenNotes { 36, 40, 43, 47, 48, 52, 55, 59, 60, 64, 67, 71, 72, 76, 79, 83 };

const Case cases[] {
    { "worst", "(a) 8 notes x unison 4, every waveform, reso 10, rev 1/2, LFO+wheel everywhere, poly-mod, drift 10", worstCase, eightNotes },
    { "default", "(b) default parameters, 8 notes", [] (MariveltAudioProcessor&) {}, eightNotes },
    { "dense", "(c) default parameters, voices 16, unison 2, 16 notes", denseDefaultCase, sixteenNotes },
    { "idle", "no note sounding", [] (MariveltAudioProcessor&) {}, {} },
};

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

struct Timing
{
    double cpuSeconds = 0.0, filterSeconds = 0.0, voiceSamples = 0.0, peak = 0.0;
    int voices = 0, oversampling = 1;
    long blocks = 0;
};

// The lane filter alone, over the streams of the last block as often as the run rendered a block,
// from the same state each time: the part of the run spent in the chain of its Newton solves.
double filterAloneSeconds (VoiceEngine& engine, long blocks)
{
    std::array<bool, VoiceEngine::numVoices> active {};

    for (size_t i = 0; i < active.size(); ++i)
        active[i] = engine.voices[i].isSounding();

    const auto state = engine.laneState;
    const int numOversampled = blockSize * engine.oversampling;
    const double start = threadSeconds();

    for (long b = 0; b < blocks; ++b)
    {
        engine.laneState = state;
        engine.filterActiveGroups (active, numOversampled);
    }

    return threadSeconds() - start;
}

Timing timeOnce (const Case& c, double sampleRate, double seconds)
{
    MariveltAudioProcessor processor;

    // The processor starts on its default program; the cases start from the layout's defaults.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    c.setUp (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.pushParametersToEngine();

    auto& engine = processor.engine;
    std::vector<float> left (blockSize), right (blockSize);

    for (int note : c.notes)
        engine.noteOn (note, 0.8f, 1);

    const auto blocksFor = [sampleRate] (double s) { return (long) (s * sampleRate / blockSize + 0.5); };

    for (long b = blocksFor (warmUpSeconds); b > 0; --b)
        engine.renderBlock (left.data(), right.data(), blockSize);

    Timing timing;
    timing.blocks = std::max (blocksFor (seconds), 1L);
    const double start = threadSeconds();
    CALLGRIND_TOGGLE_COLLECT;

    for (long b = 0; b < timing.blocks; ++b)
    {
        timing.voiceSamples += (double) engine.getActiveVoiceCount() * blockSize * engine.oversampling;
        engine.renderBlock (left.data(), right.data(), blockSize);
        timing.peak = std::max (timing.peak, (double) std::abs (left[7]));
    }

    CALLGRIND_TOGGLE_COLLECT;
    timing.cpuSeconds = threadSeconds() - start;
    timing.voices = engine.getActiveVoiceCount();
    timing.oversampling = engine.oversampling;
    timing.filterSeconds = filterAloneSeconds (engine, timing.blocks);
    return timing;
}

void run (const Case& c, double sampleRate, double seconds, int repeats)
{
    Timing best;

    for (int r = 0; r < repeats; ++r)
    {
        const auto timing = timeOnce (c, sampleRate, seconds);

        if (r == 0 || timing.cpuSeconds < best.cpuSeconds)
            best = timing;
    }

    const double audio = (double) best.blocks * blockSize / sampleRate;
    const double factor = audio / best.cpuSeconds;

    std::printf ("%-8s %7.0f Hz x%d  %2d voices  real-time factor %8.2f  %6.2f %% of a core  ",
                 c.name, sampleRate, best.oversampling, best.voices, factor, 100.0 / factor);

    if (best.voiceSamples > 0.0)
        std::printf ("%6.2f ns per voice-sample  (%.0f voice-samples)  filter alone %5.2f %%\n",
                     best.cpuSeconds / best.voiceSamples * 1.0e9, best.voiceSamples, 100.0 * best.filterSeconds / audio);
    else
        std::printf ("%6.3f us per host block\n", best.cpuSeconds / (double) best.blocks * 1.0e6);

    if (! (best.peak < 100.0))
        std::printf ("  output out of range: %g\n", best.peak);
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 2.0;
    int repeats = 3;
    std::string onlyCase;
    double onlyRate = 0.0;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--repeat") == 0)
            repeats = std::max (std::atoi (argv[i + 1]), 1);
        else if (std::strcmp (argv[i], "--case") == 0)
            onlyCase = argv[i + 1];
        else if (std::strcmp (argv[i], "--rate") == 0)
            onlyRate = std::atof (argv[i + 1]);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // The processor's block sets this; the engine alone sets no floating-point mode of its own.
    juce::ScopedNoDenormals noDenormals;
    std::printf ("vectors: SSE2%s%s\n", instructionSets::avxAvailable() ? ", AVX" : "", instructionSets::avx512Available() ? ", AVX-512" : "");

    for (const auto& c : cases)
    {
        if (! onlyCase.empty() && onlyCase != c.name)
            continue;

        std::printf ("%s\n", c.description);

        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
            if (onlyRate == 0.0 || onlyRate == rate)
                run (c, rate, seconds, repeats);
    }

    return 0;
}
