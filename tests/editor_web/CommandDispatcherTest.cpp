/*
 * Drives the editor's command handler with argument lists like the ones the page sends, and checks
 * both the kind of reply and the side effects: parameter values and host gesture traffic, MIDI
 * queued for the processor, program loads, editor size, ratings and user-preset saves. The
 * table-driven test builds a fresh EditorUnderTest for each case and runs the case's optional
 * setup. It then records the state before the call in Effects, makes the call, pumps messages so
 * that posted work runs, and applies either the case's own check or expectUnchanged. Further tests
 * cover gesture bracketing, the order of posted work, rating rules, ratings shared between
 * instances, save-name clashes and a full MIDI queue.
 */
#include "EditorUnderTest.h"
#include "presets/PresetRatings.h"
#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"
#include "support/UserPresetFolder.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
// The shape of a reply as kindOf classifies it.
enum class Reply
{
    // Void, not an object, or an object of a size that no other kind has.
    empty,
    saved,
    notSaved,
    plain,
    init
};

// State recorded before a call, so that each check can measure what the call changed.
struct Effects
{
    EditorUnderTest& subject;
    HostLog& host;
    // Compared with presetGeneration after the call; each preset load raises it by one.
    int generationBefore;
    int programBefore;
    juce::Rectangle<int> boundsBefore;

    // Every case starts with this queue empty, even after holdNote60.
    int queued() const { return subject.processor.editorMidiFifo.getNumReady(); }
    int generationRise() const { return subject.processor.presetGeneration.load() - generationBefore; }
};

struct Case
{
    const char* what;
    std::vector<juce::var> arguments;
    Reply reply;
    // Anything not checked here must stay as it was: no host traffic, queue, program or size change.
    std::function<void (const Effects&)> effect = {};
    // Runs before HostLog is attached and before the state is recorded, so setup traffic is never
    // counted against the case.
    std::function<void (EditorUnderTest&)> before = {};
};

// These values reach the dispatcher as double vars, as non-finite numbers would.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double anInfinity = std::numeric_limits<double>::infinity();

// The check for every case that has no effect of its own.
void expectUnchanged (const Effects& e)
{
    EXPECT_EQ (e.host.entries, HostTraffic {});
    EXPECT_EQ (e.queued(), 0);
    EXPECT_EQ (e.subject.processor.currentProgram, e.programBefore);
    EXPECT_EQ (e.generationRise(), 0);
    EXPECT_EQ (e.subject.editor->getBounds(), e.boundsBefore);
}

// Tells replies apart by their properties. An object whose only property is "saved" is saved or
// notSaved according to that flag. Thirteen properties including "parameters" make init, and nine
// make plain.
Reply kindOf (const juce::var& reply)
{
    if (reply.isVoid())
        return Reply::empty;
    auto* object = reply.getDynamicObject();
    if (object == nullptr)
        return Reply::empty;
    if (object->getProperties().size() == 1 && object->hasProperty ("saved"))
        return static_cast<bool> (reply["saved"]) ? Reply::saved : Reply::notSaved;
    const auto size = object->getProperties().size();
    // A 13-property object without "parameters", or an object of any other size, counts as empty.
    return size == 13 && object->hasProperty ("parameters") ? Reply::init : size == 9 ? Reply::plain : Reply::empty;
}

// A set outside a drag gets its own begin, value and end on the host.
std::function<void (const Effects&)> setsCutoffTo (float expected)
{
    return [expected] (const Effects& e)
    {
        EXPECT_FLOAT_EQ (e.subject.value ("cutoff"), expected);
        EXPECT_EQ (e.host.of ("cutoff"), HostTraffic ({ "begin", "value", "end" }));
    };
}

// Exactly one MIDI event is queued, and MIDI causes no parameter traffic.
void queuesOne (const Effects& e)
{
    EXPECT_EQ (e.queued(), 1);
    EXPECT_EQ (e.host.entries, HostTraffic {});
}

