#pragma once

#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"

// Each test starts and ends with an empty user folder. The folder lies in the fresh HOME the test
// program makes for itself, so the user's own presets are never touched.
struct UserPresetFolder
{
    UserPresetFolder() { empty(); }
    ~UserPresetFolder() { empty(); }

    static juce::File folder() { return UserPresetLibrary::getInstance().getFolder(); }
    static juce::File file (const juce::String& name) { return folder().getChildFile (name + ".marivelt"); }
    static int programCount() { return static_cast<int> (getPresetList().size()); }

    static void empty()
    {
        auto& library = UserPresetLibrary::getInstance();
        if (library.getFolder().existsAsFile())
            library.getFolder().deleteFile();
        library.getFolder().deleteRecursively();
        library.rescan();
    }
};
