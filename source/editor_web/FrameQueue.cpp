/*
 * A byte-bounded queue of frames under one mutex, shared with a writer thread. push appends and
 * wakes the writer, and pop blocks until a frame arrives or the queue closes. isFull records that
 * a reader waits for room, so that pop or close calls onRoom once.
 */
#include "FrameQueue.h"
#include <utility>

FrameQueue::FrameQueue (std::size_t byteLimit, std::function<void()> onRoom) : limit (byteLimit), roomHandler (std::move (onRoom)) {}

bool FrameQueue::push (std::string wireBytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The check is against the bytes already queued, so one frame may take the total past the
        // limit, but a frame is never split.
        if (closed || queuedBytes >= limit)
            return false;
        queuedBytes += wireBytes.size();
        frames.push_back (std::move (wireBytes));
    }
    changed.notify_one();
    return true;
}

std::optional<std::string> FrameQueue::pop()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return closed || ! frames.empty(); });
    if (closed)
        return std::nullopt;
    auto wireBytes = std::move (frames.front());
    frames.pop_front();
    queuedBytes -= wireBytes.size();
    const auto roomMade = roomWanted && queuedBytes < limit;
    if (roomMade)
        roomWanted = false;
    // The handler runs after the lock is released, so it may call back into the queue.
    guard.unlock();
    if (roomMade && roomHandler)
        roomHandler();
    return wireBytes;
}

void FrameQueue::close()
{
    bool roomMade = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;
        frames.clear();
        queuedBytes = 0;
        roomMade = std::exchange (roomWanted, false);
    }
    changed.notify_all();
    if (roomMade && roomHandler)
        roomHandler();
}

bool FrameQueue::isFull()
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto full = ! closed && queuedBytes >= limit;
    roomWanted = roomWanted || full;
    return full;
}
