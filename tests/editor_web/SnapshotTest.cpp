/*
 * Checks the editor's state snapshot as the web page receives it, after toStrictJson and a JSON
 * parse, so every check sees only what survives that trip. buildSnapshot(false) gives the plain
 * members that change while the sound plays. buildSnapshot(true) adds one-off descriptions of
 * parameters, presets, module labels and effects. Member order is checked as well as content,
 * because keysOf reports properties in stored order and the expected lists are compared whole.
 * Each test builds its own EditorUnderTest and drives the processor directly or through
 * subject.call, the same path the page uses.
 */
#include "EditorUnderTest.h"
#include "editor_web/WebViewScripts.h"
#include "presets/PresetRatings.h"
#include "presets/ProgramList.h"
#include "support/UserPresetFolder.h"
#include <gtest/gtest.h>

namespace
{
// The snapshot as the page receives it: JSON text, parsed.
juce::var asThePageSeesIt (const juce::var& snapshot) { return juce::JSON::parse (WebViewScripts::toStrictJson (snapshot)); }

// Lists property names in the order the parsed JSON stored them, so an equality check against an
// expected list also checks their order. The argument must be an object, since its dynamic object
// is used directly.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    return keys;
}

// Records one failure for each item that is not a string but still collects its text. Callers that
// discard the result use it only as a shape check. The argument must be an array.
juce::StringArray stringsOf (const juce::var& array)
{
    juce::StringArray strings;
    for (const auto& item : *array.getArray())
    {
        EXPECT_TRUE (item.isString());
        strings.add (item.toString());
    }
    return strings;
}

// Parsed JSON may give an int for a whole number such as 1 and a double for 0.5, so both count as
// numbers.
bool isNumber (const juce::var& value) { return value.isDouble() || value.isInt(); }

// Linear search by "id". On a miss it records a failure and returns a void var, so the caller's
// later checks fail instead of ending the test.
juce::var entryWithId (const juce::var& parameters, const juce::String& id)
{
    for (const auto& entry : *parameters.getArray())
        if (entry["id"] == juce::var (id))
            return entry;
    ADD_FAILURE() << "no entry " << id;
    return {};
}

// Shape shared by module variants and effects: exactly six knob captions, all strings; string
// captions for s1, s2 and selector; and a choices array of strings that may be empty.
void expectLabelsShape (const juce::var& entry)
{
    EXPECT_EQ (entry["knobs"].size(), 6);
    stringsOf (entry["knobs"]);
    for (const char* caption : { "s1", "s2", "selector" })
        EXPECT_TRUE (entry[caption].isString()) << caption;
    stringsOf (entry["choices"]);
}

// The order in which the page must receive the members present in every snapshot. The init
// snapshot appends its four extra members after these.
const juce::StringArray plainMembers { "values", "texts", "preset", "name", "generation", "level", "held", "bend", "mod" };
} // namespace

TEST (Snapshot, PlainMembersInOrderWithTheirTypes)
{
    EditorUnderTest subject;
    const auto snapshot = asThePageSeesIt (subject.editor->buildSnapshot (false));
    EXPECT_EQ (keysOf (snapshot), plainMembers);

    // Parameter IDs in the processor's own order. Both the values and texts objects must list them
    // in this same order.
    juce::StringArray ids;
    for (auto* parameter : subject.processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);
    ASSERT_EQ (ids.size(), 155);
    EXPECT_EQ (keysOf (snapshot["values"]), ids);
    EXPECT_EQ (keysOf (snapshot["texts"]), ids);
    for (const auto& id : ids)
    {
        const auto value = snapshot["values"][juce::Identifier (id)];
        // Values reach the page normalised to 0..1, whatever the parameter's own range.
        EXPECT_TRUE (isNumber (value) && static_cast<double> (value) >= 0.0 && static_cast<double> (value) <= 1.0) << id;
        EXPECT_TRUE (snapshot["texts"][juce::Identifier (id)].isString()) << id;
    }
    // Each text is the parameter's own display text for its current value, checked here for one
    // parameter.
    EXPECT_EQ (snapshot["texts"]["mDelayMix"].toString(), subject.processor.parameters.getParameter ("mDelayMix")->getCurrentValueAsText());

    for (const char* integer : { "preset", "generation", "bend", "mod" })
        EXPECT_TRUE (snapshot[integer].isInt()) << integer;
    EXPECT_EQ (static_cast<int> (snapshot["preset"]), subject.processor.currentProgram);
    EXPECT_EQ (snapshot["name"].toString(), subject.processor.getCurrentPresetName());
    EXPECT_TRUE (isNumber (snapshot["level"]));
    EXPECT_TRUE (snapshot["held"].isArray());
    EXPECT_EQ (snapshot["held"].size(), 0);
    // With no pitch-wheel input the bend stays at 8192, the centre of MIDI's 14-bit pitch-wheel
    // range.
    EXPECT_EQ (static_cast<int> (snapshot["bend"]), 8192);
}

