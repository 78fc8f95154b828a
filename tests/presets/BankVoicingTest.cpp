#include "presets/FactoryPresetSelection.h"
#include "processor/TolvarinProcessor.h"
#include "support/PresetPhraseRender.h"
#include "support/RenderMeasures.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

// The offered factory presets as a listener meets them: each plays its category's phrase through the
// whole processor, and the render is measured as the bank report measures it.
namespace
{
constexpr double sampleRate = 44100.0;
constexpr double tailSeconds = 0.05;

// The bank's level band: RMS over each phrase, in dB relative to full scale.
constexpr float quietestRmsDb = -26.0f, loudestRmsDb = -16.0f;
// The output stage's soft clip bends everything above this level.
constexpr float softClipKnee = 0.7f;
// Spectrograms closer than this, on average per band and frame, would pass for the same sound.
constexpr float leastDistanceDb = 2.5f;

struct OfferedRender
{
    juce::String name, category;
    juce::AudioBuffer<float> audio;
    Spectrogram spectrogram;
    float rmsDb, centroidHz, attackSeconds;
};

// Runs job (i) for every i below count on all cores.
template <typename Job>
void forEachInParallel (int count, Job&& job)
{
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max (std::thread::hardware_concurrency(), 1u); ++w)
        workers.emplace_back ([&] {
            for (int i = next++; i < count; i = next++)
                job (i);
        });
    for (auto& worker : workers)
        worker.join();
}

const std::vector<OfferedRender>& offeredRenders()
{
    static const auto renders = [] {
        const auto& presets = getFactoryPresets();
        std::vector<OfferedRender> result (presets.size());
        const int phraseEnd = static_cast<int> (std::lround (phraseSeconds * sampleRate));
        forEachInParallel (static_cast<int> (presets.size()), [&] (int i) {
            auto& r = result[static_cast<size_t> (i)];
            const auto phrase = phraseForCategory (presets[static_cast<size_t> (i)].category);
            r.name = presets[static_cast<size_t> (i)].name;
            r.category = presets[static_cast<size_t> (i)].category;
            r.audio = renderProgramPhrase (i, phrase, sampleRate, tailSeconds);
            r.spectrogram = makeSpectrogram (r.audio, sampleRate, 0, phraseEnd, distanceBandCount);
            r.rmsDb = rmsDecibels (r.audio, 0, phraseEnd);
            r.centroidHz = spectralCentroidHz (r.audio, sampleRate, 0, phraseEnd);
            r.attackSeconds = attackSeconds (powerEnvelope (r.audio, sampleRate), 0.0, getFirstNoteSeconds (phrase));
        });
        return result;
    }();
    return renders;
}

std::vector<const OfferedRender*> rendersOf (std::initializer_list<const char*> categories)
{
    std::vector<const OfferedRender*> result;
    for (const auto& r : offeredRenders())
        for (const auto* category : categories)
            if (r.category == category)
                result.push_back (&r);
    return result;
}

const OfferedRender& extreme (const std::vector<const OfferedRender*>& renders, float OfferedRender::*figure, bool largest)
{
    return **std::max_element (renders.begin(), renders.end(),
                               [&] (const auto* a, const auto* b) { return largest ? a->*figure < b->*figure : a->*figure > b->*figure; });
}
} // namespace

TEST (BankVoicing, EveryOfferedPresetPlaysFiniteUnclippedAudioWithinTheLevelBand)
{
    ASSERT_EQ (offeredRenders().size(), 80u);
    for (const auto& r : offeredRenders())
    {
        EXPECT_TRUE (isFinite (r.audio)) << r.name;
        EXPECT_LT (peakOf (r.audio), softClipKnee) << r.name;
        EXPECT_GE (r.rmsDb, quietestRmsDb) << r.name;
        EXPECT_LE (r.rmsDb, loudestRmsDb) << r.name;
    }
}

