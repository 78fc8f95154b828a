#pragma once

#include "ViewFrame.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <string>

// The web view's link to whatever shows its page: the helper program in the deliverables, nothing
// at all in unit tests. Two ways run through it: to the helper, which shows the page and serves its
// files, and to the page itself, which calls the native functions. Frames arrive and are sent on the
// message thread.
class WebViewChannel
{
public:
    virtual ~WebViewChannel() = default;

    // Starts the link. The page keeps its local storage in userDataFolder; with none, nothing is kept.
    virtual void open (const juce::File& userDataFolder) = 0;
    virtual void send (std::string wireBytes) = 0;
    virtual void sendToPage (std::string wireBytes) = 0;

    std::function<void (const ViewFrame&)> onFrame;
    std::function<void (const ViewFrame&)> onPageFrame;
    // The page's link ended while the channel goes on (the page crashed or left, or a new page took its
    // place): nothing more comes from that page, and what it held is to be let go.
    std::function<void()> onPageEnded;
    // A new far end took the place of one that ended by itself: it knows nothing of what was sent before.
    std::function<void()> onRestarted;
    // The far end is gone for good: called once, and nothing arrives after it.
    std::function<void()> onClosed;
};
