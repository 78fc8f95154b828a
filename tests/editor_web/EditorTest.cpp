/*
 * Tests the web editor against a channel that has no process behind it. It checks what the editor
 * sends when it opens, where its size limits come from, the background it shows before any page,
 * how it serves the start page and answers the native function, and what it lets go of when it
 * closes or when the page's link ends. Several tests compare HostLog traffic with what the page
 * left open.
 */
#include "EditorUnderTest.h"
#include "editor_web/PageResources.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST (Editor, OpensTheStartPageWithTheGlueAndAPrivateUserDataFolder)
{
    EditorUnderTest subject;
    // Construction sends exactly two frames, in this order: the user script, then navigation to
    // the start page.
    ASSERT_EQ (subject.log->sent.size(), 2u);
    EXPECT_EQ (subject.log->sent[0].kind, ViewFrame::Kind::addUserScript);
    // The script must declare the native function by this name for the page to call it.
    EXPECT_TRUE (juce::String (subject.log->sent[0].payload).contains ("__juce__functions: [\"marivelt\"]"));
    EXPECT_EQ (subject.log->sent[1].kind, ViewFrame::Kind::navigate);
    EXPECT_EQ (subject.log->sent[1].payload, "juce://juce.backend/marivelt-live.html?design=3");

    ASSERT_TRUE (subject.log->openedWith.has_value());
    EXPECT_EQ (subject.log->openedWith->getFileName(), "TolvarinMariveltZaza");
    struct stat status {};
    ASSERT_EQ (stat (subject.log->openedWith->getFullPathName().toRawUTF8(), &status), 0);
    // Masking with 0777 keeps only the permission bits, which must allow the owner alone.
    EXPECT_EQ (status.st_mode & 0777, 0700u);
}

TEST (Editor, TakesItsSizeLimitsFromThePrimaryDisplay)
{
    EditorUnderTest subject;
    std::optional<juce::Rectangle<int>> workArea;
    // Without a primary display the work area stays empty, as in the limits table.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        workArea = display->userArea;
    const auto limits = EditorSizeLimits::forWorkArea (workArea);

    auto* constrainer = subject.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1024);
    EXPECT_EQ (constrainer->getMinimumHeight(), 383);
    EXPECT_EQ (constrainer->getMaximumWidth(), limits.maximumWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), limits.maximumHeight);
    // The ratio 2048/765 ties every size the constrainer allows to the aspect ratio used in the
    // size tables.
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
    // Points on the editor with no page shown must all be the opaque background colour.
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
    // The request id must come back unchanged, so the page can match the response to its request.
    EXPECT_EQ (served->requestId, 5u);
    EXPECT_EQ (served->mimeType, "text/html");
    EXPECT_NE (served->data.find (PageResources::editionMarker), std::string::npos);

    // Promise id 7 is posted with an extra argument, which must be ignored.
    subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", R"(["snapshot", "ignored"])", 7));
    const auto completions = subject.log->sentOfKind (ViewFrame::Kind::result);
    ASSERT_EQ (completions.size(), 1u);
    const auto delivered = deliveredCompletion (completions[0]);
    EXPECT_EQ (static_cast<int> (delivered["promiseId"]), 7);
    // The result is the snapshot reply, carrying the current preset name.
    EXPECT_EQ (delivered["result"]["name"].toString(), subject.processor.getCurrentPresetName());
}

TEST (Editor, ClosingEndsTheGesturesThePageLeftOpenAndReleasesItsNotes)
{
    EditorUnderTest subject;
    HostLog host (subject.processor);
    // Gestures are inserted directly, as if the page had begun them; one of them is an unknown id.
    auto& open = EditorInspector::openGestures (*subject.editor);
    for (const auto* id : { "mDelayMix", "cutoff", "noSuchParameter" })
        open.insert (id);
    subject.processor.pushEditorMidi (0x90, 60, 100);
    ASSERT_EQ (subject.processor.editorMidiFifo.getNumReady(), 1);

    subject.editor.reset();

    // Each known id gets one end, in the set's sorted order. The unknown id produces no entry.
    EXPECT_EQ (host.entries, HostTraffic ({ "end cutoff", "end mDelayMix" }));
    // The page's note was released: its note-off finds no held note any more and is dropped.
    subject.processor.pushEditorMidi (0x80, 60, 0);
    // Only the earlier note-on is still queued.
    EXPECT_EQ (subject.processor.editorMidiFifo.getNumReady(), 1);
}

