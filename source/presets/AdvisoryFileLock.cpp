#include "AdvisoryFileLock.h"
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr auto patience = std::chrono::seconds (3);
constexpr auto pollPause = std::chrono::milliseconds (1);

// Those waiting for the lock say so with a shared lock on the lock file's first byte: a record
// lock of the open file, which flock's lock does not see.
bool setWaitMark (int descriptor, short type)
{
    struct flock mark {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_len = 1;
    return fcntl (descriptor, F_OFD_SETLK, &mark) == 0;
}

bool othersWait (int descriptor)
{
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_len = 1;
    return fcntl (descriptor, F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK;
}
} // namespace

AdvisoryFileLock::AdvisoryFileLock (const juce::File& lockFile)
{
    // Non-blocking, so that a FIFO left in its place cannot stall the open.
    descriptor = open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0)
        return;

    // A newcomer lines up behind those already waiting. Taking the lock the moment it is free would
    // let an instance that changes one thing after another take it back each time it lets it go,
    // while the others wait out their time.
    const bool lineUp = othersWait (descriptor);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (bool first = true;; first = false)
    {
        held = (! first || ! lineUp) && flock (descriptor, LOCK_EX | LOCK_NB) == 0;
        if (held || std::chrono::steady_clock::now() >= deadline)
            break;
        if (first)
            setWaitMark (descriptor, F_RDLCK);
        std::this_thread::sleep_for (pollPause);
    }
    setWaitMark (descriptor, F_UNLCK);
}

AdvisoryFileLock::~AdvisoryFileLock()
{
    if (descriptor >= 0)
        close (descriptor); // releases the lock
}
