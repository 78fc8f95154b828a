/*
 * Carries ViewFrames both ways over a non-blocking socket, driven by GLib file-descriptor watches.
 * readReady drains the socket through readAvailable into the decoder and hands each whole frame to
 * frameHandler. send queues bytes in outgoing, with outgoingSent marking how far they have gone;
 * flush writes what the socket takes and arms writeWatch for the rest. Any end of file, socket
 * error or broken stream goes through close, which calls closedHandler at most once.
 */
#include "HostLink.h"
#include <cerrno>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

HostLink::HostLink (int socketToEditor, std::function<void (const ViewFrame&)> onFrame, std::function<void()> onClosed)
    : socket (socketToEditor), frameHandler (std::move (onFrame)), closedHandler (std::move (onClosed))
{
    // Without O_NONBLOCK, recv and send could stall the main loop instead of returning EAGAIN.
    fcntl (socket, F_SETFL, fcntl (socket, F_GETFL) | O_NONBLOCK);
    readWatch = g_unix_fd_add (socket, GIOCondition (G_IO_IN | G_IO_HUP | G_IO_ERR), readReady, this);
}

HostLink::~HostLink()
{
    if (readWatch != 0)
        g_source_remove (readWatch);
    if (writeWatch != 0)
        g_source_remove (writeWatch);
    ::close (socket);
}

void HostLink::send (std::string wireBytes)
{
    if (closed)
        return;
    // With everything already sent, the new bytes replace the buffer; with, say, 3 of 10 bytes
    // sent, they are appended after the 7 still waiting, so order is kept.
    if (outgoingSent == outgoing.size())
    {
        outgoing = std::move (wireBytes);
        outgoingSent = 0;
    }
    else
    {
        outgoing.append (wireBytes);
    }
    // While writeWatch is armed, new bytes only wait for writeReady, so they cannot overtake older
    // ones.
    if (writeWatch == 0 && ! flush())
        close();
}

gboolean HostLink::readReady (gint, GIOCondition, gpointer self)
{
    auto& link = *static_cast<HostLink*> (self);
    if (link.readAvailable())
        return G_SOURCE_CONTINUE;
    // Returning G_SOURCE_REMOVE ends the watch, so its id is cleared first and the destructor does
    // not remove it a second time.
    link.readWatch = 0;
    link.close();
    return G_SOURCE_REMOVE;
}

gboolean HostLink::writeReady (gint, GIOCondition, gpointer self)
{
    auto& link = *static_cast<HostLink*> (self);
    if (! link.flush())
    {
        link.writeWatch = 0;
        link.close();
        return G_SOURCE_REMOVE;
    }
    if (link.outgoingSent < link.outgoing.size())
        return G_SOURCE_CONTINUE;
    link.writeWatch = 0;
    return G_SOURCE_REMOVE;
}

bool HostLink::readAvailable()
{
    char chunk[65536];
    for (;;)
    {
        const auto received = recv (socket, chunk, sizeof (chunk), 0);
        if (received > 0)
        {
            decoder.feed (chunk, static_cast<std::size_t> (received));
            while (auto frame = decoder.next())
            {
                frameHandler (*frame);
                // A handler may have closed the link, for instance through a failed send; no
                // further frames are delivered after that.
                if (closed)
                    return false;
            }
            if (decoder.isBroken())
                return false;
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // Zero bytes means the editor closed its end, and EAGAIN means the socket is drained; only
        // the latter keeps the watch alive.
        return received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool HostLink::flush()
{
    while (outgoingSent < outgoing.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        const auto sent = ::send (socket, outgoing.data() + outgoingSent, outgoing.size() - outgoingSent, MSG_NOSIGNAL);
        if (sent > 0)
        {
            outgoingSent += static_cast<std::size_t> (sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // At most one write watch exists at a time; writeReady calls flush again once the
            // socket can take more.
            if (writeWatch == 0)
                writeWatch = g_unix_fd_add (socket, G_IO_OUT, writeReady, this);
            return true;
        }
        return false;
    }
    outgoing.clear();
    outgoingSent = 0;
    return true;
}

void HostLink::close()
{
    // A second close, such as readReady's after a handler already closed the link, changes
    // nothing.
    if (closed)
        return;
    closed = true;
    closedHandler();
}
