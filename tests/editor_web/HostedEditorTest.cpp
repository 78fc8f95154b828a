/*
 * Checks that destroying the hosted plugin's editor, and then the plugin, ends the helper process
 * the editor starts. The helper is found by scanning /proc for live children of the test process
 * that carry its name. Children are counted once after the editor opens and again after both
 * objects are destroyed.
 */
#include "host/HostedPlugin.h"
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Running children of this process with the helper's name.
std::vector<pid_t> helperChildren()
{
    std::vector<pid_t> children;
    std::unique_ptr<DIR, int (*) (DIR*)> proc (opendir ("/proc"), closedir);
    while (auto* entry = readdir (proc.get()))
    {
        const auto process = std::atoi (entry->d_name);
        if (process <= 0)
            continue;
        std::ifstream stat ("/proc/" + std::to_string (process) + "/stat");
        std::string line;
        std::getline (stat, line);
        // The process name sits in parentheses and may itself hold one, so the last ')' ends it;
        // the state and parent id follow it.
        const auto open = line.find ('('), close = line.rfind (')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const auto name = line.substr (open + 1, close - open - 1);
        char state = 0;
        int parent = 0;
        std::sscanf (line.c_str() + close + 1, " %c %d", &state, &parent);
        if (parent == getpid() && name == "marivelt-view" && state != 'Z')
            children.push_back (process);
    }
    return children;
}
} // namespace

TEST (HostedEditor, UnloadingThePluginLeavesNoHelperBehind)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "the helper needs a display; the test command runs the suite under Xvfb";

    auto instance = HostedPlugin::instantiate();
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    const auto started = helperChildren();
    ASSERT_EQ (started.size(), 1u) << "the editor starts one helper from inside the bundle";

    // The editor is released before the plugin instance it was created from.
    editor.reset();
    instance.reset();
    EXPECT_TRUE (helperChildren().empty());
    // Signal 0 still succeeds on a zombie, so a failing kill shows the helper was also reaped, not
    // only left out of the scan.
    EXPECT_NE (kill (started[0], 0), 0) << "helper " << started[0] << " still exists";
}