// A single load moves the program and raises the generation by exactly one.
std::function<void (const Effects&)> programBecomes (int program)
{
    return [program] (const Effects& e)
    {
        EXPECT_EQ (e.subject.processor.currentProgram, program);
        EXPECT_EQ (e.generationRise(), 1);
    };
}

std::function<void (const Effects&)> sizeBecomes (int width, int height)
{
    return [=] (const Effects& e)
    {
        EXPECT_EQ (e.subject.editor->getWidth(), width);
        EXPECT_EQ (e.subject.editor->getHeight(), height);
    };
}

// The note-on marks note 60 as held. Emptying the queue afterwards leaves only that held state, so
// the case still starts with zero queued.
void holdNote60 (EditorUnderTest& subject)
{
    subject.processor.pushEditorMidi (0x90, 60, 100);
    subject.processor.editorMidiFifo.reset();
}
} // namespace

TEST (CommandDispatcher, RepliesAndEffectsOfEveryCommand)
{
    const UserPresetFolder userFiles;
    // The maximum width depends on the display, so it is read from a throwaway editor. The height
    // follows at the fixed ratio: at 2048/765, a width of 1840 gives 687.3, which rounds to 687.
    const auto maximumWidth = [] { EditorUnderTest probe; return probe.editor->getConstrainer()->getMaximumWidth(); }();
    const auto largestHeight = static_cast<int> (std::lround (maximumWidth / Editor::aspectRatio));

    // Notes on some rows: 4294967299 is 2^32 + 3, so an empty reply with no load shows the value
    // is not cut to 32 bits. Resizing to 900 clamps to the 1024×383 minimum. A width of 1100 gives
    // 1100 × 765 / 2048 = 410.9, so 411. A note-on with data 300 and -5 ends up as a note-off for
    // a note that is not held, so nothing is queued.
    const std::vector<Case> cases {
        { "no arguments", {}, Reply::plain },
        { "snapshot", { "snapshot" }, Reply::plain },
        { "init with extra arguments", { "init", "x" }, Reply::init },
        { "a command in another case", { "Preset", 3 }, Reply::plain },
        { "an unknown command", { "bogus", 1, 2 }, Reply::plain },
        { "a command word that is no text", { 42 }, Reply::plain },

        { "preset alone", { "preset" }, Reply::plain },
        { "preset 3", { "preset", 3 }, Reply::empty, programBecomes (3) },
        { "preset -1", { "preset", -1 }, Reply::empty },
        { "preset past the list", { "preset", 100000 }, Reply::empty },
        { "preset beyond 32 bits", { "preset", juce::var (juce::int64 (4294967299LL)) }, Reply::empty },
        { "preset null", { "preset", juce::var() }, Reply::empty },
        { "preset as text", { "preset", "3" }, Reply::empty },

        { "set above 1", { "set", "cutoff", 1.7 }, Reply::plain, setsCutoffTo (1.0f) },
        { "set below 0", { "set", "cutoff", -0.2 }, Reply::plain, setsCutoffTo (0.0f) },
        { "set an integer", { "set", "cutoff", 1 }, Reply::plain, setsCutoffTo (1.0f) },
        { "set NaN", { "set", "cutoff", notANumber }, Reply::plain },
        { "set infinity", { "set", "cutoff", -anInfinity }, Reply::plain },
        { "set beyond float", { "set", "cutoff", 1.0e300 }, Reply::plain },
        { "set null (a NaN from the page)", { "set", "cutoff", juce::var() }, Reply::plain },
        { "set text", { "set", "cutoff", "0.5" }, Reply::plain },
        { "set an unknown id", { "set", "nope", 0.5 }, Reply::plain },
        { "set without a value", { "set", "cutoff" }, Reply::plain },

        { "begin", { "begin", "cutoff" }, Reply::plain,
          [] (const Effects& e) { EXPECT_EQ (e.host.entries, HostTraffic ({ "begin cutoff" })); } },
        { "begin an unknown id", { "begin", "nope" }, Reply::plain },
        { "end without begin", { "end", "cutoff" }, Reply::plain },

        { "midi note-on", { "midi", 144, 60, 100 }, Reply::plain, queuesOne },
        { "midi note-on on channel 2", { "midi", 145, 60, 100 }, Reply::plain, queuesOne },
        { "midi data clamped to a note-off never held", { "midi", 144, 300, -5 }, Reply::plain },
        { "midi controller", { "midi", 176, 1, 64 }, Reply::plain, queuesOne },
        { "midi pitch bend", { "midi", 224, 0, 64 }, Reply::plain, queuesOne },
        { "midi note-off of a held note", { "midi", 128, 60, 0 }, Reply::plain, queuesOne, holdNote60 },
        { "midi note-on of velocity 0 for a held note", { "midi", 144, 60, 0 }, Reply::plain, queuesOne, holdNote60 },
        { "midi note-on of a held note", { "midi", 144, 60, 100 }, Reply::plain, {}, holdNote60 },
        { "midi with two operands", { "midi", 144, 60 }, Reply::plain },
        { "midi system exclusive", { "midi", 240, 1, 2 }, Reply::plain },
        { "midi real-time", { "midi", 255, 0, 0 }, Reply::plain },
        { "midi data byte as status", { "midi", 60, 60, 100 }, Reply::plain },
        { "midi negative status", { "midi", -112, 60, 100 }, Reply::plain },
        { "midi null status", { "midi", juce::var(), 60, 100 }, Reply::plain },
        { "midi text note", { "midi", 144, "60", 100 }, Reply::plain },

        { "resize 900", { "resize", 900 }, Reply::plain, sizeBecomes (1024, 383) },
        { "resize 1100", { "resize", 1100 }, Reply::plain, sizeBecomes (1100, 411) },
        { "resize 3000", { "resize", 3000 }, Reply::plain, sizeBecomes (maximumWidth, largestHeight) },
        { "resize text", { "resize", "wide" }, Reply::plain },
        { "resize alone", { "resize" }, Reply::plain },

        { "release", { "release" }, Reply::plain,
          [] (const Effects& e)
          {
              // Pushed after release. An empty queue shows that release cleared the held flag for
              // note 60, so this note-off is dropped.
              e.subject.processor.pushEditorMidi (0x80, 60, 0);
              EXPECT_EQ (e.queued(), 0) << "the note was released: its note-off is dropped";
          },
          holdNote60 },

        { "rate alone", { "rate" }, Reply::plain },
        { "rate text", { "rate", "up", "Some Preset" }, Reply::plain,
          [] (const Effects&) { EXPECT_EQ (PresetRatings::getInstance().getRating ("Some Preset"), 0); } },

        { "saveUser alone", { "saveUser" }, Reply::plain },
        { "saveUser blanks", { "saveUser", "   " }, Reply::notSaved },
        { "saveUser control character", { "saveUser", juce::String ("Bell") + juce::String::charToString (7) }, Reply::notSaved },
        { "saveUser a name", { "saveUser", "  Dispatched  " }, Reply::saved,
          [] (const Effects&)
          {
              // The preset list is read under its lock. The saved name appears trimmed, in the
              // User category.
              const juce::ScopedLock lock (getPresetListLock());
              const auto& list = getPresetList();
              EXPECT_TRUE (std::any_of (list.begin(), list.end(), [] (const Preset& p) { return p.name == "Dispatched" && p.category == "User"; }));
          } },
    };

    // Each case gets a fresh editor and processor, so no state leaks from one case to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorUnderTest subject;
        if (c.before)
            c.before (subject);
        // Attached after the setup, so only traffic caused by the call is logged.
        HostLog host (subject.processor);
        const Effects effects { subject, host, subject.processor.presetGeneration.load(), subject.processor.currentProgram, subject.editor->getBounds() };

        const auto reply = subject.call (c.arguments);
        EXPECT_EQ (kindOf (reply), c.reply);
        // Preset loads and resizes are posted rather than done during the call, so they only show
        // once messages are pumped.
        pumpMessages();
        (c.effect ? c.effect : expectUnchanged) (effects);
    }
}

