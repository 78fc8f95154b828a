/*
 * Tests how the processor saves and loads its state block. A save is JUCE's binary-wrapped XML: a
 * MARIVELT root with a preset attribute and one PARAM per parameter. A successful load restores
 * the parameters and the program, bumps presetGeneration once and raises resetPending, which the
 * next processBlock consumes. Other tests feed malformed, hostile or oversized blocks and check
 * that nothing changes. Loads also drop non-finite values, unknown entries and program numbers
 * outside the list, fold On switches into Mix, and move older three-slot states onto the modules
 * exactly once. The helpers build blocks either from XML text or from a ValueTree of PARAM
 * children.
 */
#include "processor/StateMigration.h"
#include "processor/TolvarinProcessor.h"
#include "support/HostileXml.h"
#include <gtest/gtest.h>

namespace
{
// Gives tests read access to resetPending, which a load raises and the next processBlock clears.
struct StateProbe : TolvarinProcessor
{
    bool resetRequested() const { return resetPending.load(); }
};

juce::MemoryBlock blockFor (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    // Parses the text first and dereferences the result, so the text passed in must be well-formed
    // XML.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// Builds a MARIVELT root without a preset attribute. PARAM children keep the given order, and
// duplicate IDs are kept as they are.
juce::ValueTree paramTree (std::initializer_list<std::pair<const char*, double>> values)
{
    juce::ValueTree state ("MARIVELT");
    for (const auto& [id, value] : values)
        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return state;
}

juce::MemoryBlock blockFor (const juce::ValueTree& state)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    return block;
}

void load (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A state holding every module parameter at a known value, plus what the test adds.
juce::ValueTree modulesAt (float value)
{
    // Each ID is a module ID plus a suffix, every one at the same value. Tests can then tell
    // whether a load kept or overrode it.
    auto state = paramTree ({});
    for (int module = 0; module < numEffectModules; ++module)
        for (auto* suffix : moduleParameterSuffixes)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", juce::String (getModuleId (module)) + suffix }, { "value", value } }), nullptr);
    return state;
}
} // namespace

TEST (State, TheBlockIsTheFrameworksXmlFormatWithOneParamPerParameter)
{
    TolvarinProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    // The first four bytes hold a fixed header value.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The next four bytes hold the XML length: the block size minus the 8 header bytes and the
    // trailing nul. A 5000-byte block, for example, holds 4991.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    // A new processor saves program 27, and the XML is written on one line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MARIVELT preset=\"27\">")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One child per parameter, with nothing else under the root.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM") && child->hasAttribute ("id") && child->hasAttribute ("value"));
}

TEST (State, ARoundTripRestoresEveryParameterAndTheProgram)
{
    StateProbe source;
    // Starts from program 12, then moves a continuous value, a stepped selector and the pitch
    // wheel. The checks below then cover values that differ from the program.
    source.applyPreset (12);
    source.setPlainValue ("cutoff", 3.21f);
    source.setPlainValue ("mDelayModel", 2.0f);
    source.setPlainValue ("pitchWheel", 0.5f);
    juce::MemoryBlock block;
    source.getStateInformation (block);

    StateProbe target;
    target.prepareToPlay (48000.0, 256);
    // A note-on for key 64 on channel 1 from the editor keyboard. The block below makes it sound,
    // so the load has a voice and a display note to clear.
    target.pushEditorMidi (0x90, 64, 100);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    target.processBlock (buffer, midi);
    ASSERT_TRUE (target.displayNotes[64].load());

    const int generation = target.presetGeneration.load();
    load (target, block);
    EXPECT_EQ (target.getCurrentProgram(), 12);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << target.getParameters()[i]->getName (100);
    EXPECT_EQ (target.presetGeneration.load(), generation + 1);
    // The load only asks for a reset; the voices are still sounding until the next block.
    EXPECT_TRUE (target.resetRequested());

    target.processBlock (buffer, midi);
    EXPECT_FALSE (target.resetRequested());
    EXPECT_EQ (target.activeVoiceCount.load(), 0);
    // That block stops every voice and releases the editor's held note.
    EXPECT_FALSE (target.displayNotes[64].load()) << "the editor keyboard's note was released";

    juce::MemoryBlock again;
    target.getStateInformation (again);
    // Saving again gives the same bytes, so load followed by save is stable.
    EXPECT_EQ (again, block);
}

namespace
{
// The smallest usable state: program 3 and one parameter.
const juce::String boundedState ("<MARIVELT preset=\"3\"><PARAM id=\"cutoff\" value=\"1\"/></MARIVELT>");

juce::String stateOfSize (int bytes)
{
    // Pads the root with text just before its closing tag until the string is exactly the given
    // length. For 1 << 20 that is 1,048,576 characters, all single-byte.
    return boundedState.replace ("</MARIVELT>", juce::String::repeatedString ("x", bytes - boundedState.length()) + "</MARIVELT>");
}
} // namespace

TEST (State, StatesUpToTheBoundsLoad)
{
    const std::pair<const char*, juce::String> cases[] {
        { "16,384 elements and texts", withEmptyElementsInText (boundedState, 8191) },
        { "1 MiB", stateOfSize (1 << 20) },
    };
    for (const auto& [what, text] : cases)
    {
        StateProbe processor;
        load (processor, rawStateBlock (text));
        EXPECT_EQ (processor.getCurrentProgram(), 3) << what;
        // A generation of 2 is the construction's 1 plus this one load, so each state at its bound
        // loads fully.
        EXPECT_EQ (processor.presetGeneration.load(), 2) << what;
    }
}

TEST (State, UnusableBlocksChangeNothing)
{
    const auto good = blockFor (paramTree ({ { "cutoff", 1.0 } }));
    auto wrongMagic = good;
    // Changes only the first header byte.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // Clears the whole length field, bytes 4 to 7.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = good;
    // Byte 7 is the highest byte of the little-endian length. Setting its top bit makes the length
    // negative when read as a signed int.
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0x80;
    const juce::MemoryBlock truncatedHeader (good.getData(), 8);
    // Cuts the block in half, inside the XML.
    const juce::MemoryBlock truncatedXml (good.getData(), good.getSize() / 2);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", juce::MemoryBlock() },
        { "header only", truncatedHeader },
        { "wrong magic", wrongMagic },
        { "length 0", zeroLength },
        { "length with its top bit set", negativeLength },
        { "cut in the XML", truncatedXml },
        { "garbage", juce::MemoryBlock ("\\x56\\x43\\x32\\x21garbage that is no xml at all", 40) },
        { "another root", blockFor ("<OTHER preset=\"3\"><PARAM id=\"cutoff\" value=\"1\"/></OTHER>") },
        { "a document type", rawStateBlock ("<?xml version=\"1.0\"?><!DOCTYPE MARIVELT [<!ENTITY a \"1\">]><MARIVELT preset=\"3\"><PARAM id=\"cutoff\" value=\"1\"/></MARIVELT>") },
        // Deep enough to overflow the parser's stack.
        { "nested 100,000 deep", rawStateBlock ("<MARIVELT preset=\"3\">" + juce::String::repeatedString ("<a>", 100000)
                                           + juce::String::repeatedString ("</a>", 100000) + "</MARIVELT>") },
        { "nested behind a quote in a comment in a start tag", rawStateBlock ("<MARIVELT preset=\"3\">" + nestedBehindQuotedComment()) },
        { "an instruction followed by text, which JUCE's parser reads for ever", rawStateBlock ("<MARIVELT preset=\"3\"><?p?>x<PARAM id=\"cutoff\" value=\"1\"/></MARIVELT>") },
        // A real state is some 5 KB and 170 elements; these took seconds and hundreds of megabytes.
        { "more elements and texts than any state holds", rawStateBlock (withEmptyElementsInText (boundedState, 8192)) },
        { "larger than any state", rawStateBlock (stateOfSize ((1 << 20) + 1)) },
    };

