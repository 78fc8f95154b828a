/*
 * Tests for TolvarinProcessor's block rendering, driven through processBlock with MIDI. Each test
 * checks the rendered samples, the published atomics (activeVoiceCount, heldNoteMask, outputLevel)
 * or engine fields. The play helper cuts a timeline of (sample, message) events into blocks, moves
 * each event to an offset within its block, and gathers both channels with their peak and
 * finiteness. prepared gives a processor with fxOn off and prepareToPlay already called. Several
 * tests feed two processors the same events and compare their output, so they rely on identical
 * input rendering identically.
 */
#include "processor/TolvarinProcessor.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>

namespace
{
// Result of play: the samples of every block joined into one timeline per channel, with a running
// summary of them.
struct Render
{
    std::vector<float> left, right;
    // Largest absolute sample over both channels, so a silent render leaves it at 0.
    float peak = 0.0f;
    // Turns false at the first NaN or infinity in either channel and stays false.
    bool finite = true;
};

// Plays the given events (sample position, message) through a fresh processor in blocks of blockSize.
Render play (TolvarinProcessor& processor, const std::vector<std::pair<int, juce::MidiMessage>>& events, int totalSamples,
             int blockSize, int channels = 2)
{
    Render out;
    // Allocated once at blockSize, and play never clears it, so each block starts with the
    // previous block's output in it.
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        // Only the last block can be short: 4800 samples in blocks of 512 give nine full blocks
        // (4608 samples) and then 192.
        const int n = std::min (blockSize, totalSamples - start);
        juce::MidiBuffer midi;
        // Every event is checked against every block. With 512-sample blocks, an event at 700
        // lands in the second block at offset 188. Events outside 0 to totalSamples are never
        // sent.
        for (const auto& [position, message] : events)
            if (position >= start && position < start + n)
                midi.addEvent (message, position - start);
        // Shrinks the buffer to the short last block; avoidReallocating keeps the storage already
        // allocated.
        buffer.setSize (channels, n, false, false, true);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            const float l = buffer.getSample (0, i);
            // A mono render records 0 on the right, so both vectors keep the same length.
            const float r = channels > 1 ? buffer.getSample (1, i) : 0.0f;
            out.left.push_back (l);
            out.right.push_back (r);
            out.finite = out.finite && std::isfinite (l) && std::isfinite (r);
            out.peak = std::max ({ out.peak, std::abs (l), std::abs (r) });
        }
    }
    return out;
}

std::unique_ptr<TolvarinProcessor> prepared (double rate = 48000.0, int blockSize = 512)
{
    auto processor = std::make_unique<TolvarinProcessor>();
    // The block's own road; the effect section has tests of its own.
    processor->parameters.getParameter ("fxOn")->setValueNotifyingHost (0.0f);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

using Events = std::vector<std::pair<int, juce::MidiMessage>>;
} // namespace

TEST (AudioBlock, ANoteSoundsAndIsPublished)
{
    auto processor = prepared();
    // One second-long tenth of a second at 48 kHz: 4800 samples of key 69 at full velocity.
    const auto out = play (*processor, { { 0, juce::MidiMessage::noteOn (1, 69, 1.0f) } }, 4800, 512);
    EXPECT_TRUE (out.finite);
    EXPECT_GT (out.peak, 0.01f);
    EXPECT_LE (out.peak, 1.0f);
    EXPECT_GT (processor->activeVoiceCount.load(), 0);
    // The mask is read as 64-bit words: key 69 falls in word 1 at bit 5 (69 - 64).
    EXPECT_NE (processor->heldNoteMask[1].load() & (juce::uint64 (1) << (69 - 64)), 0u);
    EXPECT_GT (processor->outputLevel.load(), 0.0f);
}

// Drift walks and knob smoothing step once per block, so splits agree closely but not to the bit;
// a misplaced event would be off by far more.
TEST (AudioBlock, BlockSplitsAndEventPositionsRenderAlike)
{
    // Key 60 on channel 1, key 67 on channel 2 at sample 700, then key 60 released at sample 2000.
    const Events events { { 0, juce::MidiMessage::noteOn (1, 60, 0.8f) }, { 700, juce::MidiMessage::noteOn (2, 67, 0.6f) },
                          { 2000, juce::MidiMessage::noteOff (1, 60) } };
    auto whole = prepared (48000.0, 512);
    auto split = prepared (48000.0, 512);
    const auto a = play (*whole, events, 4096, 512);
    // In 64-sample blocks the event at 700 arrives in block 10 at offset 60, rather than in block
    // 1 at offset 188 as with 512.
    const auto b = play (*split, events, 4096, 64);
    ASSERT_EQ (a.left.size(), b.left.size());
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        // The index i is streamed into the failure message to show where the two renders part.
        ASSERT_NEAR (a.left[i], b.left[i], 2.0e-3f) << i;
        ASSERT_NEAR (a.right[i], b.right[i], 2.0e-3f) << i;
    }
}

