#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Frames waiting for a writer thread to send them to a peer. A peer that stops reading must not grow
// the program's memory without bound: past the byte limit further frames are dropped whole, so the
// stream stays cut at frame boundaries. An honest peer asks for no more than it reads, and never
// meets the limit; a reader that asks isFull before each request it answers drops none.
class FrameQueue
{
public:
    // onRoom: called on the writer's thread, see isFull.
    explicit FrameQueue (std::size_t byteLimit, std::function<void()> onRoom = {});

    // Queues the frame while less than the limit waits; false where it was dropped (also once closed).
    bool push (std::string wireBytes);
    // Waits for the next frame; nothing once the queue is closed.
    std::optional<std::string> pop();
    // Drops what waits and wakes the writer for good.
    void close();

    // Whether the limit is met. Where it is, onRoom is called once as soon as it no longer is, or the
    // queue closes.
    bool isFull();

private:
    const std::size_t limit;
    const std::function<void()> roomHandler;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> frames;
    std::size_t queuedBytes = 0;
    bool closed = false;
    bool roomWanted = false;
};
