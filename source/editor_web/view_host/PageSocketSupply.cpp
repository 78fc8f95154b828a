#include "PageSocketSupply.h"
#include <cerrno>
#include <cstring>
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
        const auto pageSocket = supply.receive();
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

// The next page socket; -1 when none waits to be read, below -1 when the program is gone or the
// socket broke.
int PageSocketSupply::receive()
{
    char byte = 0;
    iovec data { &byte, 1 };
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int))] {};
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof (control);

    ssize_t received;
    do
        received = recvmsg (socket, &message, MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return -1;
    const auto* header = received == 1 ? CMSG_FIRSTHDR (&message) : nullptr;
    if (header == nullptr || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
        || header->cmsg_len != CMSG_LEN (sizeof (int)) || (message.msg_flags & MSG_CTRUNC) != 0)
        return -2;
    int pageSocket = -1;
    std::memcpy (&pageSocket, CMSG_DATA (header), sizeof (int));
    return pageSocket;
}

void PageSocketSupply::close()
{
    ::close (std::exchange (socket, -1));
    outstanding = 0;
    answer (-1);
}
