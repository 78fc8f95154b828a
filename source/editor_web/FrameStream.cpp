#include "FrameStream.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

FrameStream::FrameStream (int socketToUse, std::size_t maximumIncomingPayload, std::size_t queueLimitBytes,
                          std::function<void (const ViewFrame&)> onFrame, std::function<void()> onEnded)
    : socket (socketToUse), decoder (maximumIncomingPayload), frameHandler (std::move (onFrame)),
      endedHandler (std::move (onEnded)),
      queue (queueLimitBytes, [this, stillAlive = alive]
             {
                 juce::MessageManager::callAsync ([this, stillAlive]
                 {
                     if (*stillAlive)
                         startReading();
                 });
             })
{
    writer = std::thread ([this] { writeQueued(); });
    startReading();
}

FrameStream::~FrameStream()
{
    *alive = false;
    stopReading();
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

void FrameStream::startReading()
{
    if (reading || ended)
        return;
    reading = true;
    // The loop takes the callbacks of every ready socket before calling any: one of them may end this
    // stream before its own is called.
    juce::LinuxEventLoop::registerFdCallback (socket, [this, stillAlive = alive] (int)
    {
        if (*stillAlive)
            readAvailable();
    });
}

void FrameStream::stopReading()
{
    if (reading)
        juce::LinuxEventLoop::unregisterFdCallback (socket);
    reading = false;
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
            {
                // The reader sees the stream end, also where it stopped to wait for this writer.
                queue.close();
                return;
            }
        }
    }
}

// The loop polls its sockets level-triggered: what is left in the socket brings the next turn here.
void FrameStream::readAvailable()
{
    // Copies: either handler may end this stream, and with it the handlers themselves.
    const auto stillAlive = alive;
    const auto onFrame = frameHandler;
    const auto onEnded = endedHandler;
    char chunk[65536];
    for (int handled = 0;;)
    {
        if (auto frame = decoder.next())
        {
            onFrame (*frame);
            if (! *stillAlive || ++handled == framesPerTurn)
                return;
            continue;
        }
        if (decoder.isBroken())
            break;
        // Its reply would have no room: the queue calls for more once the writer has made some.
        if (queue.isFull())
        {
            stopReading();
            return;
        }

        // No further than the frame begun, so that what waits stays in the socket for a later turn.
        const auto received = recv (socket, chunk, std::min (sizeof (chunk), decoder.bytesWanted()), MSG_DONTWAIT);
        if (received > 0)
            decoder.feed (chunk, static_cast<std::size_t> (received));
        else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else if (! (received < 0 && errno == EINTR))
            break;
    }
    stopReading();
    ended = true;
    onEnded();
}