TEST (Snapshot, LevelAndHeldNotesFollowTheBlocks)
{
    EditorUnderTest subject;
    // Eight blocks of 512 samples at 48 kHz. The page's note and the host's events are taken in by
    // the first block. The host buffer is then cleared, so the later blocks carry no events.
    subject.processor.prepareToPlay (48000.0, 512);
    // 144 is a note-on status on MIDI channel 1, so this holds note 64 at velocity 100 from the
    // page's side.
    subject.call ({ "midi", 144, 64, 100 });
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 60, 0.8f), 0);
    host.addEvent (juce::MidiMessage::pitchWheel (3, 12000), 0);
    host.addEvent (juce::MidiMessage::controllerEvent (3, 1, 90), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 8; ++i)
    {
        subject.processor.processBlock (buffer, host);
        host.clear();
    }

    const auto snapshot = asThePageSeesIt (subject.editor->buildSnapshot (false));
    // Notes from both sources, page and host on channel 3, appear together in ascending order.
    EXPECT_EQ (juce::JSON::toString (snapshot["held"], true), "[60, 64]");
    // Once held notes have played through the blocks, the reported level must be above zero.
    EXPECT_GT (static_cast<double> (snapshot["level"]), 0.0);
    EXPECT_EQ (static_cast<int> (snapshot["bend"]), 12000);
    EXPECT_EQ (static_cast<int> (snapshot["mod"]), 90);
}

TEST (Snapshot, AProgramOutsideTheListIsReportedAsItIs)
{
    EditorUnderTest subject;
    // One index below the list and one far above it. Both pass through unchanged in "preset",
    // while the name falls back to "INIT".
    for (const int program : { -1, 100000 })
    {
        subject.processor.currentProgram = program;
        const auto snapshot = asThePageSeesIt (subject.editor->buildSnapshot (false));
        EXPECT_EQ (static_cast<int> (snapshot["preset"]), program);
        EXPECT_EQ (snapshot["name"].toString(), "INIT");
    }
}