// Nested begins and ends on one id reach the host only once, a set inside the open drag adds only
// a value, and any set outside a drag is bracketed by itself.
TEST (CommandDispatcher, GesturesBracketDragsAndASetOutsideOneGetsItsOwn)
{
    EditorUnderTest subject;
    HostLog host (subject.processor);

    for (const char* command : { "begin", "begin" })
        subject.call ({ command, "mDelayMix" });
    subject.call ({ "set", "mDelayMix", 0.25 });
    subject.call ({ "set", "cutoff", 0.5 });
    for (const char* command : { "end", "end" })
        subject.call ({ command, "mDelayMix" });
    subject.call ({ "set", "mDelayMix", 0.75 });

    EXPECT_EQ (host.of ("mDelayMix"), HostTraffic ({ "begin", "value", "end", "begin", "value", "end" }));
    EXPECT_EQ (host.of ("cutoff"), HostTraffic ({ "begin", "value", "end" }));
    // Matched ends leave no gesture open.
    EXPECT_TRUE (EditorInspector::openGestures (*subject.editor).empty());
}

TEST (CommandDispatcher, PostedLoadsAndResizesRunInOrderAndNotAfterTheEditorIsGone)
{
    EditorUnderTest subject;
    subject.call ({ "preset", 3 });
    subject.call ({ "preset", 5 });
    subject.call ({ "resize", 1024 });
    subject.call ({ "resize", 1150 });
    // Read before pumping, because both loads are still waiting.
    const int generation = subject.processor.presetGeneration.load();
    pumpMessages();
    EXPECT_EQ (subject.processor.currentProgram, 5);
    // Both loads ran, in order, so the later program wins.
    EXPECT_EQ (subject.processor.presetGeneration.load(), generation + 2);
    // The last resize wins: 1150 × 765 / 2048 = 429.6, which rounds to 430.
    EXPECT_EQ (subject.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (1150, 430));

    subject.call ({ "preset", 7 });
    subject.call ({ "resize", 1100 });
    // Destroying the editor before pumping means the posted load and resize never run, so the
    // program stays 5.
    subject.editor.reset();
    pumpMessages();
    EXPECT_EQ (subject.processor.currentProgram, 5);
}

