/*
 * Tests the program list as a host sees it: factory presets first with user presets after them,
 * the start-up program, program requests outside the list, and how applying a preset clamps values
 * and folds module On switches into Mix. They also check when the change flag, presetGeneration
 * and host program notifications move. The helpers copy the shared preset list under its lock,
 * find a program by name, and work out the value a parameter holds after a plain value.
 * ScopedUserPreset ties a saved user preset to a scope, and each test declares its
 * UserPresetFolder before it, so the preset is removed while the folder still exists.
 */
#include "presets/FactoryBank.h"
#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"
#include "processor/TolvarinProcessor.h"
#include "support/UserPresetFolder.h"
#include <gtest/gtest.h>

namespace
{
// Gives tests read access to presetChanged. The flag is set once a preset is pending and is
// cleared by the next processBlock.
struct ProgramProbe : TolvarinProcessor
{
    bool changeRequested() const { return presetChanged.load(); }
};

// Copies the list while holding getPresetListLock, so a save or removal of a user preset cannot
// change it halfway through the copy. Returning a copy lets callers index it after the lock is
// released.
std::vector<Preset> programList()
{
    const juce::ScopedLock lock (getPresetListLock());
    return getPresetList();
}

// Scans in list order, so the first of two presets with the same name wins. Returns -1 when no
// preset has the name.
int programIndexOf (const juce::String& name)
{
    const auto list = programList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int> (i);
    return -1;
}

// What a parameter holds after being given a plain value: clamped into its range and snapped.
float heldValue (juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    // Clamps to the range, then goes to normalised form and back, which applies the parameter's
    // own snapping. For example, a delay selector of 11 on a range whose top is 8 comes back as 8.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (juce::jlimit (range.start, range.end, plain)));
}

// Saves a user preset into the test's own user folder (a UserPresetFolder it holds) and removes it again.
struct ScopedUserPreset
{
    ScopedUserPreset (const juce::String& presetName, const std::vector<float>& values) : name (presetName)
    {
        // A failed save is only reported. The object still exists, so the destructor's remove runs
        // all the same.
        EXPECT_TRUE (UserPresetLibrary::getInstance().save (name, values));
    }
    // Runs on scope exit, including when a later ASSERT ends the test early.
    ~ScopedUserPreset() { UserPresetLibrary::getInstance().remove (name); }
    juce::String name;
};

struct ProgramChangeListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Counts only notifications that have programChanged set. Parameter and other changes add
    // nothing.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    int programChanges = 0;
};
} // namespace

TEST (Programs, ANewProcessorStartsOnFloatingChoirAndItsFirstBlockTakesItAtOnce)
{
    ProgramProbe processor;
    EXPECT_EQ (processor.getCurrentProgram(), 27);
    EXPECT_EQ (processor.getCurrentPresetName(), "Floating Choir");
    EXPECT_EQ (processor.presetGeneration.load(), 1);
    // The constructor has already raised the flag, so the first block applies the preset directly
    // instead of waiting for a later request.
    EXPECT_TRUE (processor.changeRequested());

    const auto& ids = getPresetParameterIds();
    const auto preset = programList()[27];
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Preset entries without a parameter (the module On switches) are skipped here, because
        // getParameter gives nullptr for them.
        if (auto* parameter = processor.parameters.getParameter (ids[i]))
        {
            EXPECT_FLOAT_EQ (processor.getParameterValue (ids[i].toRawUTF8()), heldValue (*parameter, preset.values[i])) << ids[i];
        }
    }

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.changeRequested());
    // The note starts at sample 0, so any energy across the first 256 samples shows the preset
    // change did not mute this block.
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f) << "no fade swallowed the first block";
}

TEST (Programs, TheHostSeesTheProgramList)
{
    TolvarinProcessor processor;
    const auto list = programList();
    ASSERT_EQ (list.size(), 80u);
    EXPECT_EQ (processor.getNumPrograms(), 80);
    EXPECT_EQ (processor.getProgramName (0), "Mellow Lattice");
    EXPECT_EQ (processor.getProgramName (27), "Floating Choir");
    EXPECT_EQ (processor.getProgramName (79), list[79].name);
    // Indices on either side of the list give an empty name rather than an error.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (80), "");

    const int generation = processor.presetGeneration.load();
    // Requests outside the list are ignored. The program stays at 27 and presetGeneration does not
    // move.
    for (int outside : { -1, 80, 1000 })
    {
        processor.setCurrentProgram (outside);
        EXPECT_EQ (processor.getCurrentProgram(), 27);
    }
    EXPECT_EQ (processor.presetGeneration.load(), generation) << "nothing signalled";

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (processor.getCurrentPresetName(), list[3].name);
    // A valid program change bumps the generation by exactly one.
    EXPECT_EQ (processor.presetGeneration.load(), generation + 1);
}

TEST (Programs, ApplyThenCaptureGivesTheHeldValuesAndOnFollowsMix)
{
    TolvarinProcessor processor;
    const auto& ids = getPresetParameterIds();
    const auto list = programList();
    // Applies every program in turn and checks that capture returns one value per preset entry.
    for (int index = 0; index < static_cast<int> (list.size()); ++index)
    {
        processor.applyPreset (index);
        const auto captured = processor.capturePresetValues();
        ASSERT_EQ (captured.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (auto* parameter = processor.parameters.getParameter (ids[i]))
            {
                ASSERT_FLOAT_EQ (captured[i], heldValue (*parameter, list[static_cast<size_t> (index)].values[i])) << index << " " << ids[i];
                continue;
            }
            // An entry with no parameter is an On switch, and its captured value comes from the
            // matching Mix. For example, "mVibeOn" loses two characters to "mVibe", which gives
            // "mVibeMix"; a Mix above 0 captures 1, otherwise 0.
            ASSERT_EQ (captured[i], processor.getParameterValue ((ids[i].dropLastCharacters (2) + "Mix").toRawUTF8()) > 0.0f ? 1.0f : 0.0f)
                << index << " " << ids[i];
        }
    }
}