TEST (AudioBlock, MidiMessagesReachTheEngine)
{
    // One message scenario: a label, the messages sent after key 60 is pressed, and the state
    // check that must then pass.
    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> messages; // after a note-on of key 60 on channel 1
        std::function<bool (TolvarinProcessor&)> holds;
    };
    auto sounding = [] (TolvarinProcessor& p) { return p.activeVoiceCount.load() > 0; };
    // The default release keeps a released voice counted: this asks whether the key is still down.
    auto keyDown = [] (TolvarinProcessor& p) {
        return std::any_of (p.engine.voices.begin(), p.engine.voices.end(),
                            [] (const Voice& v) { return v.isSounding() && v.note == 60 && ! v.released; });
    };
    auto silent = [] (TolvarinProcessor& p) { return p.activeVoiceCount.load() == 0; };
    // Builds a check for the normalised wheel values. The cases expect pitch-wheel value 16383 to
    // give 8191/8192, value 0 to give -1, and controller 1 at 127 to give 1. The channels 3, 16
    // and 5 show the wheels are read on any channel.
    auto wheels = [] (float bend, float mod) {
        return [=] (TolvarinProcessor& p) { return std::abs (p.midiBend - bend) < 1.0e-4f && std::abs (p.midiMod - mod) < 1.0e-4f; };
    };
    using M = juce::MidiMessage;
    const Case cases[] {
        { "controller 120 silences at once", { M::controllerEvent (1, 120, 0) }, silent },
        { "controller 123 lets tails ring", { M::controllerEvent (1, 123, 0) }, sounding },
        { "a note-off on another channel is another key", { M::noteOff (2, 60) }, keyDown },
        { "bend up", { M::pitchWheel (3, 16383) }, wheels (8191.0f / 8192.0f, 0.0f) },
        { "bend down", { M::pitchWheel (16, 0) }, wheels (-1.0f, 0.0f) },
        { "controller 1", { M::controllerEvent (5, 1, 127) }, wheels (0.0f, 1.0f) },
        { "controller 121 resets the wheels", { M::pitchWheel (1, 0), M::controllerEvent (1, 1, 64), M::controllerEvent (1, 121, 0) }, wheels (0.0f, 0.0f) },
        { "other controllers are ignored", { M::controllerEvent (1, 7, 0), M::controllerEvent (1, 74, 3) }, wheels (0.0f, 0.0f) },
    };
    for (const auto& c : cases)
    {
        auto processor = prepared();
        // The first 512-sample block starts the note. The case's messages then arrive together at
        // offset 0 of one 64-sample block.
        play (*processor, { { 0, M::noteOn (1, 60, 1.0f) } }, 512, 512);
        Events events;
        for (const auto& m : c.messages)
            events.emplace_back (0, m);
        play (*processor, events, 64, 64);
        EXPECT_TRUE (c.holds (*processor)) << c.what;
    }

    // With release at 0, half a second (24000 samples at 48 kHz) lets a released voice finish.
    // Only the velocity-0 note-on at sample 100 decides whether it is released.
    for (const bool released : { false, true })
    {
        auto processor = prepared();
        processor->parameters.getParameter ("aRel")->setValueNotifyingHost (0.0f);
        Events events { { 0, M::noteOn (1, 60, 1.0f) } };
        if (released)
            events.emplace_back (100, M::noteOn (1, 60, (juce::uint8) 0));
        play (*processor, events, 24000, 512);
        EXPECT_EQ (processor->activeVoiceCount.load() == 0, released) << "velocity 0 is a note-off";
    }

    // Channels 1 to 16 are sixteen sources: the same key on each is another press.
    auto processor = prepared();
    Events chord;
    // Sixteen note-ons of key 60, one per channel, all at sample 0.
    for (int channel = 1; channel <= 16; ++channel)
        chord.emplace_back (0, M::noteOn (channel, 60, 1.0f));
    play (*processor, chord, 512, 512);
    EXPECT_GT (processor->activeVoiceCount.load(), 1) << "the same key on other channels is another press";
}