TEST (Snapshot, InitDescribesParametersPresetsModulesAndEffects)
{
    const UserPresetFolder userFiles;
    EditorUnderTest subject;
    // A rating set before the snapshot must appear for that preset only; every other preset reads
    // 0.
    PresetRatings::getInstance().setRating ("Floating Choir", 1);
    const auto snapshot = asThePageSeesIt (subject.editor->buildSnapshot (true));

    auto members = plainMembers;
    members.addArray ({ "parameters", "presets", "moduleLabels", "effects" });
    EXPECT_EQ (keysOf (snapshot), members);

    const auto& parameters = snapshot["parameters"];
    ASSERT_EQ (parameters.size(), 155);
    juce::StringArray ids;
    for (const auto& entry : *parameters.getArray())
    {
        // Every parameter entry carries exactly these eight members, in this order.
        EXPECT_EQ (keysOf (entry), juce::StringArray ({ "id", "name", "default", "min", "max", "unit", "boolean", "choices" }));
        ids.add (entry["id"].toString());
    }
    EXPECT_EQ (ids, keysOf (snapshot["values"]));

    // An on/off parameter is flagged boolean, has no choice list and reports a 0..1 range.
    const auto onOff = entryWithId (parameters, "mChopS1");
    EXPECT_TRUE (static_cast<bool> (onOff["boolean"]));
    EXPECT_EQ (onOff["choices"].size(), 0);
    EXPECT_EQ (static_cast<double> (onOff["min"]), 0.0);
    EXPECT_EQ (static_cast<double> (onOff["max"]), 1.0);

    // For a choice parameter, min and max are choice indexes: 0 to 5 for six choices.
    const auto model = entryWithId (parameters, "mDriveModel");
    EXPECT_FALSE (static_cast<bool> (model["boolean"]));
    EXPECT_EQ (stringsOf (model["choices"]), juce::StringArray ({ "tube", "tape", "op amp", "fold", "compress", "multiband" }));
    EXPECT_EQ (static_cast<double> (model["min"]), 0.0);
    EXPECT_EQ (static_cast<double> (model["max"]), 5.0);
    // Setting 0.6 from the page is 0.6 of the 0..5 range, which is index 3. The next snapshot
    // therefore reports the normalised value 3/5.
    subject.call ({ "set", "mDriveModel", 0.6 });
    EXPECT_NEAR (static_cast<double> (asThePageSeesIt (subject.editor->buildSnapshot (false))["values"]["mDriveModel"]), 3.0 / 5.0, 1.0e-6);

    // A continuous knob reports default and max in its own units, here up to 10 rather than 1.
    const auto knob = entryWithId (parameters, "mDriveA");
    EXPECT_DOUBLE_EQ (static_cast<double> (knob["default"]), 0.5);
    EXPECT_DOUBLE_EQ (static_cast<double> (knob["max"]), 10.0);

    const auto& presets = snapshot["presets"];
    {
        // The list is read under its own lock, so the count compared is a consistent one.
        const juce::ScopedLock lock (getPresetListLock());
        ASSERT_EQ (presets.size(), static_cast<int> (getPresetList().size()));
    }
    for (const auto& entry : *presets.getArray())
    {
        EXPECT_EQ (keysOf (entry), juce::StringArray ({ "name", "category", "rating" }));
        EXPECT_TRUE (entry["rating"].isInt());
        EXPECT_EQ (static_cast<int> (entry["rating"]), entry["name"] == juce::var ("Floating Choir") ? 1 : 0) << entry["name"].toString();
    }

    const auto& modules = snapshot["moduleLabels"];
    EXPECT_EQ (keysOf (modules), juce::StringArray ({ "Drive", "Lofi", "Chop", "Grain", "Vibe", "Scan", "Delay", "Space" }));
    for (const auto& module : keysOf (modules))
        for (const auto& variant : *modules[juce::Identifier (module)].getArray())
        {
            // Module variants list "name" last, after their caption members; effects list it
            // first.
            EXPECT_EQ (keysOf (variant), juce::StringArray ({ "knobs", "s1", "s2", "selector", "choices", "name" }));
            expectLabelsShape (variant);
        }
    // Drive's first variant has no selector, so its selector caption and choices are empty.
    // Delay's first variant has a nine-step division selector.
    const auto tube = modules["Drive"][0];
    EXPECT_EQ (tube["name"].toString(), "tube");
    EXPECT_EQ (tube["selector"].toString(), "");
    EXPECT_EQ (tube["choices"].size(), 0);
    const auto digital = modules["Delay"][0];
    EXPECT_EQ (digital["name"].toString(), "digital");
    EXPECT_EQ (digital["selector"].toString(), "division");
    EXPECT_EQ (stringsOf (digital["choices"]), juce::StringArray ({ "1/16", "1/16.", "1/8", "1/8.", "1/4", "1/4.", "1/2", "1/2.", "1/1" }));
    EXPECT_EQ (modules["Vibe"].size(), 6);

    const auto& effects = snapshot["effects"];
    // Index 0 is the "none" effect, with every caption empty. Index 1's name must match
    // getEffectTypeNames, so the page and the processor agree on effect order.
    ASSERT_EQ (effects.size(), 21);
    for (const auto& effect : *effects.getArray())
    {
        EXPECT_EQ (keysOf (effect), juce::StringArray ({ "name", "knobs", "s1", "s2", "selector", "choices" }));
        expectLabelsShape (effect);
    }
    EXPECT_EQ (effects[0]["name"].toString(), "none");
    EXPECT_EQ (stringsOf (effects[0]["knobs"]).joinIntoString (""), "");
    EXPECT_EQ (effects[0]["s1"].toString() + effects[0]["s2"].toString() + effects[0]["selector"].toString(), "");
    EXPECT_EQ (effects[0]["choices"].size(), 0);
    EXPECT_EQ (effects[1]["name"].toString(), getEffectTypeNames()[1]);
}
