#pragma once

#include "FrameStream.h"
#include "PageSocketSource.h"
#include "WebViewChannel.h"
#include <sys/types.h>

// Runs the helper program that shows the page and talks to it over a socket pair. The helper is
// started with posix_spawn (a bare fork would copy a host's whole process) and inherits only its end
// of that pair and of a second one, over which it asks for a page socket for each page that WebKit's
// web process creates (PageSocketSource) and hands it to the page's extension there: the page's calls
// and their replies cross that socket alone, and holding its end is the only way to reach them. One
// page is linked at a time: a fresh page socket ends the stream of the one before. What waits to be
// sent to the helper or the page is bounded, so that a peer that stops reading cannot grow the
// program's memory. A helper that ends by itself is started again, up to restartsInARow times before a
// page links. Ending the channel ends the helper: its process is killed if it has not left on its own,
// and always reaped.
class HelperProcessChannel final : public WebViewChannel
{
public:
    // queueLimitBytes bounds what waits for each of the helper and the page.
    explicit HelperProcessChannel (std::size_t queueLimitBytes, juce::File helperProgram = defaultHelperProgram());
    ~HelperProcessChannel() override;

    void open (const juce::File& userDataFolder) override;
    void send (std::string wireBytes) override;
    void sendToPage (std::string wireBytes) override;

    // The helper's process id while the channel is open, else 0.
    pid_t getProcessId() const noexcept { return helper; }

    // The helper beside the module this code was loaded from: the standalone program, or the
    // plug-in's library inside its bundle.
    static juce::File defaultHelperProgram();
    static constexpr const char* helperName = "marivelt-view";
    static constexpr int helperChannelDescriptor = 3;
    static constexpr int helperPageSocketsDescriptor = 4;
    // WebKit's launcher ends the helper when a page process dies in its first moments; a helper that
    // ends this often without ever linking a page will not show one.
    static constexpr int restartsInARow = 3;

private:
    bool startHelper();
    void helperEnded();
    void endHelper();
    void linkPage (int programEnd);
    void pageEnded();

    juce::File program, userData;
    std::size_t queueLimit;
    pid_t helper = 0;
    // Helpers started again since a page last linked.
    int restarts = 0;
    std::unique_ptr<FrameStream> toHelper, toPage;
    std::unique_ptr<PageSocketSource> pageSockets;

    JUCE_DECLARE_NON_COPYABLE (HelperProcessChannel)
};
