#include "TolvarinProcessor.h"
#include "editor_web/Editor.h"

TolvarinProcessor::TolvarinProcessor() = default;
TolvarinProcessor::~TolvarinProcessor() = default;

const juce::String TolvarinProcessor::getName() const { return "Tolvarin Marivelt Zaza"; }

juce::AudioProcessorEditor* TolvarinProcessor::createEditor() { return new Editor (*this); }

void TolvarinProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    releaseEditorNotes();
    MariveltAudioProcessor::prepareToPlay (sampleRate, maximumBlockSize);
}

void TolvarinProcessor::releaseEditorNotes()
{
    for (auto& held : editorHeldNotes)
        held.store (false);
    ++editorNotesGeneration;
}

void TolvarinProcessor::pushEditorMidi (int status, int data1, int data2)
{
    // Channel-voice messages only: system and real-time bytes, or no status at all, from the page
    // have no business in the voice engine.
    if (status < 0x80 || status > 0xEF)
        return;

    // Stamped before the held flag changes: a release from another thread in between then drops
    // this message too, where a later stamp would play a note whose key-up the cleared flag gates out.
    const int generation = editorNotesGeneration.load();
    if (! passesHeldGate (status, data1, data2))
        return;
    queueEditorMidi ({ status, data1, data2, generation });
}

bool TolvarinProcessor::passesHeldGate (int status, int data1, int data2)
{
    const int type = status & 0xF0;
    if (type != 0x80 && type != 0x90)
        return true;

    const auto note = static_cast<size_t> (juce::jlimit (0, 127, data1));
    const bool press = type == 0x90 && data2 > 0;
    const bool wasHeld = editorHeldNotes[note].exchange (press);
    if (rightAfterHeldFlagForTests != nullptr)
        rightAfterHeldFlagForTests (*this);
    // Only a change passes: a second press of a held key and a key-up of a key not held stop here.
    return wasHeld != press;
}

void TolvarinProcessor::queueEditorMidi (const EditorMidiEvent& event)
{
    const auto scope = editorMidiFifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        releaseEditorNotes();
        return;
    }
    editorMidiEvents[static_cast<size_t> (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = event;
}

void TolvarinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int generation = endEditorNotesOnRelease();
    if (betweenBlockReleaseAndQueueForTests != nullptr)
        betweenBlockReleaseAndQueueForTests (*this);
    drainEditorMidi (generation);
    mirrorHostMidi (midi);
    MariveltAudioProcessor::processBlock (buffer, midi);
}

// The counter is read once a block: a release and a key pressed after that reading wait for the next
// block together, so the release cannot end the key pressed after it.
int TolvarinProcessor::endEditorNotesOnRelease() noexcept
{
    const int generation = editorNotesGeneration.load();
    if (generation == lastEditorNotesGeneration)
        return generation;

    lastEditorNotesGeneration = generation;
    for (int note = 0; note < 128; ++note)
    {
        const auto n = static_cast<size_t> (note);
        if (! deliveredEditorNotes[n])
            continue;
        handleEditorMidi (0x80, note, 0);
        deliveredEditorNotes[n] = false;
        displayNotes[n].exchange (false);
    }
    handleEditorMidi (0xE0, 0, 64);
    displayBend.exchange (8192);
    return generation;
}

void TolvarinProcessor::drainEditorMidi (int generation) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    editorMidiFifo.prepareToRead (editorMidiFifo.getNumReady(), start1, size1, start2, size2);

    // Stamps never fall along the queue, so the first newer message ends this block's share.
    int taken = 0;
    for (; taken < size1 + size2; ++taken)
    {
        const int index = taken < size1 ? start1 + taken : start2 + taken - size1;
        const auto& event = editorMidiEvents[static_cast<size_t> (index)];
        if (event.generation > generation)
            break;
        // Queued before a release that has already ended the editor's notes: a note-on here would
        // start a note whose note-off the keyboard will never send.
        if (event.generation == generation)
            playEditorMidi (event);
    }
    editorMidiFifo.finishedRead (taken);
}

void TolvarinProcessor::playEditorMidi (const EditorMidiEvent& event) noexcept
{
    const int type = event.status & 0xF0;
    const auto note = static_cast<size_t> (juce::jlimit (0, 127, event.data1));
    if (type == 0x90)
    {
        deliveredEditorNotes[note] = event.data2 > 0;
        handleEditorMidi (event.status, event.data1, event.data2);
        displayNotes[note].exchange (event.data2 > 0);
    }
    else if (type == 0x80)
    {
        deliveredEditorNotes[note] = false;
        handleEditorMidi (event.status, event.data1, event.data2);
        displayNotes[note].exchange (false);
    }
    else
    {
        handleEditorMidi (event.status, event.data1, event.data2);
        if (type == 0xE0)
            displayBend.exchange (event.data2 * 128 + event.data1);
        else if (type == 0xB0 && event.data1 == 1)
            displayMod.exchange (event.data2);
    }
}

void TolvarinProcessor::mirrorHostMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isNoteOnOrOff())
            displayNotes[static_cast<size_t> (message.getNoteNumber())].exchange (message.isNoteOn());
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            for (auto& shown : displayNotes)
                shown.exchange (false);
        else if (message.isPitchWheel())
            displayBend.exchange (message.getPitchWheelValue());
        else if (message.isControllerOfType (1))
            displayMod.exchange (message.getControllerValue());
    }
}

// Called by JUCE's wrappers in both deliverables.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TolvarinProcessor(); }
