/*
 * Answers the helper's one-byte asks for page sockets on the message thread. listen turns the
 * descriptor callback on or off. answerAsks reads each ask and calls giveOut, which makes a pair,
 * passes one end and hands the other to the handler. When the helper's buffer is full, listening
 * stops and a timer tries the owed answer again. The shared alive flag lets queued callbacks see
 * that the source is gone.
 */
#include "PageSocketSource.h"
#include <juce_events/juce_events.h>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

PageSocketSource::PageSocketSource (int socketToHelper, std::function<void (int)> onPageSocket)
    : socket (socketToHelper), pageSocketHandler (std::move (onPageSocket))
{
    listen (true);
}

PageSocketSource::~PageSocketSource()
{
    *alive = false;
    listen (false);
    ::close (socket);
}

void PageSocketSource::listen (bool forAsks)
{
    // Calls that repeat the current state do nothing, so the socket is registered at most once.
    if (forAsks == listening)
        return;
    listening = forAsks;
    if (! forAsks)
    {
        juce::LinuxEventLoop::unregisterFdCallback (socket);
        return;
    }
    // As with the frame streams, another socket's callback in the same turn may end this source first.
    juce::LinuxEventLoop::registerFdCallback (socket, [this, stillAlive = alive] (int)
    {
        if (*stillAlive)
            answerAsks();
    });
}

void PageSocketSource::timerCallback()
{
    stopTimer();
    answerAsks();
}

void PageSocketSource::answerAsks()
{
    // A local copy, because the handler reached through giveOut may destroy this object, after
    // which no member can be read.
    const auto stillAlive = alive;
    for (;;)
    {
        if (! answerOwed)
        {
            char ask = 0;
            const auto received = recv (socket, &ask, 1, MSG_DONTWAIT);
            if (received < 0 && errno == EINTR)
                continue;
            if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                listen (true);
                return;
            }
            // The helper is gone; its channel says so to the program.
            if (received <= 0)
            {
                listen (false);
                return;
            }
            // Marks an ask as read but not yet answered, so a retry from the timer sends without
            // reading another byte.
            answerOwed = true;
        }

        const auto sent = giveOut();
        if (! *stillAlive)
            return;
        if (sent == DescriptorPassing::Sent::noRoom)
        {
            listen (false);
            // The ask stays owed: timerCallback re-enters answerAsks, which skips the read and
            // calls giveOut again.
            startTimer (roomRetryMilliseconds);
            return;
        }
        if (sent == DescriptorPassing::Sent::failed)
        {
            listen (false);
            return;
        }
        answerOwed = false;
    }
}

// One byte carries the helper's end of a fresh pair; the program keeps no copy of it.
DescriptorPassing::Sent PageSocketSource::giveOut()
{
    int ends[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        std::cerr << "Marivelt Zaza: no socket for the page this time (" << std::strerror (errno) << "); the helper asks again" << std::endl;
        // The answer then carries no socket, but the helper's ask is still met.
        return DescriptorPassing::send (socket, -1);
    }

    const auto sent = DescriptorPassing::send (socket, ends[1]);
    ::close (ends[1]);
    if (sent != DescriptorPassing::Sent::yes)
    {
        ::close (ends[0]);
        return sent;
    }
    // Called last, because the handler may destroy this source.
    pageSocketHandler (ends[0]);
    return sent;
}
