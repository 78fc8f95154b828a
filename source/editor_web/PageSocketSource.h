#pragma once

#include "DescriptorPassing.h"
#include <juce_events/juce_events.h>
#include <functional>
#include <memory>

// The program's end of the socket over which the helper asks for page sockets. Each ask gets a fresh
// socket pair: one end goes to the helper, which hands it to the page's extension in WebKit's web
// process, and the other to onPageSocket, as the program's end of that page's stream. So a page that
// WebKit starts again after a crash gets a stream of its own, with nothing of the dead one's in it,
// and the helper needs no copy to hand out again. Every ask is answered, without a socket where none
// could be made, so that the helper may ask again; while the helper's buffer is full, the answer
// is tried again now and then, and further asks wait for it. Asks are read on the message thread; the
// source owns its socket and may go from inside onPageSocket.
class PageSocketSource : private juce::Timer
{
public:
    PageSocketSource (int socket, std::function<void (int programEnd)> onPageSocket);
    ~PageSocketSource() override;

private:
    // A host's run loop calls back for readable sockets only: room in the helper's buffer is
    // looked for on a timer.
    static constexpr int roomRetryMilliseconds = 50;

    void timerCallback() override;
    void listen (bool forAsks);
    void answerAsks();
    DescriptorPassing::Sent giveOut();

    int socket;
    std::function<void (int)> pageSocketHandler;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    bool listening = false, answerOwed = false;

    PageSocketSource (const PageSocketSource&) = delete;
    PageSocketSource& operator= (const PageSocketSource&) = delete;
};