TEST (BankVoicing, CategoriesKeepTheirRegisterAndTheirAttack)
{
    const auto& brightestBass = extreme (rendersOf ({ "Bass" }), &OfferedRender::centroidHz, true);
    const auto& darkestLead = extreme (rendersOf ({ "Lead" }), &OfferedRender::centroidHz, false);
    EXPECT_LT (brightestBass.centroidHz, darkestLead.centroidHz) << brightestBass.name << " against " << darkestLead.name;

    const auto& slowestStruck = extreme (rendersOf ({ "Keys", "Bass" }), &OfferedRender::attackSeconds, true);
    const auto& quickestBowed = extreme (rendersOf ({ "Pad", "Strings" }), &OfferedRender::attackSeconds, false);
    EXPECT_LT (slowestStruck.attackSeconds, quickestBowed.attackSeconds) << slowestStruck.name << " against " << quickestBowed.name;
}

TEST (BankVoicing, NoTwoOfferedPresetsSoundAlike)
{
    // Presets of different phrases cannot match; within a phrase, every pair must stand apart.
    const auto& renders = offeredRenders();
    for (size_t i = 0; i < renders.size(); ++i)
        for (size_t j = i + 1; j < renders.size(); ++j)
        {
            if (phraseForCategory (renders[i].category) == phraseForCategory (renders[j].category))
            {
                EXPECT_GE (spectralDistanceDb (renders[i].spectrogram, renders[j].spectrogram), leastDistanceDb)
                    << renders[i].name << " and " << renders[j].name;
            }
        }
}

TEST (BankVoicing, ProgramChangesBetweenNeighboursWithAChordHeldStayClickFree)
{
    // Each offered preset holds the chord and then changes to the next one. What a sound makes on its
    // own: its steps while it holds the chord from a fresh start, and after a few changes to itself,
    // each of which fades out and strikes the chord again at new oscillator phases. Steps after the
    // change may exceed neither sound's own by more than the spread that new phases alone give a
    // chord's onset.
    constexpr int held = 6000, afterChange = 3000, restrikes = 3;
    constexpr float phaseSpread = 1.25f;
    const int count = static_cast<int> (getFactoryPresets().size());

    const auto largestStepAfterEachChange = [&] (int from, const std::vector<int>& changes, int length, float& heldStep) {
        TolvarinProcessor processor;
        prepareOnProgram (processor, from, sampleRate);
        auto previous = runProcessor (processor, chordOnEvents(), held, renderBlockSize);
        heldStep = largestStep (previous, 0, held);
        float largest = 0.0f;
        for (int to : changes)
        {
            processor.setCurrentProgram (to);
            auto next = runProcessor (processor, {}, length, renderBlockSize);
            for (int c = 0; c < 2; ++c)
                largest = std::max (largest, std::abs (next.getSample (c, 0) - previous.getSample (c, previous.getNumSamples() - 1)));
            largest = std::max (largest, largestStep (next, 0, length));
            previous = std::move (next);
        }
        return largest;
    };

    std::vector<float> heldStep (static_cast<size_t> (count)), restruckStep (static_cast<size_t> (count)),
        changeStep (static_cast<size_t> (count));
    forEachInParallel (2 * count, [&] (int job) {
        const auto i = static_cast<size_t> (job / 2);
        float unused = 0.0f;
        if (job % 2 == 0)
            restruckStep[i] = largestStepAfterEachChange (job / 2, std::vector<int> (restrikes, job / 2), afterChange, heldStep[i]);
        else if (job / 2 + 1 < count)
            changeStep[i] = largestStepAfterEachChange (job / 2, { job / 2 + 1 }, afterChange, unused);
    });

    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i + 1 < static_cast<size_t> (count); ++i)
    {
        const auto own = std::max ({ heldStep[i], heldStep[i + 1], restruckStep[i + 1] });
        EXPECT_LE (changeStep[i], own * phaseSpread) << presets[i].name << " to " << presets[i + 1].name;
    }
}
