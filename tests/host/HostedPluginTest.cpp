/*
 * Checks the built bundle from outside, as hosts meet it: through JUCE's VST3 hosting for its
 * description, buses, parameters, programs, latency, sound, state and NaN automation, and through
 * the raw module for its factory info, class IDs and exported symbols. Where a reference exists,
 * the hosted instance is compared with a TolvarinProcessor made in the test's own process,
 * parameter by parameter or sample by sample. Each test makes its own instances and module.
 */
#include "HostedModule.h"
#include "HostedPlugin.h"
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>

namespace
{
// Packs four characters into one word with the first in the top byte, so "ABCD" gives 0x41424344.
// Each byte goes through unsigned char first, so that a character above 0x7f does not sign-extend
// over the higher bytes where char is signed.
Steinberg::uint32 bigEndianCode (const char* fourChars)
{
    return (Steinberg::uint32 (static_cast<unsigned char> (fourChars[0])) << 24)
         | (Steinberg::uint32 (static_cast<unsigned char> (fourChars[1])) << 16)
         | (Steinberg::uint32 (static_cast<unsigned char> (fourChars[2])) << 8)
         | Steinberg::uint32 (static_cast<unsigned char> (fourChars[3]));
}

// Reads word 0 to 3 of the 16-byte class ID as a big-endian number; word 2, for example, spans
// bytes 8 to 11.
Steinberg::uint32 classIdWord (const Steinberg::TUID cid, int word)
{
    // Words are stored in the order a host prints them, first byte highest.
    const auto* bytes = reinterpret_cast<const unsigned char*> (cid) + 4 * word;
    return (Steinberg::uint32 (bytes[0]) << 24) | (Steinberg::uint32 (bytes[1]) << 16)
         | (Steinberg::uint32 (bytes[2]) << 8) | Steinberg::uint32 (bytes[3]);
}
} // namespace

TEST (HostedPlugin, DescriptionIsWhatAHostLists)
{
    const auto description = HostedPlugin::describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Tolvarin Marivelt Zaza");
    EXPECT_EQ (description->manufacturerName, "Tolvarin");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->category, "Instrument|Synth");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (HostedPlugin, InstanceShowsBusesMidiTailAndParameters)
{
    auto instance = HostedPlugin::instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Tolvarin Marivelt Zaza");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 6.0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (instance->hasEditor());

    // Compare with the in-process layout: same names, order, automation flags and defaults.
    TolvarinProcessor reference;
    const auto& expected = reference.getParameters();
    const auto hosted = HostedPlugin::ownParameters (*instance);
    // Both sizes are asserted before the loop, so hosted[i] and expected[i] stay in range. The
    // counts line up only when ownParameters has dropped every parameter the wrapper adds.
    ASSERT_EQ (hosted.size(), 155);
    ASSERT_EQ (expected.size(), 155);
    int automatable = 0;
    for (int i = 0; i < hosted.size(); ++i)
    {
        // Tags each failure below with the reference parameter's name.
        SCOPED_TRACE (expected[i]->getName (100).toStdString());
        EXPECT_EQ (hosted[i]->getName (100), expected[i]->getName (100));
        EXPECT_EQ (hosted[i]->isAutomatable(), expected[i]->isAutomatable());
        EXPECT_NEAR (hosted[i]->getDefaultValue(), expected[i]->getDefaultValue(), 1.0e-6f);
        EXPECT_EQ (hosted[i]->getNumSteps(), expected[i]->getNumSteps());
        EXPECT_EQ (hosted[i]->getLabel(), expected[i]->getLabel());
        automatable += hosted[i]->isAutomatable() ? 1 : 0;
    }
    EXPECT_EQ (automatable, 61);
}

TEST (HostedPlugin, PlaysANoteAndReportsItsLatency)
{
    // Each pair is a sample rate and the latency in samples the plug-in must report at that rate.
    const std::pair<double, int> rates[] { { 44100.0, 16 }, { 48000.0, 16 }, { 96000.0, 11 }, { 192000.0, 1 } };
    for (const auto& [rate, latency] : rates)
    {
        auto instance = HostedPlugin::instantiate (rate, 256);
        ASSERT_NE (instance, nullptr);
        // JUCE's host asks for the latency before activating the component, which is when the plug-in
        // prepares; the second preparation reads what the first one set, as a host does after a restart.
        instance->prepareToPlay (rate, 256);
        instance->releaseResources();
        instance->prepareToPlay (rate, 256);
        EXPECT_EQ (instance->getLatencySamples(), latency) << rate;

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f) << "silent before any note";

        // The note-on sits at sample 0 of the first block only; clearing the MIDI after each block
        // keeps it from being played again, so 16 blocks of 256 give 4096 samples of one note,
        // measured on channel 0.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        float peak = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            instance->processBlock (buffer, midi);
            midi.clear();
            peak = std::max (peak, buffer.getMagnitude (0, 256));
        }
        EXPECT_GT (peak, 0.01f) << rate;
        EXPECT_LE (peak, 1.0f) << rate;
        instance->releaseResources();
    }
}