TEST (CommandDispatcher, RatingsFromThePage)
{
    const UserPresetFolder userFiles;
    EditorUnderTest subject;
    auto& ratings = PresetRatings::getInstance();
    const auto rate = [&] (const std::vector<juce::var>& arguments) { subject.call (arguments); };

    // value, then the stored rating after it: above 0 up, below 0 down, 0 clears, a repeat keeps.
    const std::vector<std::pair<juce::var, int>> steps { { 1, 1 }, { 1, 1 }, { -3, 2 }, { -1, 2 }, { 5, 1 }, { 0, 0 }, { 0, 0 }, { -1, 2 }, { 1, 1 } };
    // A value above 0 stores 1 and a value below 0 stores 2, whatever its size. 0 clears to 0, and
    // repeating a value keeps what is stored.
    for (const auto& [value, stored] : steps)
    {
        rate ({ "rate", value, "Some Preset" });
        EXPECT_EQ (ratings.getRating ("Some Preset"), stored) << juce::JSON::toString (value);
    }

    // With no name, the rating goes to the current preset.
    rate ({ "rate", 1 });
    EXPECT_EQ (ratings.getRating (subject.processor.getCurrentPresetName()), 1);
    // With no current program, the rating is stored under "INIT".
    subject.processor.currentProgram = -1;
    rate ({ "rate", 1 });
    EXPECT_EQ (ratings.getRating ("INIT"), 1);

    // Names containing a tab or a line break are refused; the ratings file at the next test keeps
    // one tab-separated line per name.
    for (const char* name : { "A\tB", "A\nB", "A\rB" })
    {
        rate ({ "rate", 1, name });
        EXPECT_EQ (ratings.getRating (name), 0);
    }
}

