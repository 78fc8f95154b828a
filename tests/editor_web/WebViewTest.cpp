/*
 * Exercises WebView against FakeWebViewChannel, which logs every frame sent and lets a test inject
 * page messages, frames, resource requests and restarts. Opening the view passes the user data
 * folder to the channel. The view then sends the glue as a user script and the page to navigate
 * to, and replays both after a restart. Page invocations are parsed, checked and handed to the
 * registered native function, whose completion sends one result. A result equal to the previous
 * one is sent as a short frame naming that result's serial. Malformed calls are ignored, and calls
 * that cannot be carried out get an error result.
 */
#include "FakeWebViewChannel.h"
#include "editor_web/WebView.h"
#include "editor_web/WebViewScripts.h"
#include <gtest/gtest.h>

namespace
{
// One recorded native call: its arguments and the completion that answers the page.
struct Call
{
    juce::Array<juce::var> arguments;
    WebView::NativeFunctionCompletion completion;
};

struct ViewUnderTest
{
    // Shared, so the log stays readable after the view and its channel are destroyed.
    std::shared_ptr<FakeWebViewChannel::Log> log = std::make_shared<FakeWebViewChannel::Log>();
    // Non-owning; the view owns the channel once it is moved in.
    FakeWebViewChannel* channel = nullptr;
    std::vector<Call> calls;
    std::unique_ptr<WebView> view;

    explicit ViewUnderTest (bool withProvider = true, bool nativeIntegration = true)
    {
        auto options = WebView::Options()
                           .withNativeIntegrationEnabled (nativeIntegration)
                           .withNativeFunction ("marivelt", [this] (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion)
                                                { calls.push_back ({ arguments, std::move (completion) }); })
                           .withUserDataFolder (juce::File ("/somewhere/TolvarinMariveltZaza"));
        // The provider serves exactly one path, query included, whose bytes have a NUL in the
        // middle. Any other path gets nullopt.
        if (withProvider)
            options = options.withResourceProvider ([] (const juce::String& path) -> std::optional<WebView::Resource>
            {
                if (path != "/style.css?v=2")
                    return std::nullopt;
                return WebView::Resource { { std::byte ('a'), std::byte (0), std::byte ('b') }, "text/css" };
            });
        auto fake = std::make_unique<FakeWebViewChannel> (log);
        channel = fake.get();
        view = std::make_unique<WebView> (options, std::move (fake));
    }
};
} // namespace

TEST (WebView, InjectsTheGlueBeforeTheFirstPageLoads)
{
    ViewUnderTest subject;
    subject.view->goToURL ("juce://juce.backend/index.html");
    EXPECT_EQ (subject.log->openedWith, juce::File ("/somewhere/TolvarinMariveltZaza"));
    // Exactly two frames, with the glue first so it is in place before the page loads.
    ASSERT_EQ (subject.log->sent.size(), 2u);
    EXPECT_EQ (subject.log->sent[0].kind, ViewFrame::Kind::addUserScript);
    EXPECT_TRUE (juce::String (subject.log->sent[0].payload).contains ("__juce__functions: [\"marivelt\"]"));
    EXPECT_EQ (subject.log->sent[1].kind, ViewFrame::Kind::navigate);
    EXPECT_EQ (subject.log->sent[1].payload, "juce://juce.backend/index.html");
}

// A helper started afresh after the last one ended knows nothing: it is told the glue and the page again.
TEST (WebView, TellsARestartedChannelTheGlueAndThePageAgain)
{
    ViewUnderTest subject;
    subject.view->goToURL ("juce://juce.backend/index.html");
    const auto first = subject.log->sent;
    subject.log->sent.clear();
    // After a restart, the same frames go out again in the same order.
    subject.channel->onRestarted();
    ASSERT_EQ (subject.log->sent.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (subject.log->sent[i].kind, first[i].kind) << i;
        EXPECT_EQ (subject.log->sent[i].payload, first[i].payload) << i;
    }
}

TEST (WebView, AnswersEveryResourceRequest)
{
    ViewUnderTest withProvider;
    // Three requests: one served, one for an unknown path, and one to a view without a provider.
    withProvider.channel->requestResource (1, "/style.css?v=2");
    withProvider.channel->requestResource (2, "/missing.js");
    ViewUnderTest withoutProvider (false);
    withoutProvider.channel->requestResource (3, "/style.css?v=2");

    const auto found = withProvider.log->sentOfKind (ViewFrame::Kind::resourceFound);
    ASSERT_EQ (found.size(), 1u);
    const auto served = ServedResource::from (found[0]);
    ASSERT_TRUE (served.has_value());
    EXPECT_EQ (served->requestId, 1u);
    EXPECT_EQ (served->mimeType, "text/css");
    // The NUL survives: the data is three bytes long.
    EXPECT_EQ (served->data, std::string ("a\0b", 3));

    const auto missing = withProvider.log->sentOfKind (ViewFrame::Kind::resourceMissing);
    ASSERT_EQ (missing.size(), 1u);
    // A missing frame carries the request id it answers.
    EXPECT_EQ (ViewFrameReader (missing[0].payload).u32(), 2u);
    const auto missingWithoutProvider = withoutProvider.log->sentOfKind (ViewFrame::Kind::resourceMissing);
    ASSERT_EQ (missingWithoutProvider.size(), 1u);
    EXPECT_EQ (ViewFrameReader (missingWithoutProvider[0].payload).u32(), 3u);
}