    for (const auto& [what, block] : cases)
    {
        // A fresh processor per case, so each comparison starts from the constructor's state:
        // program 27, generation 1 and no reset pending.
        StateProbe processor;
        juce::MemoryBlock before;
        processor.getStateInformation (before);
        load (processor, block);
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        // Comparing whole saves before and after shows that no parameter moved.
        EXPECT_EQ (after, before) << what;
        EXPECT_EQ (processor.presetGeneration.load(), 1) << what;
        EXPECT_EQ (processor.getCurrentProgram(), 27) << what;
        EXPECT_FALSE (processor.resetRequested()) << what;
    }
}

TEST (State, MissingEntriesKeepPresentValuesAndAnEntryWithoutValueGivesTheDefault)
{
    StateProbe processor;
    processor.setPlainValue ("cutoff", 2.5f);
    processor.setPlainValue ("reso", 7.5f);

    auto state = paramTree ({});
    // A reso entry with no value attribute, and no cutoff entry at all.
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "reso" } }), nullptr);
    load (processor, blockFor (state));

    // Without a preset attribute the program reads as 0, unlike a preset attribute that is present
    // but invalid, which gives -1.
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "no preset attribute";
    EXPECT_FLOAT_EQ (processor.getParameterValue ("cutoff"), 2.5f);
    auto* reso = processor.parameters.getParameter ("reso");
    EXPECT_FLOAT_EQ (processor.getParameterValue ("reso"), reso->convertFrom0to1 (reso->getDefaultValue()));
}

