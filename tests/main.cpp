#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
// The parameter tree and the hosting code need a message manager; no display is needed.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

// The user preset folder and the ratings file live under HOME: tests get a fresh one of their own,
// however they are started, and never see the user's presets.
std::filesystem::path useFreshHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "marivelt-test-home-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    setenv ("HOME", pattern.c_str(), 1);
    return pattern;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = useFreshHome();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    // A desktop service started on the program's behalf (dconf) may still be writing its cache into
    // the folder: the removal must not turn a passed run into a crash, and it tries again once.
    std::error_code notRemoved;
    for (int attempt = 0; attempt < 2 && std::filesystem::remove_all (home, notRemoved) == static_cast<std::uintmax_t> (-1); ++attempt)
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    return result;
}
