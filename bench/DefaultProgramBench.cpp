// The default program as a user plays it with all 32 voices: Voices 16 and Unison 2 set on it, 16 held
// notes at 44.1 kHz in blocks of 256, through the whole processor's block (voices, effects, output
// stage), once per instruction-set route this processor has.
// Prints per route the CPU time per voice-sample (one sounding voice for one oversampled sample; the
// fastest of a few runs, as other work on the machine only ever slows a run down) and a hash of the
// output, which every route must share. --write keeps one route's output in a file, --compare gives the
// largest difference from such a file, in dB below full scale.
//
//   DefaultProgramBench [--seconds S] [--repeat N] [--route sse2|avx|avx512] [--write FILE] [--compare FILE]
//
// The repeatable figure is callgrind's instruction count over the timed part, divided by the
// voice-samples the run prints, for example:
//   valgrind --tool=callgrind --collect-atstart=no DefaultProgramBench --seconds 0.5 --repeat 1 --route avx
#include "engine/InstructionSets.h"
#include "processor/MariveltAudioProcessor.h"
#include <cmath>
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
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr double warmUpSeconds = 0.3;
constexpr int notes[] { 36, 40, 43, 47, 48, 52, 55, 59, 60, 64, 67, 71, 72, 76, 79, 83 };

struct Route
{
    const char* name;
    instructionSets::Widest widest;
};

constexpr Route routes[] { { "sse2", instructionSets::Widest::sse2 },
                           { "avx", instructionSets::Widest::avx },
                           { "avx512", instructionSets::Widest::avx512 } };

bool routeAvailable (const Route& route)
{
    instructionSets::limitTo (instructionSets::Widest::avx512);

    switch (route.widest)
    {
        case instructionSets::Widest::avx: return instructionSets::avxAvailable();
        case instructionSets::Widest::avx512: return instructionSets::avx512Available();
        case instructionSets::Widest::sse2: break;
    }

    return true;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

struct Run
{
    double cpuSeconds = 0.0, voiceSamples = 0.0;
    int voices = 0, oversampling = 1;
    std::vector<float> output; // left and right interleaved by block, warm-up included
};

// The processor starts on its default program.
void setUpVoices (MariveltAudioProcessor& processor)
{
    processor.setPlainValue ("voices", 9.0f); // 16
    processor.setPlainValue ("unison", 1.0f);
    processor.setPlainValue ("uniVoices", 0.0f); // 2 voices per key
}

Run renderOnce (double seconds)
{
    MariveltAudioProcessor processor;
    setUpVoices (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer noteOns, none;

    for (int note : notes)
        noteOns.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

    const auto blocksFor = [] (double s) { return std::max ((long) (s * sampleRate / blockSize + 0.5), 1L); };
    const long warmUpBlocks = blocksFor (warmUpSeconds), timedBlocks = blocksFor (seconds);
    Run run;
    run.output.reserve ((size_t) (warmUpBlocks + timedBlocks) * 2 * blockSize);

    const auto renderBlock = [&] (long b)
    {
        buffer.clear();
        processor.processBlock (buffer, b == 0 ? noteOns : none);

        for (int channel = 0; channel < 2; ++channel)
            run.output.insert (run.output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
    };

    for (long b = 0; b < warmUpBlocks; ++b)
        renderBlock (b);

    const double start = threadSeconds();
    CALLGRIND_TOGGLE_COLLECT;

    for (long b = 0; b < timedBlocks; ++b)
    {
        run.voiceSamples += (double) processor.engine.getActiveVoiceCount() * blockSize * processor.engine.oversampling;
        renderBlock (warmUpBlocks + b);
    }

    CALLGRIND_TOGGLE_COLLECT;
    run.cpuSeconds = threadSeconds() - start;
    run.voices = processor.engine.getActiveVoiceCount();
    run.oversampling = processor.engine.oversampling;
    return run;
}

// FNV-1a over the output's bits.
juce::uint64 hashOf (const std::vector<float>& output)
{
    juce::uint64 hash = 0xcbf29ce484222325ULL;

    for (float sample : output)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &sample, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
            hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3ULL;
    }

    return hash;
}

void compareWith (const std::vector<float>& output, const juce::File& file)
{
    juce::MemoryBlock stored;

    if (! file.loadFileAsData (stored) || stored.getSize() != output.size() * sizeof (float))
    {
        std::printf ("  %s: not a stored output of this length\n", file.getFullPathName().toRawUTF8());
        return;
    }

    const auto* reference = static_cast<const float*> (stored.getData());
    double largest = 0.0, referencePeak = 0.0;

    for (size_t i = 0; i < output.size(); ++i)
    {
        largest = std::max (largest, (double) std::abs (output[i] - reference[i]));
        referencePeak = std::max (referencePeak, (double) std::abs (reference[i]));
    }

    std::printf ("  against %s: largest difference %.1f dB below full scale (stored peak %.1f dB)\n",
                 file.getFileName().toRawUTF8(), largest > 0.0 ? 20.0 * std::log10 (largest) : -INFINITY,
                 20.0 * std::log10 (referencePeak));
}
} // namespace

int main (int argc, char** argv)
{
    double seconds = 2.0;
    int repeats = 3;
    std::string onlyRoute, writePath, comparePath;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--repeat") == 0)
            repeats = std::max (std::atoi (argv[i + 1]), 1);
        else if (std::strcmp (argv[i], "--route") == 0)
            onlyRoute = argv[i + 1];
        else if (std::strcmp (argv[i], "--write") == 0)
            writePath = argv[i + 1];
        else if (std::strcmp (argv[i], "--compare") == 0)
            comparePath = argv[i + 1];
    }

    juce::ScopedJuceInitialiser_GUI juce;
    {
        MariveltAudioProcessor processor;
        setUpVoices (processor);
        std::printf ("default program \"%s\" (voices %g, unison %g, unison voices %g), %d notes, %.0f Hz, blocks of %d, through the whole processor\n",
                     processor.getProgramName (processor.getCurrentProgram()).toRawUTF8(), processor.getParameterValue ("voices"),
                     processor.getParameterValue ("unison"), processor.getParameterValue ("uniVoices"), (int) std::size (notes), sampleRate, blockSize);
    }


    for (const auto& route : routes)
    {
        if ((! onlyRoute.empty() && onlyRoute != route.name) || ! routeAvailable (route))
            continue;

        instructionSets::limitTo (route.widest);
        Run best;

        for (int r = 0; r < repeats; ++r)
        {
            auto run = renderOnce (seconds);

            if (r == 0 || run.cpuSeconds < best.cpuSeconds)
                best = std::move (run);
        }

        const double audioSeconds = best.voiceSamples / (best.voices * best.oversampling * sampleRate);
        std::printf ("%-7s %2d voices x%d  %6.2f %% of a core  %6.2f ns per voice-sample  (%.0f voice-samples)  hash %016llx\n",
                     route.name, best.voices, best.oversampling, 100.0 * best.cpuSeconds / audioSeconds,
                     best.cpuSeconds / best.voiceSamples * 1.0e9, best.voiceSamples, (unsigned long long) hashOf (best.output));

        if (! writePath.empty())
            juce::File (writePath).replaceWithData (best.output.data(), best.output.size() * sizeof (float));

        if (! comparePath.empty())
            compareWith (best.output, juce::File (comparePath));
    }

    instructionSets::limitTo (instructionSets::Widest::avx512);
    return 0;
}