TEST (WebView, RelaysInvocationsAndDeliversEachResultOnce)
{
    ViewUnderTest subject;
    // The params JSON array becomes vars: a string, a double and an object holding an array.
    subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", R"(["snapshot", 1.5, {"a": [true]}])", 4));
    ASSERT_EQ (subject.calls.size(), 1u);
    const auto& arguments = subject.calls[0].arguments;
    ASSERT_EQ (arguments.size(), 3);
    EXPECT_EQ (arguments[0].toString(), "snapshot");
    EXPECT_DOUBLE_EQ (static_cast<double> (arguments[1]), 1.5);
    EXPECT_TRUE (static_cast<bool> (arguments[2]["a"][0]));

    subject.calls[0].completion ("first");
    // Only the first completion reaches the page; the second is dropped.
    subject.calls[0].completion ("second");
    const auto completions = subject.log->sentOfKind (ViewFrame::Kind::result);
    ASSERT_EQ (completions.size(), 1u);
    const auto delivered = deliveredCompletion (completions[0]);
    EXPECT_EQ (static_cast<int> (delivered["promiseId"]), 4);
    EXPECT_EQ (delivered["result"].toString(), "first");
}

TEST (WebView, AResultLikeTheOneBeforeCrossesAsItsSerialAndIsSentWholeWhenThePageAsks)
{
    ViewUnderTest subject;
    // What reached the page last: "whole <promise> <serial>" or "again <promise> <serial>".
    const auto lastToPage = [&subject]
    {
        const auto& frame = subject.log->sent.back();
        ViewFrameReader reader (frame.payload);
        if (frame.kind == ViewFrame::Kind::result)
        {
            const auto serial = reader.u32();
            return "whole " + deliveredCompletion (frame)["promiseId"].toString() + " " + juce::String (serial.value_or (0));
        }
        const auto promiseId = reader.u32(), serial = reader.u32();
        return "again " + juce::String (promiseId.value_or (0)) + " " + juce::String (serial.value_or (0)) + (reader.rest().empty() ? "" : " and more");
    };
    const auto answer = [&subject, &lastToPage] (int promiseId, const juce::var& result)
    {
        subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", R"(["snapshot"])", promiseId));
        subject.calls.back().completion (result);
        return lastToPage();
    };
    const auto resend = [&subject, &lastToPage] (const char* message)
    {
        subject.channel->postFromPage (message);
        return lastToPage();
    };

    // Promise 1 goes whole as serial 1. Promise 2 repeats it, so it crosses as "again 2 1".
    // Promise 3 differs and gets serial 2. Promise 4 repeats that one.
    const auto first = answer (1, juce::Array<juce::var> { 0.5, "a" });
    EXPECT_EQ (first, "whole 1 1");
    EXPECT_EQ (answer (2, juce::Array<juce::var> { 0.5, "a" }), "again 2 1");
    const auto changed = answer (3, juce::Array<juce::var> { 0.25, "a" });
    EXPECT_EQ (changed, "whole 3 2");
    EXPECT_EQ (answer (4, juce::Array<juce::var> { 0.25, "a" }), "again 4 2");

    // A page that missed serial 2 (a reload, a lost frame) asks for promise 4 again: it comes whole.
    const auto whole = resend (R"({"eventId":"__juce__resend","payload":{"promiseId":4}})");
    // The resend is answered whole under a new serial, 3, and the next equal result refers to
    // serial 3.
    EXPECT_EQ (whole, "whole 4 3");
    const auto delivered = deliveredCompletion (subject.log->sentOfKind (ViewFrame::Kind::result).back());
    EXPECT_EQ (static_cast<int> (delivered["promiseId"]), 4);
    EXPECT_DOUBLE_EQ (static_cast<double> (delivered["result"][0]), 0.25);
    EXPECT_EQ (answer (5, juce::Array<juce::var> { 0.25, "a" }), "again 5 3");

    const auto sent = subject.log->sent.size();
    // The same request with the id as a string sends nothing at all.
    resend (R"({"eventId":"__juce__resend","payload":{"promiseId":"4"}})");
    EXPECT_EQ (subject.log->sent.size(), sent) << "a promise id that is no integer is no request";

    ViewUnderTest fresh;
    // A fresh view that has delivered nothing still answers a resend, with a null result.
    fresh.channel->postFromPage (R"({"eventId":"__juce__resend","payload":{"promiseId":0}})");
    const auto none = deliveredCompletion (fresh.log->sentOfKind (ViewFrame::Kind::result).back());
    EXPECT_EQ (static_cast<int> (none["promiseId"]), 0);
    EXPECT_TRUE (none["result"].isVoid()) << "nothing delivered yet: the promise resolves with null";
}

