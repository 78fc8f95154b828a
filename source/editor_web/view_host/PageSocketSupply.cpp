#include "PageSocketSupply.h"
#include "../DescriptorPassing.h"
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

PageSocketSupply::PageSocketSupply (int socketToEditor) : socket (socketToEditor)
{
    if (socket < 0)
        return;
    fcntl (socket, F_SETFL, fcntl (socket, F_GETFL) | O_NONBLOCK);
    readWatch = g_unix_fd_add (socket, GIOCondition (G_IO_IN | G_IO_HUP | G_IO_ERR), readReady, this);
}

PageSocketSupply::~PageSocketSupply()
{
    if (readWatch != 0)
        g_source_remove (readWatch);
    if (socket >= 0)
        ::close (socket);
}

void PageSocketSupply::ask (std::function<void (int)> received)
{
    answer (-1);
    const char request = 0;
    if (socket < 0 || ::send (socket, &request, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
    {
        received (-1);
        return;
    }
    ++outstanding;
    waiting = std::move (received);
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
        if (pageSocket == -1)
            return G_SOURCE_CONTINUE;
        if (pageSocket < -1)
        {
            supply.readWatch = 0;
            supply.close();
            return G_SOURCE_REMOVE;
        }
        // Answers arrive in the order of the asks: only the last one still has someone waiting.
        if (--supply.outstanding == 0 && supply.waiting)
            supply.answer (pageSocket);
        else
            ::close (pageSocket);
    }
}

void PageSocketSupply::close()
{
    ::close (std::exchange (socket, -1));
    outstanding = 0;
    answer (-1);
}
