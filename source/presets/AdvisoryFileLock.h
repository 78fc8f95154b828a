#pragma once

#include <juce_core/juce_core.h>

// An exclusive advisory lock (flock) on a lock file, held while the object lives, so that
// instances writing one shared file take turns. flock excludes per open file, so two objects in
// one process exclude each other as two processes do. Waits 3 s at most: a holder that hangs must
// not hang the caller. Those waiting take turns with one that comes back for it at once.
class AdvisoryFileLock
{
public:
    explicit AdvisoryFileLock (const juce::File& lockFile);
    ~AdvisoryFileLock();

    AdvisoryFileLock (const AdvisoryFileLock&) = delete;
    AdvisoryFileLock& operator= (const AdvisoryFileLock&) = delete;

    // False when the lock file could not be opened or the lock was not had in time.
    bool isHeld() const { return held; }

private:
    int descriptor = -1;
    bool held = false;
};
