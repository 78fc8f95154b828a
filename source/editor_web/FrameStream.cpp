#include "FrameStream.h"
#include <juce_events/juce_events.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

FrameStream::FrameStream (int socketToUse, std::size_t maximumIncomingPayload, std::size_t queueLimitBytes,
                          std::function<void (const ViewFrame&)> onFrame, std::function<void()> onEnded)
    : socket (socketToUse), decoder (maximumIncomingPayload), frameHandler (std::move (onFrame)),
      endedHandler (std::move (onEnded)), queue (queueLimitBytes)
{
    writer = std::thread ([this] { writeQueued(); });
    // The loop takes the callbacks of every ready socket before calling any: one of them may end this
    // stream before its own is called.
    juce::LinuxEventLoop::registerFdCallback (socket, [this, stillAlive = alive] (int)
    {
        if (*stillAlive)
            readAvailable();
    });
}

FrameStream::~FrameStream()
{
    *alive = false;
    juce::LinuxEventLoop::unregisterFdCallback (socket);
    // Unblocks a send in progress; the peer reads the end of its stream.
    shutdown (socket, SHUT_RDWR);
    queue.close();
    writer.join();
    ::close (socket);
}

void FrameStream::send (std::string wireBytes)
{
    queue.push (std::move (wireBytes));
}

void FrameStream::writeQueued()
{
    while (const auto bytes = queue.pop())
    {
        for (std::size_t sent = 0; sent < bytes->size();)
        {
            const auto result = ::send (socket, bytes->data() + sent, bytes->size() - sent, MSG_NOSIGNAL);
            if (result > 0)
                sent += static_cast<std::size_t> (result);
            else if (! (result < 0 && errno == EINTR))
                return; // the reader sees the stream end
        }
    }
}

void FrameStream::readAvailable()
{
    // Copies: either handler may end this stream, and with it the handlers themselves.
    const auto stillAlive = alive;
    const auto onFrame = frameHandler;
    const auto onEnded = endedHandler;
    char chunk[65536];
    for (;;)
    {
        const auto received = recv (socket, chunk, sizeof (chunk), MSG_DONTWAIT);
        if (received > 0)
        {
            decoder.feed (chunk, static_cast<std::size_t> (received));
            while (auto frame = decoder.next())
            {
                onFrame (*frame);
                if (! *stillAlive)
                    return;
            }
            if (! decoder.isBroken())
                continue;
        }
        else if (received < 0 && errno == EINTR)
        {
            continue;
        }
        else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            return;
        }

        juce::LinuxEventLoop::unregisterFdCallback (socket);
        onEnded();
        return;
    }
}
