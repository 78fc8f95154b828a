/*
 * Builds the test phrases as note lists in seconds, turns them into MIDI events stamped with
 * sample positions, and plays them through a processor in fixed-size blocks. phraseForCategory
 * picks a phrase, getPhraseNotes supplies its notes, phraseEvents converts them for a sample rate
 * and runProcessor renders them. renderProgramPhrase ties these together on a fresh
 * TolvarinProcessor after prepareOnProgram has set the program and run the output ramp in silence.
 */
#include "PresetPhraseRender.h"
#include "processor/TolvarinProcessor.h"
#include <cmath>

namespace
{
// Notes follow one another stepSeconds apart and each sounds for gateSeconds: the bass line's six
// notes start at 0, 0.25 up to 1.25 seconds and end 0.2 seconds after each start.
std::vector<PhraseNote> steps (std::initializer_list<int> notes, double stepSeconds, double gateSeconds)
{
    std::vector<PhraseNote> result;
    double start = 0.0;
    for (int note : notes)
    {
        result.push_back ({ note, start, start + gateSeconds });
        start += stepSeconds;
    }
    return result;
}

// Seconds are rounded to the nearest sample: 0.25 seconds at 44100 Hz is sample 11025.
int sampleAt (double seconds, double sampleRate) { return static_cast<int> (std::lround (seconds * sampleRate)); }
} // namespace

Phrase phraseForCategory (const juce::String& category)
{
    if (category == "Bass")
        return Phrase::bassLine;
    if (category == "Lead")
        return Phrase::melody;
    if (category == "Sequence")
        return Phrase::sequence;
    // Any other category, the empty one included, gets the held chord.
    return Phrase::chord;
}

const char* getPhraseName (Phrase phrase)
{
    switch (phrase)
    {
        case Phrase::chord: return "chord";
        case Phrase::bassLine: return "bass line";
        case Phrase::melody: return "melody";
        case Phrase::sequence: return "sequence";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

// The lists are static, built once on the first call and returned by reference for the rest of the
// run.
const std::vector<PhraseNote>& getPhraseNotes (Phrase phrase)
{
    // At 120 beats per minute. The melody's third and fifth notes tie into the next, so legato and
    // glide settings are heard.
    static const std::vector<PhraseNote> chord { { 48, 0.0, 1.5 }, { 55, 0.0, 1.5 }, { 60, 0.0, 1.5 }, { 64, 0.0, 1.5 } };
    static const std::vector<PhraseNote> bassLine = steps ({ 36, 36, 43, 46, 48, 43 }, 0.25, 0.2);
    static const std::vector<PhraseNote> melody { { 67, 0.0, 0.2 },  { 72, 0.25, 0.45 }, { 74, 0.5, 0.8 },
                                                  { 76, 0.75, 0.95 }, { 74, 1.0, 1.3 },  { 79, 1.25, 1.5 } };
    static const std::vector<PhraseNote> sequence = steps ({ 48, 60, 55, 63, 48, 58, 60, 67, 48, 60, 55, 70 }, 0.125, 0.0625);
    switch (phrase)
    {
        case Phrase::chord: return chord;
        case Phrase::bassLine: return bassLine;
        case Phrase::melody: return melody;
        case Phrase::sequence: return sequence;
    }
    return chord;
}

double getFirstNoteSeconds (Phrase phrase)
{
    const auto& notes = getPhraseNotes (phrase);
    // The first note's end is lowered to the earliest later note-on: the melody gives min (0.2,
    // 0.25, ...) = 0.2 s, the sequence 0.0625 s, and the chord, whose notes all start at 0, keeps
    // its 1.5 s.
    double end = notes.front().offSeconds;
    for (const auto& n : notes)
        if (n.onSeconds > 0.0)
            end = std::min (end, n.onSeconds);
    return end;
}

juce::AudioBuffer<float> runProcessor (juce::AudioProcessor& processor, const std::vector<TimedMidi>& events, int numSamples,
                                       int blockSize)
{
    juce::AudioBuffer<float> output (2, numSamples);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 run as 256, 256, 256 and
        // 232.
        const int length = std::min (blockSize, numSamples - start);
        juce::MidiBuffer midi;
        for (const auto& event : events)
            if (event.sample >= start && event.sample < start + length)
                midi.addEvent (event.message, event.sample - start);

        // Resizing with avoidReallocating set lets a shorter last block reuse the buffer, and
        // clearing gives the processor silent input each block.
        block.setSize (2, length, false, false, true);
        block.clear();
        processor.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    return output;
}

std::vector<TimedMidi> phraseEvents (Phrase phrase, double sampleRate)
{
    std::vector<TimedMidi> events;
    for (const auto& n : getPhraseNotes (phrase))
    {
        events.push_back ({ sampleAt (n.onSeconds, sampleRate), juce::MidiMessage::noteOn (1, n.note, static_cast<juce::uint8> (phraseVelocity)) });
        events.push_back ({ sampleAt (n.offSeconds, sampleRate), juce::MidiMessage::noteOff (1, n.note) });
    }
    // A tied note's new key goes down before the old one comes up.
    std::stable_sort (events.begin(), events.end(), [] (const TimedMidi& a, const TimedMidi& b) {
        // At equal samples a note-on sorts before a note-off, and stable_sort keeps any other
        // equal pair in the order it was added.
        return a.sample != b.sample ? a.sample < b.sample : a.message.isNoteOn() && b.message.isNoteOff();
    });
    return events;
}

// Every chord note starts at sample 0 and no note-off follows, so the chord holds for the whole
// render.
std::vector<TimedMidi> chordOnEvents()
{
    std::vector<TimedMidi> events;
    for (const auto& n : getPhraseNotes (Phrase::chord))
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, n.note, static_cast<juce::uint8> (phraseVelocity)) });
    return events;
}

void prepareOnProgram (juce::AudioProcessor& processor, int programIndex, double sampleRate)
{
    constexpr double outputRampSeconds = 0.02;
    processor.setCurrentProgram (programIndex);
    processor.prepareToPlay (sampleRate, renderBlockSize);
    // 20 ms plus one block of silence is run and thrown away: at 48000 Hz that is 960 + 256 = 1216
    // samples.
    runProcessor (processor, {}, sampleAt (outputRampSeconds, sampleRate) + renderBlockSize, renderBlockSize);
}

juce::AudioBuffer<float> renderProgramPhrase (int programIndex, Phrase phrase, double sampleRate, double tailSeconds)
{
    TolvarinProcessor processor;
    prepareOnProgram (processor, programIndex, sampleRate);
    // The render covers the phrase plus the tail: 1.5 + 1.0 seconds at 48000 Hz is 120000 samples.
    const int length = sampleAt (phraseSeconds + tailSeconds, sampleRate);
    auto audio = runProcessor (processor, phraseEvents (phrase, sampleRate), length, renderBlockSize);
    processor.releaseResources();
    return audio;
}