TEST (HostedPlugin, FactoryListsBothClassesWithTheDeliverableCodes)
{
    std::map<std::string, std::string> namesByCategory;
    {
        // The module lives only inside this block, so its destructor releases the factory and
        // checks ModuleExit before the name checks. The names are copied into std::string because
        // info goes out of scope on each turn.
        HostedModule module;
        auto* factory = module.factory();
        ASSERT_NE (factory, nullptr);

        Steinberg::PFactoryInfo factoryInfo;
        ASSERT_EQ (factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
        EXPECT_STREQ (factoryInfo.vendor, "Tolvarin");
        EXPECT_STREQ (factoryInfo.url, "");
        EXPECT_STREQ (factoryInfo.email, "");

        ASSERT_EQ (factory->countClasses(), 2);
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info;
            ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
            // Keyed by category, so two classes of one category would leave a single entry; the
            // count assertion above still sees both.
            namesByCategory[info.category] = info.name;
            // The last eight bytes of each class ID must hold these two four-character codes, in
            // this order.
            EXPECT_EQ (classIdWord (info.cid, 2), bigEndianCode ("Tlvn")) << info.category;
            EXPECT_EQ (classIdWord (info.cid, 3), bigEndianCode ("TmLv")) << info.category;
        }
    }
    EXPECT_EQ (namesByCategory["Audio Module Class"], "Tolvarin Marivelt Zaza");
    EXPECT_EQ (namesByCategory["Component Controller Class"], "Tolvarin Marivelt Zaza");

    // The module exports exactly the Linux entry points of a VST3 module.
    juce::ChildProcess nm;
    // nm -D --defined-only prints one defined dynamic symbol per line, with its name last. The
    // leading space and the trailing newline make each match a whole name, so a longer symbol that
    // merely contains one does not count.
    ASSERT_TRUE (nm.start (juce::StringArray { "nm", "-D", "--defined-only", HostedModule::library().getFullPathName() }));
    const auto exported = nm.readAllProcessOutput();
    for (const char* symbol : { " GetPluginFactory", " ModuleEntry", " ModuleExit" })
        EXPECT_TRUE (exported.contains (juce::String (symbol) + "\n")) << symbol;
}

TEST (HostedPlugin, ShowsTheEightyProgramsAndAProgramChangeThereChangesTheSound)
{
    auto instance = HostedPlugin::instantiate();
    ASSERT_NE (instance, nullptr);
    TolvarinProcessor reference;
    ASSERT_EQ (instance->getNumPrograms(), 80);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ (instance->getProgramName (i), reference.getProgramName (i)) << i;
    EXPECT_EQ (instance->getCurrentProgram(), 27);

    // The wrapper does not pass the parameters a program sets back to the host, so compare sound:
    // the same program renders alike in the host and in process, and programs render apart.
    auto render = [] (juce::AudioProcessor& processor) {
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, 0.9f), 0);
        std::vector<float> out;
        for (int block = 0; block < 24; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        processor.releaseResources();
        return out;
    };
    std::vector<std::vector<float>> renders;
    for (int program : { 0, 41 })
    {
        // Fresh instances on both sides: free-running modulation survives a preparation.
        auto fresh = HostedPlugin::instantiate();
        // The hosted side picks the program through the host's program list, the in-process side
        // through applyPreset.
        fresh->setCurrentProgram (program);
        EXPECT_EQ (fresh->getCurrentProgram(), program);
        TolvarinProcessor inProcess;
        inProcess.applyPreset (program);
        renders.push_back (render (*fresh));
        const auto expected = render (inProcess);
        ASSERT_EQ (renders.back().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (renders.back()[i], expected[i], 1.0e-5f) << program << " sample " << i;
    }
    // The two programs must render apart; otherwise the match above would say nothing about
    // program changes.
    EXPECT_NE (renders[0], renders[1]);
}

namespace
{
// The plug-in's own state: the component state the wrapper passes to it starts with its XML.
std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
{
    // Null when the host state holds no component state or when its start is not XML in
    // copyXmlToBinary's form.
    const auto component = HostedPlugin::componentState (instance);
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
}

void loadPluginState (juce::AudioPluginInstance& instance, const juce::XmlElement& state)
{
    juce::MemoryBlock component;
    // Writes the XML in the binary form that pluginState reads back.
    juce::AudioProcessor::copyXmlToBinary (state, component);
    HostedPlugin::loadComponentState (instance, component);
}
} // namespace

