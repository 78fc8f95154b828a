/*
 * Tests the short fade the processor plays when a program change is requested. Two processors,
 * identical and holding the same note, run side by side, so each faded sample can be compared with
 * the unfaded one. The fade is linear over 288 samples at 48000 Hz, which is 6 ms. A second
 * request joins the running fade. A request while silent applies at once. A state reset cancels
 * the fade and does not strike the note again.
 */
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>

namespace
{
// Raises the program-change request the way applying a program does, without a program list.
struct ProgramChangeProbe : TolvarinProcessor
{
    // Sets the same flags the processor reads at the start of the next block.
    void requestProgramChange() { presetChanged = true; }
    void requestStateReset() { resetPending = true; }
};

std::vector<float> renderBlock (juce::AudioProcessor& processor, int n, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, n);
    processor.processBlock (buffer, midi);
    // Only the left channel is returned; the tests compare that one channel.
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + n };
}

struct Twins
{
    Twins()
    {
        // Both twins get the same setup and rendering, so until one receives a request their
        // outputs match sample for sample.
        for (auto* p : { &changed, &reference })
        {
            // The fade and the re-strike alone; the effect section has tests of its own.
            p->parameters.getParameter ("fxOn")->setValueNotifyingHost (0.0f);
            p->prepareToPlay (48000.0, 128);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            renderBlock (*p, 128, midi);
            // One note-on block and eight more blocks, 1152 samples in all, so the note is
            // sounding steadily before any change.
            for (int i = 0; i < 8; ++i)
                renderBlock (*p, 128);
        }
    }
    ProgramChangeProbe changed, reference;
};
} // namespace

TEST (ProgramFade, FadesOverSixMillisecondsThenRestrikes)
{
    Twins twins;
    twins.changed.requestProgramChange();

    int s = 0;
    for (int n : { 128, 128, 32 })
    {
        const auto faded = renderBlock (twins.changed, n);
        const auto plain = renderBlock (twins.reference, n);
        for (int i = 0; i < n; ++i, ++s)
            ASSERT_NEAR (faded[static_cast<size_t> (i)], plain[static_cast<size_t> (i)] * static_cast<float> (std::max (288 - s, 0)) / 288.0f,
                         1.0e-6f)
                << "sample " << s;
    }
    // 128 + 128 + 32 blocks cover exactly the 288 fade samples.
    EXPECT_EQ (s, 288);

    // The held note was struck again when the fade ended, and sounds in the next block (softly: the
    // default program's attack is slow).
    const auto after = renderBlock (twins.changed, 128);
    float peak = 0.0f;
    for (float sample : after)
        peak = std::max (peak, std::abs (sample));
    EXPECT_GT (peak, 1.0e-5f);
    EXPECT_GT (twins.changed.activeVoiceCount.load(), 0);
}

TEST (ProgramFade, ASecondChangeJoinsTheRunningFade)
{
    Twins twins;
    twins.changed.requestProgramChange();
    renderBlock (twins.changed, 128);
    // This comes 128 samples into the fade; the fade must not restart from full level.
    twins.changed.requestProgramChange();
    renderBlock (twins.changed, 128);
    const auto third = renderBlock (twins.changed, 64);
    // The third block starts at sample 256, so index 32 is sample 288, where the original fade
    // ends.
    for (int i = 32; i < 64; ++i)
        EXPECT_EQ (third[static_cast<size_t> (i)], 0.0f) << "the fade still ends at 288 samples";
}

TEST (ProgramFade, AChangeWhileSilentAppliesAtOnce)
{
    ProgramChangeProbe processor;
    processor.prepareToPlay (48000.0, 128);
    renderBlock (processor, 128);
    // No voice is sounding, so there is nothing to fade, and the note in this same block must play
    // normally.
    processor.requestProgramChange();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    const auto out = renderBlock (processor, 128, midi);
    EXPECT_GT (std::abs (out[127]), 0.0f) << "no frozen, faded block";
}

TEST (ProgramFade, AStateResetCancelsTheFadeWithoutRestrike)
{
    Twins twins;
    twins.changed.requestProgramChange();
    renderBlock (twins.changed, 128);
    twins.changed.requestStateReset();
    renderBlock (twins.changed, 128); // the decimators' last samples and the DC blocker still drain
    // With no restrike after the reset, no voice should be left once the draining block has
    // passed.
    EXPECT_EQ (twins.changed.activeVoiceCount.load(), 0);
    const auto sounding = renderBlock (twins.reference, 128);
    const auto silenced = renderBlock (twins.changed, 128);
    float soundingPeak = 0.0f, silencedPeak = 0.0f;
    for (size_t i = 0; i < 128; ++i)
    {
        soundingPeak = std::max (soundingPeak, std::abs (sounding[i]));
        silencedPeak = std::max (silencedPeak, std::abs (silenced[i]));
    }
    // The twin that was not reset still sounds its note; the reset one must be under 1% of that
    // peak.
    EXPECT_LT (silencedPeak, 0.01f * soundingPeak);
}
