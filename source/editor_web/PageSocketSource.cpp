#include "PageSocketSource.h"
#include "DescriptorPassing.h"
#include <juce_events/juce_events.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

PageSocketSource::PageSocketSource (int socketToHelper, std::function<void (int)> onPageSocket)
    : socket (socketToHelper), pageSocketHandler (std::move (onPageSocket))
{
    // As with the frame streams, another socket's callback in the same turn may end this source first.
    juce::LinuxEventLoop::registerFdCallback (socket, [this, stillAlive = alive] (int)
    {
        if (*stillAlive)
            answerAsks();
    });
}

PageSocketSource::~PageSocketSource()
{
    *alive = false;
    juce::LinuxEventLoop::unregisterFdCallback (socket);
    ::close (socket);
}

void PageSocketSource::answerAsks()
{
    const auto stillAlive = alive;
    for (;;)
    {
        char ask = 0;
        const auto received = recv (socket, &ask, 1, MSG_DONTWAIT);
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The helper is gone; its channel says so to the program.
        if (received <= 0 || ! giveOut())
        {
            juce::LinuxEventLoop::unregisterFdCallback (socket);
            return;
        }
        if (! *stillAlive)
            return;
    }
}

// One byte carries the helper's end of a fresh pair; the program keeps no copy of it.
bool PageSocketSource::giveOut()
{
    int ends[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return true; // no socket this time: the page goes without, the helper may ask again

    const auto sent = DescriptorPassing::send (socket, ends[1]);
    ::close (ends[1]);
    if (! sent)
    {
        ::close (ends[0]);
        return false;
    }
    pageSocketHandler (ends[0]);
    return true;
}
