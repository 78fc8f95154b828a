/*
 * Obtains page sockets from the program over a socket of its own. Each ask sends one zero byte and
 * raises outstanding; answers come back through DescriptorPassing in the order of the asks. Only
 * one callback waits at a time, so only the answer that brings outstanding to zero goes to it, and
 * earlier ones are closed. An answer carrying no descriptor schedules a retry, with the delay
 * doubling from 100 to 3200 ms, and a success resets the delay. When the socket ends, everything
 * is closed and the waiting callback gets -1.
 */
#include "PageSocketSupply.h"
#include "../DescriptorPassing.h"
#include <algorithm>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

PageSocketSupply::PageSocketSupply (int socketToEditor) : socket (socketToEditor)
{
    // With no socket no watch is set up, and every ask is answered with -1 at once through
    // sendAsk.
    if (socket < 0)
        return;
    fcntl (socket, F_SETFL, fcntl (socket, F_GETFL) | O_NONBLOCK);
    readWatch = g_unix_fd_add (socket, GIOCondition (G_IO_IN | G_IO_HUP | G_IO_ERR), readReady, this);
}

PageSocketSupply::~PageSocketSupply()
{
    if (readWatch != 0)
        g_source_remove (readWatch);
    if (retryTimer != 0)
        g_source_remove (retryTimer);
    if (socket >= 0)
        ::close (socket);
}

void PageSocketSupply::ask (std::function<void (int)> received)
{
    // A callback still waiting is called with -1 before the new one takes its place.
    answer (-1);
    waiting = std::move (received);
    sendAsk();
}

void PageSocketSupply::sendAsk()
{
    // An ask made while a retry is pending cancels the timer and asks at once.
    if (retryTimer != 0)
        g_source_remove (std::exchange (retryTimer, 0));
    const char request = 0;
    // MSG_DONTWAIT makes a full socket fail the ask with -1 instead of blocking.
    if (socket >= 0 && ::send (socket, &request, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
        ++outstanding;
    else
        answer (-1);
}

gboolean PageSocketSupply::askAgain (gpointer self)
{
    auto& supply = *static_cast<PageSocketSupply*> (self);
    supply.retryTimer = 0;
    supply.sendAsk();
    return G_SOURCE_REMOVE;
}

void PageSocketSupply::answer (int pageSocket)
{
    if (waiting)
        std::exchange (waiting, nullptr) (pageSocket);
}

gboolean PageSocketSupply::readReady (gint, GIOCondition, gpointer self)
{
    auto& supply = *static_cast<PageSocketSupply*> (self);
    for (;;)
    {
        const auto pageSocket = DescriptorPassing::receive (supply.socket);
        if (pageSocket == DescriptorPassing::nothingWaits)
            return G_SOURCE_CONTINUE;
        if (pageSocket == DescriptorPassing::ended)
        {
            supply.readWatch = 0;
            supply.close();
            return G_SOURCE_REMOVE;
        }
        // Answers arrive in the order of the asks: only the last one still has someone waiting.
        const auto forTheOneWaiting = --supply.outstanding == 0 && supply.waiting;
        if (pageSocket == DescriptorPassing::noneSent)
        {
            if (forTheOneWaiting)
            {
                supply.retryTimer = g_timeout_add (supply.retryMilliseconds, askAgain, self);
                // Successive delays run 100, 200, 400, 800, 1600, then 3200 ms for every retry
                // after that.
                supply.retryMilliseconds = std::min (2 * supply.retryMilliseconds, longestRetryMilliseconds);
            }
        }
        else if (forTheOneWaiting)
        {
            supply.retryMilliseconds = firstRetryMilliseconds;
            supply.answer (pageSocket);
        }
        else
        {
            ::close (pageSocket);
        }
    }
}

void PageSocketSupply::close()
{
    ::close (std::exchange (socket, -1));
    if (retryTimer != 0)
        g_source_remove (std::exchange (retryTimer, 0));
    // The answers still owed can no longer arrive.
    outstanding = 0;
    answer (-1);
}
