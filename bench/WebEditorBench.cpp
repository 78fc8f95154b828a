// Prints what the editor's answers to the page cost on the message thread: the plain snapshot the
// page polls for about 14 times a second, and the "init" reply, each built and turned into the
// completion event that goes to the page.
#include "editor_web/Snapshot.h"
#include "editor_web/WebViewScripts.h"
#include "processor/TolvarinProcessor.h"
#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

// The whole event, as a reply unlike the one before goes to the page.
juce::String deliveredEvent (TolvarinProcessor& processor, bool withInit, int id)
{
    return WebViewScripts::completionEvent (id, WebViewScripts::toStrictJson (Snapshot::build (processor, withInit)));
}

void timeReplies (TolvarinProcessor& processor, bool withInit, int replies)
{
    std::size_t characters = 0;
    for (int i = 0; i < 3; ++i)
        characters = static_cast<std::size_t> (deliveredEvent (processor, withInit, i).length());

    const auto start = Clock::now();
    for (int i = 0; i < replies; ++i)
        deliveredEvent (processor, withInit, i);
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;

    std::printf ("%-22s %9.3f ms per reply (%zu characters)\n", withInit ? "\"init\" reply" : "plain snapshot reply",
                 elapsed.count() / replies, characters);
}
} // namespace

int main()
{
    TolvarinProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::printf ("targets: plain snapshot at most 0.2 ms, \"init\" at most 20 ms\n");
    timeReplies (processor, false, 2000);
    timeReplies (processor, true, 40);
    processor.releaseResources();
    return 0;
}