// The helper shows the page but has no say in its calls: they count only on the page's own way.
TEST (WebView, TakesCallsOnlyFromThePageAndAnswersThePage)
{
    ViewUnderTest subject;
    const auto call = FakeWebViewChannel::invocation ("marivelt", R"(["snapshot"])", 1).toStdString();
    // A message arriving over the helper's own path must not reach the native function.
    subject.channel->deliver (ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (call).finish());
    EXPECT_TRUE (subject.calls.empty()) << "a call from the helper's way was taken";

    subject.channel->deliverFromPage (ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (call).finish());
    ASSERT_EQ (subject.calls.size(), 1u);
    subject.calls.back().completion ("done");
    // The answer goes out on the page's path only.
    ASSERT_EQ (subject.log->sentToPage.size(), 1u);
    EXPECT_EQ (subject.log->sentToPage[0].kind, ViewFrame::Kind::result);
    EXPECT_EQ (deliveredCompletion (subject.log->sentToPage[0])["result"].toString(), "done");
}

TEST (WebView, IgnoresWhatIsNoInvocationItCouldAnswer)
{
    ViewUnderTest subject;
    const auto sentBefore = subject.log->sent.size();
    // Not JSON, JSON that is not an object, a completion event, an invocation without resultId,
    // and one whose resultId is a string: none may run or be answered.
    const juce::String messages[] {
        "not json at all {",
        "[1, 2, 3]",
        R"({"eventId":"__juce__complete","payload":{"name":"marivelt","params":[],"resultId":1}})",
        R"({"eventId":"__juce__invoke","payload":{"name":"marivelt","params":[]}})",
        R"({"eventId":"__juce__invoke","payload":{"name":"marivelt","params":[],"resultId":"1"}})",
    };
    for (const auto& message : messages)
        subject.channel->postFromPage (message);
    EXPECT_TRUE (subject.calls.empty());
    EXPECT_EQ (subject.log->sent.size(), sentBefore);

    // Without params the function still runs, with no arguments.
    subject.channel->postFromPage (R"({"eventId":"__juce__invoke","payload":{"name":"marivelt","resultId":9}})");
    ASSERT_EQ (subject.calls.size(), 1u);
    EXPECT_TRUE (subject.calls[0].arguments.isEmpty());
}

// The page waits on every call it makes: one the view cannot carry out is answered with an error.
TEST (WebView, AnswersACallItCannotCarryOutWithAnError)
{
    // 100,000 nested brackets.
    const juce::String deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    const struct
    {
        juce::String message;
        const char* what;
    } cases[] {
        { FakeWebViewChannel::invocation ("marivelt", deep, 11), "nested 100,000 deep" },
        { FakeWebViewChannel::invocation ("marivelt", R"(["saveUser", "a\u0000b"])", 11), "holding U+0000" },
        { FakeWebViewChannel::invocation ("unknown", "[]", 11), "of an unknown function" },
        { FakeWebViewChannel::invocation ("Marivelt", "[]", 11), "of a name in the wrong case" },
    };
    for (const auto& c : cases)
    {
        // A fresh view for each case, so each case's completions are counted on their own.
        ViewUnderTest subject;
        subject.channel->postFromPage (c.message);
        EXPECT_TRUE (subject.calls.empty()) << c.what;
        const auto completions = subject.log->sentOfKind (ViewFrame::Kind::result);
        ASSERT_EQ (completions.size(), 1u) << c.what;
        const auto delivered = deliveredCompletion (completions[0]);
        EXPECT_EQ (static_cast<int> (delivered["promiseId"]), 11) << c.what;
        // The error member must hold a non-empty message.
        EXPECT_TRUE (delivered["result"]["error"].toString().isNotEmpty()) << c.what;
    }
}

TEST (WebView, AResultAfterTheViewIsGoneGoesNowhere)
{
    ViewUnderTest subject;
    subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", "[]", 0));
    ASSERT_EQ (subject.calls.size(), 1u);
    const auto sentBefore = subject.log->sent.size();
    // The view is destroyed before the completion runs, so the late completion must send nothing.
    subject.view.reset();
    subject.calls[0].completion ("late");
    EXPECT_EQ (subject.log->sent.size(), sentBefore);
}

TEST (WebView, WithoutNativeIntegrationThePageGetsNoGlueAndNoFunctions)
{
    // Native integration is off: no glue script is sent, and page invocations are not handed on.
    ViewUnderTest subject (true, false);
    EXPECT_TRUE (subject.log->sentOfKind (ViewFrame::Kind::addUserScript).empty());
    subject.channel->postFromPage (FakeWebViewChannel::invocation ("marivelt", "[]", 0));
    EXPECT_TRUE (subject.calls.empty());
}

TEST (WebView, GoesOnAfterItsChannelCloses)
{
    ViewUnderTest subject;
    // After the channel closes, the view still takes bounds and navigation and records the
    // navigation once, without adding child components.
    subject.channel->onClosed();
    subject.view->setBounds (0, 0, 300, 200);
    subject.view->goToURL ("juce://juce.backend/");
    EXPECT_EQ (subject.log->sentOfKind (ViewFrame::Kind::navigate).size(), 1u);
    EXPECT_EQ (subject.view->getNumChildComponents(), 0);
}