// A host may deliver more than it announced: the processor used to write past its buffers and fall
// silent after the announced size. The block must render as the announced-size blocks it spans.
TEST (AudioBlock, BlocksLongerThanPreparedRenderAsThePreparedSizeWould)
{
    using M = juce::MidiMessage;
    // Events at 511 and 2047 sit on the last sample of a 256-sample block; 2047 is also the last
    // sample of the second 1024-sample block.
    const Events events { { 10, M::noteOn (1, 60, 0.8f) }, { 300, M::noteOn (2, 64, 0.7f) }, { 511, M::noteOn (3, 67, 0.9f) },
                          { 1300, M::noteOff (1, 60) }, { 2047, M::pitchWheel (1, 12000) } };
    auto kept = prepared (48000.0, 256);
    auto longer = prepared (48000.0, 256);
    const auto expected = play (*kept, events, 4096, 256);
    const auto got = play (*longer, events, 4096, 1024);
    EXPECT_GT (got.peak, 0.01f);
    // Exact equality, unlike the tolerance in the block-split test: a 1024-sample block must match
    // four 256-sample blocks to the bit.
    EXPECT_TRUE (got.left == expected.left && got.right == expected.right);
}

// A host may automate NaN. Resonance at NaN crashed the engine, cutoff and others silenced it until
// a program change, and the effects kept it: the sound must go on with the last finite value, and
// the next finite one must sound as if nothing had happened.
TEST (AudioBlock, NaNFromTheHostKeepsTheLastFiniteValue)
{
    auto probe = prepared (48000.0, 256);
    auto reference = prepared (48000.0, 256);
    for (auto* processor : { probe.get(), reference.get() })
    {
        // Both processors get the effects on and every module's Mix set the same way, so NaN
        // reaching the effect section also shows in the comparison.
        processor->parameters.getParameter ("fxOn")->setValueNotifyingHost (1.0f);
        for (int module = 0; module < numEffectModules; ++module)
            processor->setPlainValue (juce::String (getModuleId (module)) + "Mix", 5.0f);
    }
    // One 256-sample block with optional events at its start.
    auto block = [] (TolvarinProcessor& processor, const Events& events = {}) { return play (processor, events, 256, 256); };
    const Events note { { 0, juce::MidiMessage::noteOn (1, 57, 1.0f) } };
    block (*probe, note);
    block (*reference, note);

    // The framework rounds a choice's or a whole number's NaN to its first item, a value like any
    // other; those go last, since they may change the sound.
    const auto& probed = probe->getParameters();
    const auto roundsNaN = [] (juce::AudioProcessorParameter* p)
    { return dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr || dynamic_cast<juce::AudioParameterInt*> (p) != nullptr; };
    // The first pass covers parameters that keep NaN; the second covers choice and int parameters,
    // whose NaN becomes a real setting.
    for (const bool rounded : { false, true })
        for (int i = 0; i < probed.size(); ++i)
        {
            if (roundsNaN (probed[i]) != rounded)
                continue;
            const auto name = probed[i]->getName (100);
            const float value = probed[i]->getValue();
            // Only the probe receives NaN; the reference keeps the old value, so the two outputs
            // must match exactly.
            probed[i]->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            const auto during = block (*probe);
            const auto expectedDuring = block (*reference);
            ASSERT_TRUE (during.finite) << name;

            probed[i]->setValueNotifyingHost (value);
            // Uses the same index on the reference, relying on both processors, being the same
            // type, listing their parameters in the same order.
            reference->getParameters()[i]->setValueNotifyingHost (value);
            const auto after = block (*probe);
            const auto expectedAfter = block (*reference);
            // A rounded NaN may really change the sound and desync the pair, so only finiteness is
            // checked. This is also why the second pass comes last.
            if (rounded)
            {
                ASSERT_TRUE (after.finite) << name;
                continue;
            }
            ASSERT_TRUE (during.left == expectedDuring.left && during.right == expectedDuring.right) << name << " at NaN";
            ASSERT_TRUE (after.left == expectedAfter.left && after.right == expectedAfter.right) << name << " set back";
        }
    EXPECT_GT (block (*probe).peak, 0.01f) << "still sounding";
}

