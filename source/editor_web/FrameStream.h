#pragma once

#include "FrameQueue.h"
#include "ViewFrame.h"
#include <functional>
#include <memory>
#include <thread>

// The program's end of a socket that carries frames. Frames are read on the message thread, a few
// in each turn of its loop, so that a peer that floods the socket leaves the loop its other work; a
// writer thread sends, so that a peer that stops reading cannot stall the message thread, and what
// waits for it is bounded by queueLimitBytes. While that much waits, reading stops: a peer that asks
// without reading what it is answered costs nothing more until it reads. The
// stream owns the socket and closes it when it goes; it may go from inside its own callbacks.
class FrameStream
{
public:
    FrameStream (int socket, std::size_t maximumIncomingPayload, std::size_t queueLimitBytes,
                 std::function<void (const ViewFrame&)> onFrame, std::function<void()> onEnded);
    ~FrameStream();

    void send (std::string wireBytes);

    static constexpr int framesPerTurn = 8;

private:
    void startReading();
    void stopReading();
    void readAvailable();
    void writeQueued();

    int socket;
    ViewFrameDecoder decoder;
    std::function<void (const ViewFrame&)> frameHandler;
    // End of stream, a read error or a stream that broke the framing: called once.
    std::function<void()> endedHandler;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    bool reading = false, ended = false;

    FrameQueue queue;
    std::thread writer;

    FrameStream (const FrameStream&) = delete;
    FrameStream& operator= (const FrameStream&) = delete;
};