// NaN in a state crashed the engine (resonance) or silenced it, and went on into every later save.
TEST (State, EntriesThatAreNoFiniteNumberCountAsMissing)
{
    StateProbe processor;
    processor.setPlainValue ("reso", 7.5f);
    processor.setPlainValue ("cutoff", 2.5f);
    processor.setPlainValue ("mDriveA", 3.0f);
    // Text values nan, inf and -inf each keep the parameter's current value. The finite glide
    // entry in the same state still applies.
    load (processor, rawStateBlock ("<MARIVELT preset=\"3\"><PARAM id=\"reso\" value=\"nan\"/><PARAM id=\"cutoff\" value=\"inf\"/>"
                               "<PARAM id=\"mDriveA\" value=\"-inf\"/><PARAM id=\"glide\" value=\"4\"/></MARIVELT>"));
    EXPECT_FLOAT_EQ (processor.getParameterValue ("reso"), 7.5f);
    EXPECT_FLOAT_EQ (processor.getParameterValue ("cutoff"), 2.5f);
    EXPECT_FLOAT_EQ (processor.getParameterValue ("mDriveA"), 3.0f);
    EXPECT_FLOAT_EQ (processor.getParameterValue ("glide"), 4.0f);

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    float peak = 0.0f;
    // The note-on is only in the first block; the rest let the voice ring. A peak above 0.01 shows
    // the engine was not left silent.
    for (int block = 0; block < 8; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        peak = std::max (peak, buffer.getMagnitude (0, 256));
    }
    EXPECT_GT (peak, 0.01f);
}

// A host's NaN sits in the parameter tree; a save stores the value the sound kept instead.
TEST (State, ASaveStoresNoNaN)
{
    StateProbe processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setPlainValue ("cutoff", 3.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Writes NaN through the host path. The following block lets the processor deal with it before
    // the save.
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (buffer, midi);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    for (auto* entry : xml->getChildIterator())
        EXPECT_TRUE (std::isfinite (entry->getDoubleAttribute ("value"))) << entry->getStringAttribute ("id");
    // The saved cutoff is the 3.0 set before the NaN.
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "cutoff")->getDoubleAttribute ("value"), 3.0);
}