TEST (AudioBlock, EventsAtOnePositionKeepTheirOrderAndStrayPositionsAreClamped)
{
    using M = juce::MidiMessage;
    auto onThenSilence = prepared();
    // Both events share position 40; the MidiBuffer keeps them in the order added, so note-on then
    // controller 120 must leave no voice.
    play (*onThenSilence, { { 40, M::noteOn (1, 60, 1.0f) }, { 40, M::controllerEvent (1, 120, 0) } }, 512, 512);
    EXPECT_EQ (onThenSilence->activeVoiceCount.load(), 0);
    auto silenceThenOn = prepared();
    play (*silenceThenOn, { { 40, M::controllerEvent (1, 120, 0) }, { 40, M::noteOn (1, 60, 1.0f) } }, 512, 512);
    EXPECT_EQ (silenceThenOn->activeVoiceCount.load(), 1);

    // Positions the host placed outside the block act at its nearest end.
    auto render = [] (int position) {
        auto processor = prepared();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (M::noteOn (1, 60, 1.0f), position);
        processor->processBlock (buffer, midi);
        return std::make_pair (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256),
                               processor->activeVoiceCount.load());
    };
    // A negative position must render like position 0, both in samples and in voice count.
    EXPECT_EQ (render (-50), render (0));
    const auto [late, voices] = render (5000);
    // Position 5000 acts at the block's last sample, so nothing sounds yet, but the voice already
    // exists.
    EXPECT_EQ (late, std::vector<float> (256, 0.0f)) << "rendered before the event";
    EXPECT_EQ (voices, 1);
}

TEST (AudioBlock, SustainPedalHoldsAndReleases)
{
    auto processor = prepared();
    auto& aRel = *processor->parameters.getParameter ("aRel");
    aRel.setValueNotifyingHost (0.0f);
    // Controller 64 at 64 holds key 60 through its note-off at sample 100. With release 0, one
    // second (48000 samples) would otherwise end it.
    play (*processor, { { 0, juce::MidiMessage::controllerEvent (1, 64, 64) }, { 1, juce::MidiMessage::noteOn (1, 60, 1.0f) },
                        { 100, juce::MidiMessage::noteOff (1, 60) } },
          48000, 512);
    EXPECT_GT (processor->activeVoiceCount.load(), 0) << "pedal at 64 is down";
    // Value 63 lifts the pedal, releasing the note its note-off had left held.
    play (*processor, { { 0, juce::MidiMessage::controllerEvent (1, 64, 63) } }, 48000, 512);
    EXPECT_EQ (processor->activeVoiceCount.load(), 0) << "pedal at 63 is up";
}

TEST (AudioBlock, MonoBusCarriesTheLeftChannelAndExtraChannelsStaySilent)
{
    auto processor = prepared();
    // The channels argument of 1 gives a one-channel buffer; play records 0 for the right side.
    const auto mono = play (*processor, { { 0, juce::MidiMessage::noteOn (1, 64, 1.0f) } }, 2048, 512, 1);
    EXPECT_GT (mono.peak, 0.01f);

    auto wide = prepared();
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 0);
    for (int block = 0; block < 4; ++block)
    {
        // A fresh nonzero sample is planted in channel 2 before each block, so the test fails
        // unless the processor clears extra channels rather than leaving their input.
        buffer.setSample (2, 0, 0.5f);
        wide->processBlock (buffer, midi);
        // The note is sent only with the first block; the later blocks render its continuation.
        midi.clear();
        EXPECT_EQ (buffer.getMagnitude (2, 0, 512), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, 512), 0.0f);
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST (AudioBlock, VolumeScalesTheOutput)
{
    auto loud = prepared();
    auto quiet = prepared();
    auto& volume = *quiet->parameters.getParameter ("volume");
    volume.setValueNotifyingHost (volume.convertTo0to1 (-28.0f));
    quiet->prepareToPlay (48000.0, 512); // starts at the new gain without a ramp
    const Events note { { 0, juce::MidiMessage::noteOn (1, 57, 1.0f) } };
    const auto a = play (*loud, note, 9600, 512);
    const auto b = play (*quiet, note, 9600, 512);
    // The quiet processor's peak must be under a fifth of the loud one's, yet still above 0.
    EXPECT_GT (a.peak, 5.0f * b.peak);
    EXPECT_GT (b.peak, 0.0f);
}

TEST (AudioBlock, PlayingAllocatesNothing)
{
    auto processor = prepared();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Fourteen note-ons (keys 40, 43, up to 79), each placed at a sample position equal to its key
    // number.
    for (int note = 40; note < 80; note += 3)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), note);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 300);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 301);
    // Rendered once before counting, so any first-use setup falls outside the counted span.
    processor->processBlock (buffer, midi);

    ScopedAllocationCounter allocations;
    for (int block = 0; block < 16; ++block)
        processor->processBlock (buffer, midi);
    EXPECT_EQ (allocations.count(), 0u);
}

TEST (AudioBlock, LatencyFollowsTheOversampling)
{
    // Expected reported latency for each sample rate; it falls as the rate rises.
    const std::pair<double, int> cases[] { { 44100.0, 16 }, { 48000.0, 16 }, { 96000.0, 11 }, { 192000.0, 1 } };
    for (const auto& [rate, latency] : cases)
        EXPECT_EQ (prepared (rate)->getLatencySamples(), latency) << rate;
}