TEST (Programs, UserPresetsFollowTheFactoryOnesAndTheirValuesAreClampedAndFolded)
{
    // A bank entry whose delay selector lies beyond the parameter's choices.
    std::vector<float> values;
    for (const auto& entry : getFactoryBank())
        if (entry.name == "Dusty Hammer")
            values = entry.values;
    // Each factory preset carries 161 values, one per preset parameter ID.
    ASSERT_EQ (values.size(), 161u);
    const auto delaySel = static_cast<size_t> (findPresetParameterIndex ("mDelaySel"));
    EXPECT_EQ (values[delaySel], 11.0f);

    // Turning the module off while leaving its Mix at 5 checks that apply folds the switch into
    // Mix.
    auto offVibe = values;
    offVibe[static_cast<size_t> (findPresetParameterIndex ("mVibeOn"))] = 0.0f;
    offVibe[static_cast<size_t> (findPresetParameterIndex ("mVibeMix"))] = 5.0f;

    // Declared before the presets, so it is destroyed after they are removed.
    const UserPresetFolder userFiles;
    ScopedUserPreset dusty ("Dusty Copy", values), quiet ("Quiet Vibe", offVibe);
    TolvarinProcessor processor;
    // 80 factory programs plus the two saved here gives 82, and the first user preset takes index
    // 80.
    ASSERT_EQ (processor.getNumPrograms(), 82);
    EXPECT_EQ (processor.getProgramName (80), "Dusty Copy");

    // Looked up by name, since the order of the user presets after index 80 is not what this test
    // checks.
    processor.applyPreset (programIndexOf ("Dusty Copy"));
    EXPECT_EQ (processor.getParameterValue ("mDelaySel"), 8.0f) << "the highest choice";

    processor.applyPreset (programIndexOf ("Quiet Vibe"));
    EXPECT_EQ (processor.getParameterValue ("mVibeMix"), 0.0f) << "a module that is off plays at Mix 0";
    EXPECT_EQ (processor.getCurrentPresetName(), "Quiet Vibe");
}

TEST (Programs, TheCurrentNameTurnsToInitWhenItsPresetIsDeleted)
{
    const UserPresetFolder userFiles;
    TolvarinProcessor processor;
    {
        // The preset is removed at the end of this block while it is still the current one.
        ScopedUserPreset mine ("Short Lived", processor.capturePresetValues());
        processor.applyPreset (programIndexOf ("Short Lived"));
        EXPECT_EQ (processor.getCurrentPresetName(), "Short Lived");
    }
    EXPECT_EQ (processor.getCurrentPresetName(), "INIT");
}

TEST (Programs, TheChangeFlagIsUpBeforeTheFirstParameterMoves)
{
    ProgramProbe processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // This first block consumes the flag raised at construction, so the flag is down when
    // applyPreset starts.
    processor.processBlock (buffer, midi);
    ASSERT_FALSE (processor.changeRequested());

    struct FlagWatcher : juce::AudioProcessorParameter::Listener
    {
        explicit FlagWatcher (ProgramProbe& p) : probe (p) {}
        // Records the flag only at the first parameter write, because later writes would see it
        // whatever the order.
        void parameterValueChanged (int, float) override
        {
            if (! seen)
                flagAtFirstWrite = probe.changeRequested();
            seen = true;
        }
        void parameterGestureChanged (int, bool) override {}
        ProgramProbe& probe;
        bool seen = false, flagAtFirstWrite = false;
    } watcher (processor);

    for (auto* parameter : processor.getParameters())
        parameter->addListener (&watcher);
    processor.applyPreset (5);
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&watcher);

    EXPECT_TRUE (watcher.seen);
    // Passes only if applyPreset raises the flag before it writes any parameter.
    EXPECT_TRUE (watcher.flagAtFirstWrite);
}

TEST (Programs, AVst3HostIsNeverToldOfAProgramItCannotSee)
{
    const UserPresetFolder userFiles;
    // Sets the wrapper type for the next processor constructed, then resets it so later tests
    // build plain processors.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<TolvarinProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ProgramChangeListener listener;
    processor->addListener (&listener);

    EXPECT_EQ (processor->getNumPrograms(), 80); // what the wrapper keeps
    ScopedUserPreset later ("Saved Later", processor->capturePresetValues());
    // The processor's own count grows after the save, while the wrapper keeps 80.
    EXPECT_EQ (processor->getNumPrograms(), 81);

    processor->applyPreset (80);
    EXPECT_EQ (processor->getCurrentPresetName(), "Saved Later");
    // For a program the VST3 wrapper does not list, the name follows the preset but the index is
    // -1 and no programChanged notification is sent.
    EXPECT_EQ (processor->getCurrentProgram(), -1) << "a position the wrapper would map onto its last program";
    EXPECT_EQ (listener.programChanges, 0);

    processor->applyPreset (12);
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    // A factory program is reported and sends exactly one notification.
    EXPECT_EQ (listener.programChanges, 1);
    processor->removeListener (&listener);
}