// A page whose link ends (crashed, or replaced by a fresh one) cannot let go of its key or end its
// drag: the editor does, as closing does, and the page that follows plays its own keys again.
TEST (Editor, APageWhoseLinkEndsLetsGoOfItsNotesAndGestures)
{
    EditorUnderTest subject;
    HostLog host (subject.processor);
    // Prepared so that processBlock runs the voices that held() inspects.
    subject.processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto block = [&]
    {
        juce::MidiBuffer midi;
        subject.processor.processBlock (buffer, midi);
    };
    // A key counts as held while a voice is sounding on that note and has not been released.
    const auto held = [&] (int note)
    {
        for (const auto& voice : subject.processor.engine.voices)
            if (voice.isSounding() && voice.note == note && ! voice.released)
                return true;
        return false;
    };

    subject.call ({ "begin", "cutoff" });
    subject.call ({ "midi", 0x90, 60, 100 });
    block();
    ASSERT_TRUE (held (60));

    // The page's link ends while the key and the drag are still open.
    subject.channel->onPageEnded();
    block();
    EXPECT_FALSE (held (60)) << "the dead page's key still sounds";
    // The open drag is ended exactly once.
    EXPECT_EQ (host.of ("cutoff"), HostTraffic ({ "begin", "end" }));

    subject.call ({ "midi", 0x90, 60, 100 });
    block();
    // A fresh page's note-on on the same key must sound again.
    EXPECT_TRUE (held (60)) << "the new page's key was taken for the dead page's";
    subject.editor.reset();
    EXPECT_EQ (host.of ("cutoff"), HostTraffic ({ "begin", "end" })) << "a gesture ended twice";
}

// The pitch wheel is spring-loaded: a page that goes while it holds the wheel bent has let go of it,
// whether the editor closes or the page's link ends. A wheel that the host moved since is the host's,
// and the mod wheel is not spring-loaded.
TEST (Editor, APageThatGoesLetsItsPitchWheelSpringBack)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorUnderTest&)> beforeThePageGoes;
        HostTraffic wheelTraffic; // what the host sees of the pitch wheel as the page goes
        float wheelAfter;         // normalised; 0.5 is the centre
    };
    // Host automation sets the normalised wheel to 0.8 directly on the parameter.
    const auto hostAutomates = [] (EditorUnderTest& s) { s.processor.parameters.getParameter ("pitchWheel")->setValue (0.8f); };
    // wheelTraffic is empty where nothing is left to undo: the wheel is already centred, or the
    // host moved it last.
    const std::vector<Case> cases {
        { "bent by the page", [] (EditorUnderTest& s) { s.call ({ "set", "pitchWheel", 0.99 }); }, { "begin", "value", "end" }, 0.5f },
        { "bent in a drag the page bracketed", [] (EditorUnderTest& s) { s.call ({ "begin", "pitchWheel" }); s.call ({ "set", "pitchWheel", 0.99 }); }, { "value", "end" }, 0.5f },
        { "bent, then centred by the page", [] (EditorUnderTest& s) { s.call ({ "set", "pitchWheel", 0.99 }); s.call ({ "set", "pitchWheel", 0.5 }); }, {}, 0.5f },
        { "bent by the page, then automated by the host", [&] (EditorUnderTest& s) { s.call ({ "set", "pitchWheel", 0.99 }); hostAutomates (s); }, {}, 0.8f },
        { "automated by the host alone", hostAutomates, {}, 0.8f },
    };

    // Each case runs twice: once with the editor closing, and once with the link ending.
    for (const bool linkEnds : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (linkEnds ? ", the page's link ended" : ", the editor closed"));
            EditorUnderTest subject;
            // The mod wheel is set first and must keep 0.7 with no host traffic, however the page
            // goes.
            subject.call ({ "set", "modWheel", 0.7 });
            c.beforeThePageGoes (subject);
            // Attached after the setup, so only the traffic caused by the page going is logged.
            HostLog host (subject.processor);

            if (linkEnds)
                subject.channel->onPageEnded();
            else
                subject.editor.reset();
            EXPECT_EQ (host.of ("pitchWheel"), c.wheelTraffic);
            EXPECT_NEAR (subject.value ("pitchWheel"), c.wheelAfter, 1.0e-4f);
            EXPECT_EQ (host.of ("modWheel"), HostTraffic {});
            EXPECT_NEAR (subject.value ("modWheel"), 0.7f, 1.0e-4f);

            if (linkEnds)
            {
                subject.editor.reset();
                // Closing after the link has ended must not repeat the wheel's traffic.
                EXPECT_EQ (host.of ("pitchWheel"), c.wheelTraffic) << "closing let go of the wheel a second time";
            }
        }
}
