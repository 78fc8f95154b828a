#include "HelperProcessChannel.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// How long a helper may take to leave on its own once its channel closes, so that the page's
// storage is written out, before it is killed.
constexpr int gracefulExitMilliseconds = 2500;
// The page reads each reply before it counts on the next, and the largest (the first, with the
// descriptions) is a small part of this: a page that calls on without reading stops being read
// once this much waits for it.
constexpr std::size_t pageReplyLimit = 1 << 20;
// Only a new editor starts a new helper: a host makes one each time the editor is opened, the
// standalone program once, and again only when its state is reset.
constexpr const char* whileGivenUp = "the editor shows its background until a new one is made: in a host, by closing and opening "
                                     "the editor; in the standalone program, by starting it again (or by its \"Reset to default state\")";

void reap (pid_t process)
{
    for (int waited = 0; waited < gracefulExitMilliseconds; waited += 10)
    {
        const auto result = waitpid (process, nullptr, WNOHANG);
        if (result == process || (result < 0 && errno != EINTR))
            return;
        usleep (10000);
    }
    kill (process, SIGKILL);
    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR) {}
}
} // namespace

HelperProcessChannel::HelperProcessChannel (std::size_t queueLimitBytes, juce::File helperProgram)
    : program (std::move (helperProgram)), queueLimit (queueLimitBytes)
{
}

HelperProcessChannel::~HelperProcessChannel() { endHelper(); }

juce::File HelperProcessChannel::defaultHelperProgram()
{
    static const char anchor = 0;
    Dl_info info {};
    // For the main program dladdr may report argv[0], which need not be a full path.
    if (dladdr (&anchor, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/')
        return juce::File (juce::CharPointer_UTF8 (info.dli_fname)).getSiblingFile (helperName);
    return juce::File ("/proc/self/exe").getLinkedTarget().getSiblingFile (helperName);
}

void HelperProcessChannel::open (const juce::File& userDataFolder)
{
    userData = userDataFolder;
    if (! startHelper() && onClosed)
        onClosed();
}

bool HelperProcessChannel::startHelper()
{
    int ends[2], pageSocketEnds[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // Each ask and each socket given out is a message of its own.
    if (socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pageSocketEnds) != 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, ends[1], helperChannelDescriptor);
    posix_spawn_file_actions_adddup2 (&actions, pageSocketEnds[1], helperPageSocketsDescriptor);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

    // A host may block or ignore signals on its message thread; the helper starts from the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t noSignals, defaultSignals;
    sigemptyset (&noSignals);
    sigemptyset (&defaultSignals);
    for (int signalNumber : { SIGTERM, SIGINT, SIGHUP, SIGCHLD })
        sigaddset (&defaultSignals, signalNumber);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setsigdefault (&attributes, &defaultSignals);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const auto path = program.getFullPathName().toStdString();
    const auto channelArgument = "--channel=" + std::to_string (helperChannelDescriptor);
    const auto pageArgument = "--page-sockets=" + std::to_string (helperPageSocketsDescriptor);
    const auto dataArgument = "--data=" + userData.getFullPathName().toStdString();
    std::vector<char*> argv { const_cast<char*> (path.c_str()), const_cast<char*> (channelArgument.c_str()), const_cast<char*> (pageArgument.c_str()) };
    if (userData != juce::File())
        argv.push_back (const_cast<char*> (dataArgument.c_str()));
    argv.push_back (nullptr);

    pid_t process = 0;
    const auto spawnResult = posix_spawn (&process, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    ::close (ends[1]);
    ::close (pageSocketEnds[1]);

    if (spawnResult != 0)
    {
        ::close (ends[0]);
        ::close (pageSocketEnds[0]);
        return false;
    }

    helper = process;
    toHelper = std::make_unique<FrameStream> (ends[0], ViewFrameLimits::toEditor, queueLimit,
        [this] (const ViewFrame& frame) { if (onFrame) onFrame (frame); },
        [this] { helperEnded(); });
    pageSockets = std::make_unique<PageSocketSource> (pageSocketEnds[0], [this] (int programEnd) { linkPage (programEnd); });
    return true;
}

// The helper left while the channel is open: the editor is still shown, so another takes its place.
void HelperProcessChannel::helperEnded()
{
    // Its page went with it.
    if (toPage != nullptr)
        pageEnded();
    endHelper();

    if (restarts < restartsInARow)
    {
        ++restarts;
        if (startHelper())
        {
            if (onRestarted)
                onRestarted();
            return;
        }
        std::fprintf (stderr, "%s ended and could not be started again: %s\n", helperName, whileGivenUp);
    }
    else
    {
        std::fprintf (stderr, "%s ended again after %d new starts that linked no page: %s\n", helperName, restarts, whileGivenUp);
    }
    if (onClosed)
        onClosed();
}

// A page that ends, crashed or left, ends its stream: a page that WebKit creates next asks for a new
// one. A helper that got as far as a page works: its restarts in a row are counted afresh.
void HelperProcessChannel::linkPage (int programEnd)
{
    restarts = 0;
    if (toPage != nullptr)
        pageEnded();
    toPage = std::make_unique<FrameStream> (programEnd, ViewFrameLimits::toEditor, std::min (queueLimit, pageReplyLimit),
        [this] (const ViewFrame& frame) { if (onPageFrame) onPageFrame (frame); },
        [this] { pageEnded(); });
}

void HelperProcessChannel::pageEnded()
{
    toPage.reset();
    if (onPageEnded)
        onPageEnded();
}

void HelperProcessChannel::send (std::string wireBytes)
{
    if (toHelper != nullptr)
        toHelper->send (std::move (wireBytes));
}

void HelperProcessChannel::sendToPage (std::string wireBytes)
{
    if (toPage != nullptr)
        toPage->send (std::move (wireBytes));
}

void HelperProcessChannel::endHelper()
{
    if (helper == 0)
        return;

    // The helper reads the end of its channel and leaves; the page's web process goes with it.
    pageSockets.reset();
    toPage.reset();
    toHelper.reset();
    reap (helper);
    helper = 0;
}
