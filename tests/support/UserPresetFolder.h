#pragma once

#include "presets/PresetRatings.h"
#include "presets/PresetTestFiles.h"
#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"

// A user preset folder and a ratings file of the test's own, empty at the start, which the
// module's library and ratings use while it lives: a test that saves or rates leaves nothing for
// the tests after it in the same program.
struct UserPresetFolder
{
    TemporaryFolder temporary;

    UserPresetFolder()
    {
        UserPresetLibrary::getInstance().setFolder (temporary.root.getChildFile ("User"));
        PresetRatings::getInstance().setFile (temporary.root.getChildFile ("ratings.tsv"));
    }

    ~UserPresetFolder()
    {
        UserPresetLibrary::getInstance().setFolder (UserPresetLibrary::getStandardFolder());
        PresetRatings::getInstance().setFile (PresetRatings::getStandardFile());
    }

    UserPresetFolder (const UserPresetFolder&) = delete;
    UserPresetFolder& operator= (const UserPresetFolder&) = delete;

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
