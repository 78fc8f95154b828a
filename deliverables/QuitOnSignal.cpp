/*
 * Routes SIGINT and SIGTERM through a non-blocking pipe. The handler writes one byte, the JUCE
 * Linux event loop sees the read end readable, and drainPipe then empties the pipe and runs the
 * callback on the message thread. The destructor restores the earlier handlers before it closes
 * both ends.
 */
#include "QuitOnSignal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
    // The handler's only state: a plain int read in the handler, set before the handler is installed.
    volatile std::sig_atomic_t signalWriteEnd = -1;
}

QuitOnSignal::QuitOnSignal (std::function<void()> callback) : onSignal (std::move (callback))
{
    int ends[2];
    // If the pipe cannot be made, readEnd stays -1, no handler is installed and the destructor
    // does nothing.
    if (pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    signalWriteEnd = ends[1];
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { drainPipe(); }, POLLIN);

    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    // SA_RESETHAND puts the default action back after the first delivery, so a second signal of
    // that kind ends the process.
    action.sa_flags = static_cast<int> (SA_RESTART | SA_RESETHAND);
    sigaction (SIGINT, &action, &previousInterrupt);
    sigaction (SIGTERM, &action, &previousTerminate);
}

QuitOnSignal::~QuitOnSignal()
{
    if (readEnd < 0)
        return;

    sigaction (SIGINT, &previousInterrupt, nullptr);
    sigaction (SIGTERM, &previousTerminate, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    close (signalWriteEnd);
    signalWriteEnd = -1;
    close (readEnd);
}

void QuitOnSignal::handleSignal (int)
{
    // The write may change errno; restoring it keeps the interrupted code's errno intact.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write (signalWriteEnd, &byte, 1);
    errno = savedErrno;
}

void QuitOnSignal::drainPipe()
{
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so several queued bytes lead to a single
    // callback.
    while (read (readEnd, bytes, sizeof (bytes)) > 0) {}

    onSignal();
}
