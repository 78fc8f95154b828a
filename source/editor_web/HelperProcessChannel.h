#pragma once

#include "FrameQueue.h"
#include "WebViewChannel.h"
#include <sys/types.h>
#include <thread>

// Runs the helper program that shows the page and talks to it over a socket pair. The helper is
// started with posix_spawn (a bare fork would copy a host's whole process) and inherits only its end
// of the pair. Frames are read on the message thread; a writer thread sends, so that a helper that
// stops reading cannot stall the message thread, and what waits for it is bounded. Ending the channel
// ends the helper: its process is killed if it has not left on its own, and always reaped.
class HelperProcessChannel final : public WebViewChannel
{
public:
    // Frames for the helper are dropped while queueLimitBytes of them wait unsent.
    explicit HelperProcessChannel (std::size_t queueLimitBytes, juce::File helperProgram = defaultHelperProgram());
    ~HelperProcessChannel() override;

    void open (const juce::File& userDataFolder) override;
    void send (std::string wireBytes) override;

    // The helper's process id while the channel is open, else 0.
    pid_t getProcessId() const noexcept { return helper; }

    // The helper beside the module this code was loaded from: the standalone program, or the
    // plug-in's library inside its bundle.
    static juce::File defaultHelperProgram();
    static constexpr const char* helperName = "marivelt-view";
    static constexpr int helperChannelDescriptor = 3;

private:
    void readAvailable();
    void writeQueued();
    void endHelper();

    juce::File program;
    int socket = -1;
    pid_t helper = 0;
    ViewFrameDecoder decoder { ViewFrameLimits::toEditor };

    FrameQueue queue;
    std::thread writer;

    JUCE_DECLARE_NON_COPYABLE (HelperProcessChannel)
};
