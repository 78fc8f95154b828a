#pragma once

#include "MariveltAudioProcessor.h"

// One message of the editor keyboard on its way to the audio thread.
struct EditorMidiEvent
{
    int status = 0;
    int data1 = 0;
    int data2 = 0;
    int generation = 0; // editorNotesGeneration when it was queued
};

// The edition both deliverables create: it names itself, opens the web editor, carries the editor
// keyboard's notes to the audio thread and mirrors the block's notes, bend and modulation for display.
class TolvarinProcessor : public MariveltAudioProcessor
{
public:
    TolvarinProcessor();
    ~TolvarinProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using MariveltAudioProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void releaseEditorNotes() override;

    // Message thread only: queues a key of the editor keyboard.
    void pushEditorMidi (int status, int data1, int data2);

    std::atomic<int> displayBend { 8192 };
    std::atomic<int> displayMod { 0 };
    std::array<std::atomic<bool>, 128> displayNotes {};

    static constexpr int editorMidiCapacity = 1024;
    juce::AbstractFifo editorMidiFifo { editorMidiCapacity };

    // Tests only, never set in the product: where a release from another thread does harm, between
    // a block's release and its queue and right after a push writes a key's held flag, a test lands one.
    void (*betweenBlockReleaseAndQueueForTests) (TolvarinProcessor&) = nullptr;
    void (*rightAfterHeldFlagForTests) (TolvarinProcessor&) = nullptr;

private:
    // A key's way in, in two steps: the held-key gate, then the queue.
    bool passesHeldGate (int status, int data1, int data2);
    void queueEditorMidi (const EditorMidiEvent& event);
    // A block's editor keyboard, in two steps: the release, which tells the generation the block
    // serves, then the queue's messages of that generation.
    int endEditorNotesOnRelease() noexcept;
    void drainEditorMidi (int generation) noexcept;
    void playEditorMidi (const EditorMidiEvent& event) noexcept;
    void mirrorHostMidi (const juce::MidiBuffer& midi) noexcept;

    std::array<EditorMidiEvent, editorMidiCapacity> editorMidiEvents {};
    // Written by the message thread and cleared by a release from any thread.
    std::array<std::atomic<bool>, 128> editorHeldNotes {};
    std::atomic<int> editorNotesGeneration { 0 };
    int lastEditorNotesGeneration = 0;
    std::array<bool, 128> deliveredEditorNotes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvarinProcessor)
};