// Unknown elements and attributes were kept and written into every later save, which then took
// minutes for a state with many attributes.
TEST (State, ALoadKeepsOnlyTheParametersAndTheProgram)
{
    // As many names of its own as a state may hold.
    juce::String bloated = "<MARIVELT preset=\"12\"";
    // 240 extra root attributes, then 240 unknown elements and 240 PARAMs with unknown IDs. After
    // these come a duplicate cutoff, a non-PARAM element, an old slot entry and a module switch.
    for (int i = 0; i < 240; ++i)
        bloated << " a" << i << "=\"1\"";
    bloated << ">";
    for (int i = 0; i < 240; ++i)
        bloated << "<a" << i << " x=\"1\"/><PARAM id=\"unknown" << i << "\" value=\"1\"/>";
    bloated << "<PARAM id=\"cutoff\" value=\"2.5\" note=\"kept nowhere\"/><PARAM id=\"cutoff\" value=\"7\"/>"
            << "<OTHER id=\"reso\" value=\"9\"/><PARAM id=\"slot2Mix\" value=\"1\"/><PARAM id=\"mVibeOn\" value=\"1\"/></MARIVELT>";
    const juce::String clean = "<MARIVELT preset=\"12\"><PARAM id=\"cutoff\" value=\"2.5\"/></MARIVELT>";

    const auto savedAfter = [] (const juce::String& text)
    {
        StateProbe processor;
        load (processor, rawStateBlock (text));
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        return saved;
    };
    const auto fromBloated = savedAfter (bloated);
    const auto fromClean = savedAfter (clean);
    // The bloated state saves the same bytes as the clean one, so none of its extra entries
    // changed anything or was written back.
    EXPECT_EQ (fromBloated, fromClean);
    // A limit on the save size: extra root attributes must not grow what is written.
    EXPECT_LT (fromBloated.getSize(), 16384u);
}

TEST (State, AProgramIndexOutsideTheListIsNoProgram)
{
    // What is no number used to load as program 0.
    for (const char* preset : { "80", "500", "-3", "abc", "nan", "", "99999999999" })
    {
        StateProbe processor;
        auto state = paramTree ({ { "cutoff", 1.25 } });
        state.setProperty ("preset", preset, nullptr);
        load (processor, blockFor (state));
        EXPECT_EQ (processor.getCurrentProgram(), -1) << preset;
        EXPECT_EQ (processor.getCurrentPresetName(), "INIT");
        // The parameters still load even when the program number is refused.
        EXPECT_FLOAT_EQ (processor.getParameterValue ("cutoff"), 1.25f);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // A refused program is saved as -1, so it stays no program on the next load.
        EXPECT_EQ (processor.getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()))->getIntAttribute ("preset"), -1);
    }
}

TEST (State, ModuleOnSwitchesFoldIntoMix)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, double>> entries;
        float expectedMix;
    };
    // Only a switch above 0.5 counts as on; 0.5 is off. When a switch appears twice the last one
    // counts, and a NaN switch changes nothing.
    const Case cases[] {
        { "off mutes", { { "mDriveOn", 0.0 }, { "mDriveMix", 7.0 } }, 0.0f },
        { "at one half it is off", { { "mDriveOn", 0.5 }, { "mDriveMix", 7.0 } }, 0.0f },
        { "on keeps the mix", { { "mDriveOn", 1.0 }, { "mDriveMix", 7.0 } }, 7.0f },
        { "off without a mix entry still mutes", { { "mDriveOn", 0.0 } }, 0.0f },
        { "the last of two switches counts, and both go", { { "mDriveOn", 0.0 }, { "mDriveMix", 7.0 }, { "mDriveOn", 1.0 } }, 7.0f },
        { "not a number changes nothing", { { "mDriveOn", std::nan ("") }, { "mDriveMix", 7.0 } }, 7.0f },
    };
    for (const auto& c : cases)
    {
        StateProbe processor;
        // The Mix starts at 4 rather than at a state value. The case with no Mix entry therefore
        // shows that a switch that is off still forces Mix to 0.
        processor.setPlainValue ("mDriveMix", 4.0f);
        auto state = paramTree ({});
        for (const auto& [id, value] : c.entries)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        load (processor, blockFor (state));
        EXPECT_FLOAT_EQ (processor.getParameterValue ("mDriveMix"), c.expectedMix) << c.what;
        // The switch entry does not stay in the parameter tree after the load.
        EXPECT_FALSE (findParameterChild (processor.parameters.copyState(), "mDriveOn").isValid()) << c.what;
    }
}