// Two instances in one process (two tracks of one host) share the ratings store; B's page, opened
// before A's star, still shows the preset unstarred, so its user stars it too.
TEST (CommandDispatcher, AStarFromAPageThatHadNotSeenAnothersStarKeepsTheFavourite)
{
    const UserPresetFolder userFiles;
    // Both editors share the one ratings store.
    EditorUnderTest a, b;
    const juce::String name ("Floating Choir");
    // Reads the rating that the init reply lists for the preset, and fails the test if the preset
    // is missing.
    const auto shownBy = [&name] (EditorUnderTest& subject)
    {
        const auto snapshot = subject.call ({ "init" });
        for (const auto& entry : *snapshot["presets"].getArray())
            if (entry["name"].toString() == name)
                return static_cast<int> (entry["rating"]);
        ADD_FAILURE() << name << " is not in the program list";
        return -1;
    };
    const auto ratingsFile = PresetRatings::getInstance().getFile();

    EXPECT_EQ (shownBy (b), 0);
    a.call ({ "rate", 1, name });
    // b saw the preset unstarred, yet its star sets +1 rather than toggling it off.
    b.call ({ "rate", 1, name });
    // One line for the name, so the second star did not duplicate it.
    EXPECT_EQ (fileBytes (ratingsFile), "Floating Choir\t+1\r\n");
    EXPECT_EQ (shownBy (a), 1);
    EXPECT_EQ (shownBy (b), 1);

    // A clear from either page empties the file, and both pages see 0.
    b.call ({ "rate", 0, name });
    EXPECT_EQ (fileBytes (ratingsFile), "");
    EXPECT_EQ (shownBy (a), 0);
    EXPECT_EQ (shownBy (b), 0);
}

TEST (CommandDispatcher, ASaveThatWouldReplaceAnotherPresetIsRefused)
{
    const UserPresetFolder userFiles;
    EditorUnderTest subject;
    EXPECT_TRUE (static_cast<bool> (subject.call ({ "saveUser", "AC/DC" })["saved"]));
    // Both names map to one file name.
    EXPECT_FALSE (static_cast<bool> (subject.call ({ "saveUser", "ACDC" })["saved"]));
    // Saving again under the same name is allowed; only a different name that lands on the same
    // file is refused.
    EXPECT_TRUE (static_cast<bool> (subject.call ({ "saveUser", "AC/DC" })["saved"]));
}

TEST (CommandDispatcher, AFullQueueDropsTheEventAndReleasesThePagesNotes)
{
    EditorUnderTest subject;
    // Note 60 is now held by the page.
    subject.call ({ "midi", 144, 60, 100 });
    // Fills the queue up to capacity - 1 with controllers; taking i modulo 128 keeps every value a
    // valid data byte.
    for (int i = 1; i < TolvarinProcessor::editorMidiCapacity - 1; ++i)
        subject.call ({ "midi", 176, 1, i % 128 });
    ASSERT_EQ (subject.processor.editorMidiFifo.getNumReady(), TolvarinProcessor::editorMidiCapacity - 1);

    // This note-on finds no room, so it is dropped and the count does not change.
    subject.call ({ "midi", 144, 62, 100 });
    EXPECT_EQ (subject.processor.editorMidiFifo.getNumReady(), TolvarinProcessor::editorMidiCapacity - 1);
    subject.processor.editorMidiFifo.reset();
    // The queue was emptied first, so a count of 0 shows that the dropped event also cleared the
    // held flag of note 60.
    subject.call ({ "midi", 128, 60, 0 });
    EXPECT_EQ (subject.processor.editorMidiFifo.getNumReady(), 0) << "every held flag was cleared";
}
