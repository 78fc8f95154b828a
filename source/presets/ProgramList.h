#pragma once

#include "Preset.h"
#include "UserPresetLibrary.h"
#include <vector>

// The one ordered list of presets the system offers, which every program index points into: the
// offered factory presets, then the user presets of a library in its order. Each effect module
// that is off has its Mix at 0 in the list; the sources keep their values.
class ProgramList
{
public:
    explicit ProgramList (UserPresetLibrary& library);

    // Rebuilds the list when the library has rescanned since the last call. The result, and any
    // reference into it, is valid until the next call; see getPresetListLock().
    const std::vector<Preset>& getPresets();

private:
    UserPresetLibrary& library;
    std::vector<Preset> presets;
    int presetListGeneration = -1;
};

// The module's list, on UserPresetLibrary::getInstance().
const std::vector<Preset>& getPresetList();

// The library's lock, which also guards the list: a rebuild or a save on the message thread must
// not overlap a read elsewhere (a host's program call, a second processor's constructor). Hold it
// from the call of getPresetList until the last read of the entries. It is recursive, and
// getPresetList takes it itself. Never take it on the audio thread.
juce::CriticalSection& getPresetListLock();
