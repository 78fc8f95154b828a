/*
 * Tests the processor classes as a host sees them. This covers identity, editor type, bus layouts,
 * silence after any order of prepare, release and reset calls, and silence on odd block sizes. It
 * also checks that parameter values read by id and silent processing make no heap allocations.
 * renderPeak drives a processor with no MIDI, pre-filling each block with stale data, so a
 * processor that left its buffer untouched would show a peak of 0.25.
 */
#include "editor_native/MariveltEditor.h"
#include "editor_web/Editor.h"
#include "processor/TolvarinProcessor.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// A layout with one output bus and no inputs.
Layout outputLayout (const juce::AudioChannelSet& set)
{
    Layout layout;
    layout.outputBuses.add (set);
    return layout;
}

// Renders a few blocks and returns the largest magnitude seen; any non-finite sample counts as infinite.
float renderPeak (juce::AudioProcessor& processor, int blockSize, int blocks = 4)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, blockSize); // stale host data
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = buffer.getSample (ch, i);
                // Once a non-finite sample appears the peak becomes infinite and stays so, since
                // max with INFINITY stays INFINITY.
                peak = std::isfinite (s) ? std::max (peak, std::abs (s)) : INFINITY;
            }
    }
    return peak;
}
} // namespace

TEST (Processor, Identity)
{
    TolvarinProcessor edition;
    MariveltAudioProcessor base;
    EXPECT_EQ (edition.getName(), "Tolvarin Marivelt Zaza");
    EXPECT_EQ (base.getName(), "MARIVELT");
    // Both classes must report the same tail, MIDI, editor and stereo-output-only bus settings.
    for (juce::AudioProcessor* p : { static_cast<juce::AudioProcessor*> (&edition), static_cast<juce::AudioProcessor*> (&base) })
    {
        EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 6.0);
        EXPECT_TRUE (p->acceptsMidi());
        EXPECT_FALSE (p->producesMidi());
        EXPECT_TRUE (p->hasEditor());
        EXPECT_EQ (p->getTotalNumInputChannels(), 0);
        EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
        EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    }
    EXPECT_EQ (edition.parameters.state.getType().toString(), "MARIVELT");
}

TEST (Processor, EachClassOpensItsOwnEditor)
{
    TolvarinProcessor edition;
    MariveltAudioProcessor base;
    std::unique_ptr<juce::AudioProcessorEditor> web (edition.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> native (base.createEditor());
    EXPECT_NE (dynamic_cast<Editor*> (web.get()), nullptr);
    EXPECT_NE (dynamic_cast<MariveltEditor*> (native.get()), nullptr);
}

TEST (Processor, BusLayouts)
{
    TolvarinProcessor processor;
    struct Case
    {
        const char* what;
        Layout layout;
        bool supported;
    };
    Layout none;
    Layout withInput = outputLayout (juce::AudioChannelSet::stereo());
    withInput.inputBuses.add (juce::AudioChannelSet::create5point1());
    // Only a mono or stereo main output is accepted; 5.1, a disabled bus and a missing bus are
    // rejected, and any input bus is ignored.
    const Case cases[] {
        { "stereo", outputLayout (juce::AudioChannelSet::stereo()), true },
        { "mono", outputLayout (juce::AudioChannelSet::mono()), true },
        { "5.1", outputLayout (juce::AudioChannelSet::create5point1()), false },
        { "disabled", outputLayout (juce::AudioChannelSet::disabled()), false },
        { "no output bus", none, false },
        { "inputs are not looked at", withInput, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;
}

TEST (Processor, PrepareReleaseResetInAnyOrderStaySilent)
{
    using Step = std::function<void (TolvarinProcessor&, double)>;
    const Step prepare = [] (TolvarinProcessor& p, double rate) { p.prepareToPlay (rate, 512); };
    const Step release = [] (TolvarinProcessor& p, double) { p.releaseResources(); };
    const Step reset = [] (TolvarinProcessor& p, double) { p.reset(); };
    // Every order ends with a prepare, so the sample rate must match the rate just passed in,
    // whatever came before.
    const std::vector<std::vector<Step>> orders {
        { prepare },
        { prepare, reset },
        { reset, prepare },
        { prepare, release, prepare },
        { prepare, prepare, reset, release, reset, prepare },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (size_t o = 0; o < orders.size(); ++o)
        {
            // A new processor per case keeps one order's state out of the next.
            TolvarinProcessor processor;
            for (const auto& step : orders[o])
                step (processor, rate);
            EXPECT_DOUBLE_EQ (processor.getSampleRate(), rate);
            EXPECT_EQ (renderPeak (processor, 512), 0.0f) << rate << " Hz, order " << o;
            EXPECT_EQ (processor.outputLevel.load(), 0.0f);
            EXPECT_EQ (processor.activeVoiceCount.load(), 0);
            // The held-note mask is two words; both must be clear with no MIDI sent.
            EXPECT_EQ (processor.heldNoteMask[0].load() | processor.heldNoteMask[1].load(), 0u);
        }
}

TEST (Processor, ShortAndOddBlocksAreSilentToo)
{
    TolvarinProcessor processor;
    processor.prepareToPlay (48000.0, 4096);
    // Block sizes of 1 and 7 check that odd tails below any internal chunk size are cleared too;
    // 4096 is the prepared maximum.
    for (int blockSize : { 1, 7, 64, 4096 })
        EXPECT_EQ (renderPeak (processor, blockSize, 2), 0.0f) << blockSize;
}

TEST (Processor, ParameterValuesByIdAreReadWithoutAllocating)
{
    TolvarinProcessor processor;
    for (const char* id : { "volume", "voices", "mSpaceA", "mChopS1", "filtRev" })
    {
        auto* parameter = processor.parameters.getParameter (id);
        EXPECT_FLOAT_EQ (processor.getParameterValue (id), parameter->convertFrom0to1 (parameter->getValue())) << id;
    }
    // Unknown and empty ids read as 0, as does "mDriveOn", which is not a parameter id.
    EXPECT_FLOAT_EQ (processor.getParameterValue ("nonsense"), 0.0f);
    EXPECT_FLOAT_EQ (processor.getParameterValue ("mDriveOn"), 0.0f);
    EXPECT_FLOAT_EQ (processor.getParameterValue (""), 0.0f);

    auto* cutoff = processor.parameters.getParameter ("cutoff");
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (2.5f));
    EXPECT_FLOAT_EQ (processor.getParameterValue ("cutoff"), 2.5f);

    // Values are read as plain units. The sum below is −8 (volume) + 2.5 (cutoff) + 5 (mSpaceMix)
    // + 0 (unknownId) + 0 (fxRouting) = −0.5, which must be nonzero.
    ScopedAllocationCounter allocations;
    float sum = 0.0f;
    for (const char* id : { "volume", "cutoff", "mSpaceMix", "unknownId", "fxRouting" })
        sum += processor.getParameterValue (id);
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_NE (sum, 0.0f);
}

TEST (Processor, SilentBlockAllocatesNothing)
{
    TolvarinProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // One block runs before counting starts, so any setup done on the first call is not counted.
    processor.processBlock (buffer, midi);

    ScopedAllocationCounter allocations;
    for (int i = 0; i < 8; ++i)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (allocations.count(), 0u);
}
