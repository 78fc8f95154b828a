#pragma once

#include <juce_events/juce_events.h>
#include <csignal>
#include <functional>

// Turns SIGINT and SIGTERM into a call on the message thread, so that Ctrl-C in a terminal or a
// session manager's kill quits through the same path as the window's close button. The handler only
// writes a byte to a pipe that the message loop watches. A second signal of the same kind ends the
// program at once, in case the quit path hangs.
class QuitOnSignal
{
public:
    explicit QuitOnSignal (std::function<void()> onSignal);
    ~QuitOnSignal();

private:
    static void handleSignal (int signalNumber);
    void drainPipe();

    std::function<void()> onSignal;
    int readEnd = -1;
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};
