#include "AdvisoryFileLock.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr int attempts = 600;
constexpr int pauseMs = 5;
} // namespace

AdvisoryFileLock::AdvisoryFileLock (const juce::File& lockFile)
{
    // Non-blocking, so that a FIFO left in its place cannot stall the open.
    descriptor = open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0)
        return;

    for (int attempt = 0; attempt < attempts && ! held; ++attempt)
    {
        held = flock (descriptor, LOCK_EX | LOCK_NB) == 0;
        if (! held)
            juce::Thread::sleep (pauseMs);
    }
}

AdvisoryFileLock::~AdvisoryFileLock()
{
    if (descriptor >= 0)
        close (descriptor); // releases the lock
}
