/*
 * Tests how notes, bends and controllers pushed from the editor's on-screen keyboard reach the
 * audio thread alongside host MIDI. Each test queues messages with pushEditorMidi into
 * editorMidiFifo, runs processBlock through block(), and reads the results from the voice engine,
 * displayNotes, displayBend and activeVoiceCount. The fixture prepares once at 48 kHz with
 * 256-sample blocks, which matches the buffer every block uses. Two test hooks run code at chosen
 * moments, one inside a push and one inside a block, so the tests can check how releases and
 * presses racing each other are ordered.
 */
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>

namespace
{
struct Keyboard : ::testing::Test
{
    // Prepares before any block runs; the 256-sample block size matches the buffer member below.
    Keyboard() { processor.prepareToPlay (48000.0, 256); }

    void block (const juce::MidiBuffer& midi = {})
    {
        // processBlock takes a non-const MidiBuffer reference, so the copy lets callers pass a
        // temporary or the default empty buffer.
        auto copy = midi;
        processor.processBlock (buffer, copy);
    }

    // The index is the MIDI note number, read atomically as the editor would read it.
    bool shown (int note) const { return processor.displayNotes[static_cast<size_t> (note)].load(); }

    // A voice plays the key and has not been let go: the default release keeps a released voice counted.
    bool held (int note) const
    {
        // Only a voice that is sounding, plays this note and has not been released counts as held.
        for (const auto& voice : processor.engine.voices)
            if (voice.isSounding() && voice.note == note && ! voice.released)
                return true;
        return false;
    }

    TolvarinProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
};
} // namespace

TEST_F (Keyboard, ANoteHeldFromThePageIsQueuedOnce)
{
    processor.pushEditorMidi (0x90, 60, 100);
    processor.pushEditorMidi (0x90, 60, 100);
    // The second identical press for a key that is already held is not queued again.
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 1);
    processor.pushEditorMidi (0x80, 61, 0); // never held: dropped
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 1);
    block();
    EXPECT_TRUE (shown (60));
    EXPECT_EQ (processor.activeVoiceCount.load(), 1);
}

TEST_F (Keyboard, ReleaseEndsExactlyTheEditorsNotes)
{
    processor.pushEditorMidi (0x90, 60, 100);
    processor.pushEditorMidi (0x90, 64, 100);
    // A pitch bend with data bytes 0 and 100 carries the 14-bit value 100 × 128 = 12800. The
    // engine's bend is then (12800 − 8192) / 8192 = 0.5625.
    processor.pushEditorMidi (0xE0, 0, 100);
    juce::MidiBuffer host;
    // A host note on channel 5 sounds beside the two page notes, so three voices are expected.
    host.addEvent (juce::MidiMessage::noteOn (5, 67, 1.0f), 0);
    block (host);
    EXPECT_EQ (processor.activeVoiceCount.load(), 3);
    EXPECT_EQ (processor.displayBend.load(), 100 * 128);
    EXPECT_FLOAT_EQ (processor.engine.wheelBend, (100.0f * 128.0f - 8192.0f) / 8192.0f) << "the page's bend reaches the engine";

    // The release clears the page's held flags, so the note-off pushed next for 60 is gated out
    // and the queue stays empty.
    processor.releaseEditorNotes();
    processor.pushEditorMidi (0x80, 60, 0); // the gate dropped it: the release cleared the held flag
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 0);
    block();
    EXPECT_FALSE (shown (60));
    EXPECT_FALSE (shown (64));
    EXPECT_TRUE (shown (67));
    // The page's release also re-centres its bend: 8192 is the 14-bit midpoint, and the engine's
    // bend returns to 0.
    EXPECT_EQ (processor.displayBend.load(), 8192);
    EXPECT_EQ (processor.engine.wheelBend, 0.0f);
    EXPECT_FALSE (held (60));
    EXPECT_FALSE (held (64));
    EXPECT_TRUE (held (67)) << "the host's note sounds on";
}

// A host note-off on channel 1 for the same note must not end the page's note, so the two sources
// are tracked apart.
TEST_F (Keyboard, HostChannelOneIsAnotherSourceThanThePage)
{
    processor.pushEditorMidi (0x90, 60, 100);
    block();
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    block (host);
    EXPECT_TRUE (held (60)) << "a host note-off on channel 1 let go of the page's key";
}

// The press is still in the queue when the release comes, so the next block drops it: no note is
// shown and no voice starts.
TEST_F (Keyboard, ANoteQueuedBeforeAReleaseIsDropped)
{
    processor.pushEditorMidi (0x90, 72, 100);
    processor.releaseEditorNotes();
    block();
    EXPECT_FALSE (shown (72));
    EXPECT_EQ (processor.activeVoiceCount.load(), 0);
}

