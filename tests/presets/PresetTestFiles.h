#pragma once

#include <juce_core/juce_core.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>

// A fresh folder of its own under the temporary directory, deleted with its contents (links are
// removed, never followed). Tests run as parallel processes, hence the unique name.
struct TemporaryFolder
{
    TemporaryFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("marivelt-presets-" + juce::Uuid().toString()))
    {
        root.createDirectory();
    }

    ~TemporaryFolder() { root.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File root;
};

inline std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return { static_cast<const char*> (data.getData()), data.getSize() };
}

// Runs work that a fault could stall for good (a read from a FIFO or a device, a parser that loops);
// a stall ends the test program with a message naming the test and the work, instead of hanging the run.
template <typename Work>
auto finishesWithin (std::chrono::seconds limit, Work work, const std::string& what = "work that must finish")
{
    auto result = std::async (std::launch::async, work);

    if (result.wait_for (limit) != std::future_status::ready)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf (stderr, "Stalled in %s.%s: %s did not finish within %d s\n", test != nullptr ? test->test_suite_name() : "?",
                      test != nullptr ? test->name() : "?", what.c_str(), static_cast<int> (limit.count()));
        std::_Exit (EXIT_FAILURE);
    }

    return result.get();
}
