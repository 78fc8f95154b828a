// The state-file commands open real dialogs: these tests run in a program of their own that holds
// the display alone (tests/CMakeLists.txt).
#include "editor_web/EditorUnderTest.h"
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
    runPostedCalls();
}

TEST (StateChooser, ClosingTheEditorWhileADialogIsOpenIsSafe)
{
    EditorUnderTest subject;
    const int generation = subject.processor.presetGeneration.load();
    subject.call ({ "load" });
    runPostedCalls();

    subject.editor.reset();
    runPostedCalls();
    EXPECT_EQ (subject.processor.presetGeneration.load(), generation);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0) << "the dialog went with the editor";
}
