/*
 * Drives the editor's state-file load and save through EditorInspector::stateFileChosen, as if a
 * file chooser had returned, and compares the file with the processor's own state block. A save
 * writes getStateInformation's bytes unchanged. A load restores program and parameters and raises
 * presetGeneration by one. Files that are empty, foreign, broken, too large, absent or a
 * directory, and cancelled choices, must leave both the state and the generation untouched.
 */
#include "EditorUnderTest.h"
#include "editor_web/StateFiles.h"
#include "support/HostileXml.h"
#include <gtest/gtest.h>

namespace
{
struct StateFileFixture : ::testing::Test
{
    EditorUnderTest subject;
    // A TemporaryFile starts out absent on disk; each test that needs the file writes it itself.
    juce::TemporaryFile temporary { ".mariveltstate" };
    juce::File file = temporary.getFile();

    // isSave chooses between saving and loading. An empty File is how a cancelled chooser arrives.
    void choose (bool isSave, const juce::File& chosen) { EditorInspector::stateFileChosen (*subject.editor, isSave, chosen); }

    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock state;
        subject.processor.getStateInformation (state);
        return state;
    }

    // A file of exactly `size` bytes that starts with a whole state of the processor at its current
    // settings: the bytes past the state are padding the reader ignores.
    void writeStatePaddedTo (size_t size)
    {
        auto bytes = currentState();
        ASSERT_LT (bytes.getSize(), size);
        // Passing true zero-fills the added bytes, so the file is a complete state followed by
        // zeros.
        bytes.setSize (size, true);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }
};
} // namespace

TEST_F (StateFileFixture, SaveThenLoadRestoresValuesAndProgram)
{
    subject.processor.applyPreset (4);
    subject.call ({ "set", "cutoff", 0.125 });
    choose (true, file);
    const auto saved = currentState();
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, saved) << "the file holds exactly the host's state block";

    subject.processor.applyPreset (9);
    const int generation = subject.processor.presetGeneration.load();
    choose (false, file);
    EXPECT_EQ (subject.processor.currentProgram, 4);
    EXPECT_NEAR (subject.value ("cutoff"), 0.125f, 1.0e-6f);
    // A successful load raises the generation by exactly one.
    EXPECT_EQ (subject.processor.presetGeneration.load(), generation + 1);
}

TEST_F (StateFileFixture, SavingOverAFileReplacesItsSound)
{
    const auto saveSound = [this] (int program, double cutoff)
    {
        subject.processor.applyPreset (program);
        subject.call ({ "set", "cutoff", cutoff });
        choose (true, file);
        return currentState();
    };
    // The second save goes to the same file as the first, so any bytes of the first left past its
    // end would show in the comparison.
    saveSound (4, 0.125);
    const auto replacing = saveSound (9, 0.5);

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, replacing) << "nothing of the earlier state is left";

    subject.processor.applyPreset (2);
    choose (false, file);
    EXPECT_EQ (subject.processor.currentProgram, 9);
    EXPECT_NEAR (subject.value ("cutoff"), 0.5f, 1.0e-6f);
}

TEST_F (StateFileFixture, FilesOfFourMebibytesOrMoreAreRefused)
{
    subject.call ({ "set", "cutoff", 0.25 });
    // 4194304 bytes is 4 MiB, which is refused, while one byte less still loads. Cutoff is set
    // back to 0.25 after each round, so both files hold the same state.
    for (const auto& [size, loaded] : { std::pair<size_t, bool> { 4194303, true }, { 4194304, false } })
    {
        writeStatePaddedTo (size);
        subject.call ({ "set", "cutoff", 0.75 });
        choose (false, file);
        // A load brings cutoff back to the saved 0.25. A refusal leaves the 0.75 set just before.
        EXPECT_NEAR (subject.value ("cutoff"), loaded ? 0.25f : 0.75f, 1.0e-6f) << size;
        subject.call ({ "set", "cutoff", 0.25 });
    }
}

TEST_F (StateFileFixture, AFileThatHoldsNoStateChangesNothing)
{
    subject.call ({ "set", "cutoff", 0.3 });
    const auto before = currentState();
    const int generation = subject.processor.presetGeneration.load();

    using namespace std::string_literals;
    // A state block whose XML nests behind a quoted comment. Together with an empty file, plain
    // text and two byte strings that hold no accepted state, it must be refused.
    const auto deep = rawStateBlock ("<MARIVELT preset=\"3\">" + nestedBehindQuotedComment());
    const std::vector<std::string> contents {
        ""s, "not a state at all"s, "VC2!\x14\0\0\0<OTHER preset=\"3\"/>"s, "VC2!\x05\0\0\0junk!"s,
        std::string (static_cast<const char*> (deep.getData()), deep.getSize()),
    };
    for (const auto& bytes : contents)
    {
        file.deleteFile();
        // The empty case uses create(), so the file exists but holds nothing.
        ASSERT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
        choose (false, file);
        EXPECT_EQ (subject.processor.presetGeneration.load(), generation) << bytes;
    }
    // A path that does not exist, a directory and an empty File must all be refused without
    // effect.
    choose (false, file.getSiblingFile ("missing.mariveltstate"));
    choose (false, file.getParentDirectory());
    choose (false, juce::File()); // cancelled

    EXPECT_EQ (currentState(), before);
    EXPECT_EQ (subject.processor.presetGeneration.load(), generation);
}

TEST_F (StateFileFixture, ACancelledSaveWritesNothing)
{
    choose (true, juce::File());
    // A cancelled save leaves the temporary file absent.
    EXPECT_FALSE (file.exists());
}

TEST_F (StateFileFixture, StateFileProgramsAreTestedInSixtyFourBits)
{
    auto state = currentState();
    // The state round-trips through JUCE's binary XML form, which getStateInformation produced
    // here, so only the preset attribute changes.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    // 2^32 + 2 would wrap onto program 2 in 32 bits.
    xml->setAttribute ("preset", "4294967298");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    ASSERT_TRUE (file.replaceWithData (edited.getData(), edited.getSize()));

    choose (false, file);
    // The oversized program is reported as -1 with the "INIT" name, not as program 2.
    EXPECT_EQ (subject.processor.currentProgram, -1);
    EXPECT_EQ (subject.processor.getCurrentPresetName(), "INIT");
}