TEST (State, OlderThreeSlotStatesMoveOntoTheModules)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, double>> slots;
        std::vector<std::pair<const char*, float>> expected;
    };
    // Each case lists old slot entries and the module values they must produce. Missing knobs take
    // the listed values, and unknown slot types leave their module alone.
    const Case cases[] {
        { "phaser with knobs missing",
          { { "slot1Type", 8 }, { "slot1On", 1 }, { "slot1Mix", 6 }, { "slot1Sel", 3 } },
          { { "mVibeModel", 4 }, { "mVibeA", 5 }, { "mVibeF", 5 }, { "mVibeSel", 3 }, { "mVibeMix", 6 }, { "mVibeS1", 0 } } },
        { "the first slot on a module wins",
          { { "slot1Type", 6 }, { "slot1On", 1 }, { "slot1A", 2 }, { "slot2Type", 7 }, { "slot2On", 1 }, { "slot2A", 9 } },
          { { "mVibeModel", 1 }, { "mVibeA", 2 } } },
        { "type 15 picks its shape from the selector",
          { { "slot1Type", 15 }, { "slot1Sel", 2 }, { "slot1On", 1 } },
          { { "mDriveModel", 3 }, { "mDriveSel", 0 }, { "mDriveMix", 5 } } },
        { "a slot that was off lands at Mix 0",
          { { "slot2Type", 1 }, { "slot2On", 0 }, { "slot2Mix", 8 }, { "slot2Sel", 4 }, { "slot1Type", 0 } },
          { { "mSpaceModel", 0 }, { "mSpaceMix", 0 }, { "mSpaceSel", 0 } } },
        { "unknown types are skipped",
          { { "slot1Type", 17 }, { "slot1On", 1 }, { "slot3Type", 12 }, { "slot3On", 1 }, { "slot3B", 1 } },
          { { "mScanModel", 0 }, { "mScanB", 1 } } },
    };
    // Runs every case with all module entries at 7 and without them, so migrated values must
    // override module entries present in the same state.
    for (const bool withModuleEntries : { true, false })
        for (const auto& c : cases)
        {
            StateProbe processor;
            auto state = withModuleEntries ? modulesAt (7.0f) : paramTree ({});
            // Adds slot1Type 0 first. The loop below overwrites an existing child instead of
            // adding a second one.
            state.appendChild (juce::ValueTree ("PARAM", { { "id", "slot1Type" }, { "value", 0 } }), nullptr);
            for (const auto& [id, value] : c.slots)
                if (auto child = findParameterChild (state, id); child.isValid())
                    child.setProperty ("value", value, nullptr);
                else
                    state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
            load (processor, blockFor (state));
            for (const auto& [id, value] : c.expected)
                EXPECT_FLOAT_EQ (processor.getParameterValue (id), value) << c.what << ", " << id << (withModuleEntries ? "" : " (no module entries)");

            // Saved and loaded again, the state is not migrated a second time over later edits.
            processor.setPlainValue (c.expected.front().first, 1.0f);
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            // The old slot entries have left the tree, so the reload below is not migrated again
            // and keeps the edit.
            EXPECT_FALSE (findParameterChild (processor.parameters.copyState(), "slot1Type").isValid()) << c.what;
            load (processor, saved);
            EXPECT_FLOAT_EQ (processor.getParameterValue (c.expected.front().first), 1.0f) << c.what;
        }

    // A state that already has module switches is of the module layout.
    StateProbe processor;
    processor.setPlainValue ("mVibeModel", 2.0f);
    // The mVibeOn entry marks this state as the module layout, so its slot entries are ignored and
    // mVibeModel keeps 2.
    load (processor, blockFor (paramTree ({ { "mVibeOn", 1 }, { "slot1Type", 8 }, { "slot1On", 1 } })));
    EXPECT_FLOAT_EQ (processor.getParameterValue ("mVibeModel"), 2.0f);
}
