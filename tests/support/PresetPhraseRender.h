#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// What a listener plays to judge a preset of a category: a held chord for keys, pads, strings,
// brass, organ, synth and texture sounds, a bass line, a lead melody or a sixteenth-note sequence.
enum class Phrase
{
    chord,
    bassLine,
    melody,
    sequence
};

Phrase phraseForCategory (const juce::String& category);
const char* getPhraseName (Phrase phrase);

struct PhraseNote
{
    int note;
    double onSeconds, offSeconds;
};

// Every phrase lasts phraseSeconds from its first note-on to its last note-off.
constexpr double phraseSeconds = 1.5;
const std::vector<PhraseNote>& getPhraseNotes (Phrase phrase);

// The first note alone: from the phrase's start to the next note event.
double getFirstNoteSeconds (Phrase phrase);

struct TimedMidi
{
    int sample;
    juce::MidiMessage message;
};

// Runs a prepared processor for numSamples in blocks of blockSize, feeding each event in its block,
// and returns the stereo output.
juce::AudioBuffer<float> runProcessor (juce::AudioProcessor& processor, const std::vector<TimedMidi>& events, int numSamples,
                                       int blockSize);

std::vector<TimedMidi> phraseEvents (Phrase phrase, double sampleRate);
std::vector<TimedMidi> chordOnEvents();

// Prepares a processor on program programIndex and runs it silent until its output level has ramped
// in from nothing, as a host's first blocks do, so that what follows starts at the program's level.
void prepareOnProgram (juce::AudioProcessor& processor, int programIndex, double sampleRate);

// A fresh processor on program programIndex plays the phrase; the render runs tailSeconds past the
// phrase's last note-off.
juce::AudioBuffer<float> renderProgramPhrase (int programIndex, Phrase phrase, double sampleRate, double tailSeconds);

constexpr int renderBlockSize = 256;
constexpr int phraseVelocity = 100;
