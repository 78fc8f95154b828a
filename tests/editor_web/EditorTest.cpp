#include "FakeWebViewChannel.h"
#include "editor_web/Editor.h"
#include "editor_web/PageResources.h"
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

// Reaches the gestures the page left open, which only the command dispatcher opens.
struct EditorInspector
{
    static std::set<juce::String>& openGestures (Editor& editor) { return editor.openGestures; }
};

namespace
{
struct GestureLog : juce::AudioProcessorListener
{
    std::map<int, int> begun, ended;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }
};

struct EditorUnderTest
{
    TolvarinProcessor processor;
    std::shared_ptr<FakeWebViewChannel::Log> log = std::make_shared<FakeWebViewChannel::Log>();
    FakeWebViewChannel* channel = nullptr;
    std::unique_ptr<Editor> editor;

    EditorUnderTest()
    {
        auto fake = std::make_unique<FakeWebViewChannel> (log);
        channel = fake.get();
        editor = std::make_unique<Editor> (processor, std::move (fake));
    }
};

int parameterIndex (TolvarinProcessor& processor, const juce::String& id)
{
    return processor.parameters.getParameter (id)->getParameterIndex();
}
} // namespace

TEST (Editor, OpensTheStartPageWithTheGlueAndAPrivateUserDataFolder)
{
    EditorUnderTest subject;
    ASSERT_EQ (subject.log->sent.size(), 2u);
    EXPECT_EQ (subject.log->sent[0].kind, ViewFrame::Kind::addUserScript);
    EXPECT_TRUE (juce::String (subject.log->sent[0].payload).contains ("__juce__functions: [\"marivelt\"]"));
    EXPECT_EQ (subject.log->sent[1].kind, ViewFrame::Kind::navigate);
    EXPECT_EQ (subject.log->sent[1].payload, "juce://juce.backend/marivelt-live.html?design=3");

    ASSERT_TRUE (subject.log->openedWith.has_value());
    EXPECT_EQ (subject.log->openedWith->getFileName(), "TolvarinMariveltZaza");
    struct stat status {};
    ASSERT_EQ (stat (subject.log->openedWith->getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0700u);
}

TEST (Editor, TakesItsSizeLimitsFromThePrimaryDisplay)
{
    EditorUnderTest subject;
    std::optional<juce::Rectangle<int>> workArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        workArea = display->userArea;
    const auto limits = EditorSizeLimits::forWorkArea (workArea);

    auto* constrainer = subject.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1024);
    EXPECT_EQ (constrainer->getMinimumHeight(), 383);
    EXPECT_EQ (constrainer->getMaximumWidth(), limits.maximumWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), limits.maximumHeight);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 2048.0 / 765.0);
    EXPECT_EQ (subject.editor->getWidth(), limits.initialWidth);
    EXPECT_EQ (subject.editor->getHeight(), limits.initialHeight);
    EXPECT_TRUE (subject.editor->isResizable());
    EXPECT_TRUE (subject.editor->isOpaque());
}

TEST (Editor, ShowsItsBackgroundWhereNoPageIsShown)
{
    EditorUnderTest subject;
    const auto snapshot = subject.editor->createComponentSnapshot (subject.editor->getLocalBounds());
    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (640, 240), juce::Point<int> (1000, 20) })
        EXPECT_EQ (snapshot.getPixelAt (point.x, point.y).getARGB(), 0xFF10110Fu) << point.toString();
}

TEST (Editor, ServesTheStartPageAndAnswersTheNativeFunction)
{
    EditorUnderTest subject;
    subject.channel->requestResource (5, "/marivelt-live.html?design=3");
    const auto found = subject.log->sentOfKind (ViewFrame::Kind::resourceFound);
    ASSERT_EQ (found.size(), 1u);
    const auto served = ServedResource::from (found[0]);
    ASSERT_TRUE (served.has_value());
    EXPECT_EQ (served->requestId, 5u);
    EXPECT_EQ (served->mimeType, "text/html");
    EXPECT_NE (served->data.find (PageResources::editionMarker), std::string::npos);

    subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", R"(["echo", "ping", 42])", 0));
    const auto completions = subject.log->sentOfKind (ViewFrame::Kind::evaluate);
    ASSERT_EQ (completions.size(), 1u);
    const auto delivered = deliveredCompletion (completions[0]);
    EXPECT_EQ (static_cast<int> (delivered["promiseId"]), 0);
    EXPECT_EQ (juce::JSON::toString (delivered["result"], true), R"(["echo", "ping", 42])");
}

TEST (Editor, ClosingEndsTheGesturesThePageLeftOpenAndReleasesItsNotes)
{
    EditorUnderTest subject;
    GestureLog gestures;
    subject.processor.addListener (&gestures);
    auto& open = EditorInspector::openGestures (*subject.editor);
    for (const auto* id : { "mDelayMix", "cutoff", "noSuchParameter" })
        open.insert (id);
    subject.processor.pushEditorMidi (0x90, 60, 100);
    ASSERT_EQ (subject.processor.editorMidiFifo.getNumReady(), 1);

    subject.editor.reset();

    EXPECT_EQ (gestures.ended[parameterIndex (subject.processor, "mDelayMix")], 1);
    EXPECT_EQ (gestures.ended[parameterIndex (subject.processor, "cutoff")], 1);
    int totalEnded = 0;
    for (const auto& [index, count] : gestures.ended)
        totalEnded += count;
    EXPECT_EQ (totalEnded, 2);
    // The page's note was released: its note-off finds no held note any more and is dropped.
    subject.processor.pushEditorMidi (0x80, 60, 0);
    EXPECT_EQ (subject.processor.editorMidiFifo.getNumReady(), 1);
    subject.processor.removeListener (&gestures);
}