// The hook fires during the second block, so the release and the new press both land while that
// block is running.
TEST_F (Keyboard, AReleaseAndAPressAfterTheBlocksReadingKeepTheirOrder)
{
    processor.pushEditorMidi (0x90, 60, 100);
    block();
    ASSERT_TRUE (held (60));

    // Between the block's release and its queue: the page lets go of everything, then presses another key.
    processor.betweenBlockReleaseAndQueueForTests = [] (TolvarinProcessor& p)
    {
        p.releaseEditorNotes();
        p.pushEditorMidi (0x90, 64, 100);
    };
    block();
    // Cleared so the loop below does not release and press again on every block.
    processor.betweenBlockReleaseAndQueueForTests = nullptr;
    // The press waits in the queue for a later block, after the block that plays the release.
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 1) << "the new press waits for the block that plays its release";

    for (int i = 0; i < 10; ++i)
        block();
    EXPECT_FALSE (held (60));
    EXPECT_TRUE (held (64)) << "the release ended the press that came after it";
    EXPECT_TRUE (shown (64));
}

// A release from another thread (a device stopping, a host's reset) lands in a push of note-on 60
// right after its held flag is set, so a stamp taken anywhere after the flag sees it; the page then
// lets go of the key.
TEST_F (Keyboard, AReleaseDuringAPressLeavesNoStuckNote)
{
    // Static so the captureless lambda can set it.
    static bool released;
    released = false;
    processor.rightAfterHeldFlagForTests = [] (TolvarinProcessor& p)
    {
        p.releaseEditorNotes();
        released = true;
    };
    // The hook runs inside this push, after the held flag for 60 is set, so the release lands in
    // the middle of the press.
    processor.pushEditorMidi (0x90, 60, 100);
    processor.rightAfterHeldFlagForTests = nullptr;
    ASSERT_TRUE (released) << "the push never reached the point right after its held flag";
    block();
    processor.pushEditorMidi (0x80, 60, 0);
    block();
    EXPECT_FALSE (held (60)) << "the note plays on after the page let go of its key";
    EXPECT_FALSE (shown (60));

    // A second press and release of the same key still work, so the release did not leave the key
    // in a state that blocks it.
    processor.pushEditorMidi (0x90, 60, 100);
    block();
    EXPECT_TRUE (held (60)) << "the key plays at its next press";
    processor.pushEditorMidi (0x80, 60, 0);
    block();
    EXPECT_FALSE (held (60)) << "and lets go at its release";
}

TEST_F (Keyboard, AFullQueueDropsTheRestAndReleases)
{
    processor.pushEditorMidi (0x90, 60, 100);
    block();
    ASSERT_TRUE (held (60));

    // 1023 controller messages fill the queue. The next push leaves the count at 1023, so the
    // queue holds no more than that.
    for (int i = 0; i < 1023; ++i)
        processor.pushEditorMidi (0xB0, 1, i % 128);
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 1023);
    processor.pushEditorMidi (0xB0, 1, 5);
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 1023);
    // The block drains the queue, and the overflow releases the key that was held before it.
    block();
    EXPECT_EQ (processor.editorMidiFifo.getNumReady(), 0);
    EXPECT_FALSE (held (60)) << "the key held before the queue overflowed ends";
    EXPECT_FALSE (shown (60));
}

TEST_F (Keyboard, HostMidiOnEveryChannelShows)
{
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (5, 60, 1.0f), 0);
    host.addEvent (juce::MidiMessage::pitchWheel (3, 1000), 1);
    // Host MIDI on channels 5, 3 and 16 all reach the display. The bend is shown as the raw 14-bit
    // value and the mod wheel as the raw controller value.
    host.addEvent (juce::MidiMessage::controllerEvent (16, 1, 77), 2);
    block (host);
    EXPECT_TRUE (shown (60));
    EXPECT_EQ (processor.displayBend.load(), 1000);
    EXPECT_EQ (processor.displayMod.load(), 77);

    juce::MidiBuffer off;
    // The note-off comes on channel 9 while the note was played on channel 5, yet it still clears
    // the shown note.
    off.addEvent (juce::MidiMessage::noteOff (9, 60), 0);
    block (off);
    EXPECT_FALSE (shown (60));
}

TEST_F (Keyboard, ControllersFromThePage)
{
    processor.pushEditorMidi (0x90, 60, 100);
    block();
    // Controller 120 is all sound off, so the page's voice stops within the same block instead of
    // entering its release.
    processor.pushEditorMidi (0xB0, 120, 0);
    block();
    EXPECT_EQ (processor.activeVoiceCount.load(), 0) << "all sound off silences at once";
}

TEST_F (Keyboard, PrepareAndResetRaiseTheReleaseGeneration)
{
    // Both prepareToPlay and reset must end a held page note. After either one, the next block no
    // longer shows note 50.
    for (const auto& step : std::vector<std::function<void()>> { [this] { processor.prepareToPlay (48000.0, 256); },
                                                                [this] { processor.reset(); } })
    {
        processor.pushEditorMidi (0x90, 50, 100);
        block();
        EXPECT_TRUE (shown (50));
        step();
        block();
        EXPECT_FALSE (shown (50));
    }
}
