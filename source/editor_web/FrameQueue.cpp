#include "FrameQueue.h"

FrameQueue::FrameQueue (std::size_t byteLimit) : limit (byteLimit) {}

bool FrameQueue::push (std::string wireBytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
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
    return wireBytes;
}

void FrameQueue::close()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;
        frames.clear();
        queuedBytes = 0;
    }
    changed.notify_all();
}
