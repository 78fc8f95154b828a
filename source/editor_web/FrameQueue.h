#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

// Frames waiting for a writer thread to send them to a peer. A peer that stops reading must not grow
// the program's memory without bound: past the byte limit further frames are dropped whole, so the
// stream stays cut at frame boundaries. An honest peer asks for no more than it reads, and never
// meets the limit.
class FrameQueue
{
public:
    explicit FrameQueue (std::size_t byteLimit);

    // Queues the frame while less than the limit waits; false where it was dropped (also once closed).
    bool push (std::string wireBytes);
    // Waits for the next frame; nothing once the queue is closed.
    std::optional<std::string> pop();
    // Drops what waits and wakes the writer for good.
    void close();

private:
    const std::size_t limit;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> frames;
    std::size_t queuedBytes = 0;
    bool closed = false;
};
