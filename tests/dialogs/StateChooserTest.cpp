// The state-file commands open real dialogs: these tests run in a program of their own that holds
// the display alone (tests/CMakeLists.txt).
#include "editor_native/MessagePump.h"
#include "editor_native/RecordingContext.h"
#include "editor_web/EditorUnderTest.h"
#include "presets/PresetTestFiles.h"
#include <gtest/gtest.h>

TEST (StateChooser, SaveAndLoadAnswerAtOnceAndEachNewDialogReplacesTheLast)
{
    EditorUnderTest subject;
    EXPECT_EQ (EditorInspector::stateChooser (*subject.editor), nullptr);

    const auto reply = subject.call ({ "save" });
    EXPECT_TRUE (reply.hasProperty ("values")) << "the snapshot, at once";
    auto* first = EditorInspector::stateChooser (*subject.editor);
    ASSERT_NE (first, nullptr);

    subject.call ({ "load", "ignored" });
    auto* second = EditorInspector::stateChooser (*subject.editor);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    pumpMessages();
}

TEST (StateChooser, ClosingTheEditorWhileADialogIsOpenIsSafe)
{
    EditorUnderTest subject;
    const int generation = subject.processor.presetGeneration.load();
    subject.call ({ "load" });
    pumpMessages();

    subject.editor.reset();
    pumpMessages();
    EXPECT_EQ (subject.processor.presetGeneration.load(), generation);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << "the dialog went with the editor";
}

TEST (StateChooser, ASaveThatFailsIsToldInAMessageBox)
{
    ASSERT_TRUE (hasDisplay()) << "the message box needs a display; the test command runs the suite under Xvfb";
    EditorUnderTest subject;
    TemporaryFolder temporary;
    // The folder is gone by the time the dialog returns.
    const auto file = temporary.root.getChildFile ("gone").getChildFile ("Pad.mariveltstate");

    EditorInspector::stateFileChosen (*subject.editor, true, file);

    auto* box = modalAlertWindow();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save Marivelt state");
    juce::String painted;
    for (const auto& run : textsPaintedBy (*box))
        painted << run.text;
    EXPECT_TRUE (painted.removeCharacters (" ").contains (juce::String::fromUTF8 ("Couldnotsave\u201cPad.mariveltstate\u201d."))) << painted;
    box->exitModalState (0);
    pumpMessages();
}