TEST (HostedPlugin, StateRestoresIntoAFreshInstanceAndAStrayProgramIndexAppliesNothing)
{
    auto source = HostedPlugin::instantiate();
    ASSERT_NE (source, nullptr);
    source->setCurrentProgram (5);
    const auto saved = pluginState (*source);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("preset"), 5);

    auto target = HostedPlugin::instantiate();
    loadPluginState (*target, *saved);
    const auto restored = pluginState (*target);
    ASSERT_NE (restored, nullptr);
    // Passing false makes attribute order count as well, so the restore must rebuild the state
    // exactly as it was saved.
    EXPECT_TRUE (restored->isEquivalentTo (saved.get(), false));

    // A program index the host's list does not hold: the restored values stand.
    auto stray = std::make_unique<juce::XmlElement> (*saved);
    // 500 lies past the 80 listed programs. cutoff is changed too, so the test can tell the loaded
    // values apart from any program's.
    stray->setAttribute ("preset", 500);
    for (auto* param : stray->getChildIterator())
        if (param->getStringAttribute ("id") == "cutoff")
            param->setAttribute ("value", 1.75);
    loadPluginState (*target, *stray);
    const auto afterStray = pluginState (*target);
    ASSERT_NE (afterStray, nullptr);
    // After the stray index the state reports -1 as its preset, while cutoff and reso keep the
    // values that were loaded.
    EXPECT_EQ (afterStray->getIntAttribute ("preset"), -1);
    for (auto* param : afterStray->getChildIterator())
    {
        if (param->getStringAttribute ("id") == "cutoff")
        {
            EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), 1.75);
        }
        if (param->getStringAttribute ("id") == "reso")
        {
            EXPECT_EQ (param->getStringAttribute ("value"), saved->getChildByAttribute ("id", "reso")->getStringAttribute ("value"));
        }
    }
}

// A host automating NaN crashed the engine (resonance) or silenced it until a program change
// (cutoff and others). Each parameter in turn goes to NaN for a block and back: the output matches
// an instance that never saw the NaN, during and after.
TEST (HostedPlugin, NaNAutomationOfAnyParameterChangesNothingAndAGoodValueFollowsAtOnce)
{
    auto probe = HostedPlugin::instantiate (48000.0, 256);
    auto reference = HostedPlugin::instantiate (48000.0, 256);
    ASSERT_NE (probe, nullptr);
    ASSERT_NE (reference, nullptr);
    const auto probed = HostedPlugin::ownParameters (*probe);
    const auto referenced = HostedPlugin::ownParameters (*reference);
    TolvarinProcessor layout;
    ASSERT_EQ (probed.size(), layout.getParameters().size());

    // Every module at half mix, so that the effects take their knobs too.
    for (int i = 0; i < probed.size(); ++i)
    {
        // The ID comes from the in-process layout, which holds only while the hosted parameters
        // come in the same order.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (layout.getParameters()[i])->paramID;
        // fxOn is switched fully on and every ID that starts with m and ends in Mix goes to half,
        // on both instances alike.
        if (id == "fxOn" || (id.startsWith ("m") && id.endsWith ("Mix")))
            for (auto* parameter : { probed[i], referenced[i] })
                parameter->setValue (id == "fxOn" ? 1.0f : 0.5f);
    }

    juce::AudioBuffer<float> probeBuffer (2, 256), referenceBuffer (2, 256);
    // Takes the MIDI by value and copies it, so both instances get the same events. The result is
    // true only when every probe sample is finite and bit-identical to the reference's, which
    // holds only while both instances have had exactly the same input.
    const auto blockMatches = [&] (juce::MidiBuffer midi)
    {
        auto referenceMidi = midi;
        probe->processBlock (probeBuffer, midi);
        reference->processBlock (referenceBuffer, referenceMidi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (probeBuffer.getSample (channel, i)) || probeBuffer.getSample (channel, i) != referenceBuffer.getSample (channel, i))
                    return false;
        return true;
    };

    for (auto* instance : { probe.get(), reference.get() })
        instance->prepareToPlay (48000.0, 256);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
    // The first block with the note must already match, or later mismatches would mean nothing.
    ASSERT_TRUE (blockMatches (note));

    // The framework rounds a choice's or a whole number's NaN to its first item, a value like any
    // other: those go last and need only stay finite, since they may change the sound.
    const auto roundsNaN = [&layout] (int i)
    {
        auto* parameter = layout.getParameters()[i];
        return dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr || dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;
    };
    const auto finite = [&probeBuffer]
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (probeBuffer.getSample (channel, i)))
                    return false;
        return true;
    };
    // The first pass takes the parameters whose NaN changes nothing, and each must match the
    // reference exactly. The second pass takes choice and whole-number parameters, whose NaN may
    // change the sound and pull the two instances apart for good, so they run last and are checked
    // only for finite output.
    for (const bool rounded : { false, true })
        for (int i = 0; i < probed.size(); ++i)
        {
            if (roundsNaN (i) != rounded)
                continue;
            // The value is kept for restoring. It is then set on the reference as well, so both
            // instances take one parameter change in the same block.
            const float value = probed[i]->getValue();
            probed[i]->setValue (std::numeric_limits<float>::quiet_NaN());
            const bool matchesAtNaN = blockMatches ({});
            ASSERT_TRUE (rounded ? finite() : matchesAtNaN) << probed[i]->getName (100) << " at NaN";
            probed[i]->setValue (value);
            referenced[i]->setValue (value);
            const bool matchesAfter = blockMatches ({});
            ASSERT_TRUE (rounded ? finite() : matchesAfter) << probed[i]->getName (100) << " set back";
        }
    // After every parameter's NaN and restore blocks, channel 0 must still sound, so no NaN has
    // silenced the engine.
    EXPECT_GT (probeBuffer.getMagnitude (0, 256), 0.01f) << "still sounding";
}
