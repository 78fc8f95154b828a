#pragma once

#include "ViewFrame.h"
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The program's end of a socket that carries frames. Frames are read on the message thread; a
// writer thread sends, so that a peer that stops reading cannot stall the message thread. The
// stream owns the socket and closes it when it goes; it may go from inside its own callbacks.
class FrameStream
{
public:
    FrameStream (int socket, std::size_t maximumIncomingPayload,
                 std::function<void (const ViewFrame&)> onFrame, std::function<void()> onEnded);
    ~FrameStream();

    void send (std::string wireBytes);

private:
    void readAvailable();
    void writeQueued();

    int socket;
    ViewFrameDecoder decoder;
    std::function<void (const ViewFrame&)> frameHandler;
    // End of stream, a read error or a stream that broke the framing: called once.
    std::function<void()> endedHandler;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    std::thread writer;
    std::mutex queueLock;
    std::condition_variable queueChanged;
    std::deque<std::string> queue;
    bool stopWriting = false;

    FrameStream (const FrameStream&) = delete;
    FrameStream& operator= (const FrameStream&) = delete;
};
