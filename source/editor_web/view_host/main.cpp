// The web-view helper program: shows the editor's page in a plug window that the editor embeds, and
// carries the page's requests to the editor over the channel it inherits; the page's calls go over
// page sockets that it asks the editor for over a second inherited socket and hands to the page's
// extension. It ends when the channel closes or the editor's process goes away.
#include "ViewHost.h"
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace
{
struct Arguments
{
    int channel = -1;
    int pageSockets = -1;
    const char* userDataFolder = nullptr;
};

Arguments parse (int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument (argv[i]);
        if (argument.starts_with ("--channel="))
            arguments.channel = std::atoi (argv[i] + std::strlen ("--channel="));
        else if (argument.starts_with ("--page-sockets="))
            arguments.pageSockets = std::atoi (argv[i] + std::strlen ("--page-sockets="));
        else if (argument.starts_with ("--data="))
            arguments.userDataFolder = argv[i] + std::strlen ("--data=");
    }
    return arguments;
}

// Only the channel and the socket that brings page sockets may stay open: anything else inherited
// from a host is not ours to hold.
void closeInheritedDescriptors (int channel, int pageSockets)
{
    unsigned from = 3;
    for (const int kept : { std::min (channel, pageSockets), std::max (channel, pageSockets) })
    {
        if (kept < 3)
            continue;
        if (static_cast<unsigned> (kept) > from)
            close_range (from, static_cast<unsigned> (kept - 1), 0);
        from = static_cast<unsigned> (kept) + 1;
    }
    close_range (from, ~0U, 0);
    // Nor may WebKit's processes inherit them: page sockets reach the web process by hand.
    for (const int kept : { channel, pageSockets })
        if (kept >= 3)
            fcntl (kept, F_SETFD, FD_CLOEXEC);
}

// WebKit's web and network processes are the helper's only children.
bool hasChildProcesses()
{
    auto* processes = opendir ("/proc");
    if (processes == nullptr)
        return false;
    const auto self = getpid();
    bool found = false;
    while (auto* entry = readdir (processes))
    {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[300];
        std::snprintf (path, sizeof (path), "/proc/%s/stat", entry->d_name);
        auto* stat = std::fopen (path, "r");
        if (stat == nullptr)
            continue;
        char line[512] {};
        const auto length = std::fread (line, 1, sizeof (line) - 1, stat);
        std::fclose (stat);
        // "pid (name) state ppid ...": the name may hold anything, so the fields start after the last ')'.
        const char* fields = length > 0 ? std::strrchr (line, ')') : nullptr;
        int parent = 0;
        if (fields != nullptr && std::sscanf (fields, ") %*c %d", &parent) == 1 && parent == self)
        {
            found = true;
            break;
        }
    }
    closedir (processes);
    return found;
}

struct MainLoop
{
    // The page leaves first, so that what its pagehide stores is kept; a page or web process that
    // does not answer holds the helper no longer than this, well within the editor's wait for it.
    static constexpr guint leaveWithinMilliseconds = 2000;

    GMainLoop* loop = g_main_loop_new (nullptr, FALSE);
    pid_t parent = getppid();
    ViewHost* host = nullptr;
    bool leaving = false;
    bool ended = false;

    void leave()
    {
        if (leaving)
            return;
        leaving = true;
        if (host == nullptr)
        {
            end();
            return;
        }
        g_timeout_add (leaveWithinMilliseconds, endNow, this);
        host->close ([this] { g_timeout_add (10, endOnceWebKitHasEnded, this); });
    }

    void end()
    {
        ended = true;
        g_main_loop_quit (loop);
    }

    // Ending its network session, WebKit's network process writes the page's storage out.
    static gboolean endOnceWebKitHasEnded (gpointer self)
    {
        if (hasChildProcesses())
            return G_SOURCE_CONTINUE;
        static_cast<MainLoop*> (self)->end();
        return G_SOURCE_REMOVE;
    }

    static gboolean endNow (gpointer self)
    {
        static_cast<MainLoop*> (self)->end();
        return G_SOURCE_REMOVE;
    }

    // A copy of the editor's end of the channel left in another process would keep it open.
    static gboolean checkParent (gpointer self)
    {
        auto& mainLoop = *static_cast<MainLoop*> (self);
        if (getppid() == mainLoop.parent)
            return G_SOURCE_CONTINUE;
        mainLoop.leave();
        return G_SOURCE_REMOVE;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = parse (argc, argv);
    if (arguments.channel < 3)
        return 2;
    closeInheritedDescriptors (arguments.channel, arguments.pageSockets);
    std::signal (SIGPIPE, SIG_IGN);
    // WebKit's processes inherit this: one garbage-collection marker thread, not seven that wake
    // about 130 times a second each on an idle page without collecting.
    setenv ("JSC_numberOfGCMarkers", "1", 1);

    // The plug is an X window: the embedding editor speaks XEmbed only.
    gdk_set_allowed_backends ("x11");
    if (! gtk_init_check (&argc, &argv))
        return 1;

    MainLoop mainLoop;
    g_timeout_add_seconds (1, MainLoop::checkParent, &mainLoop);
    {
        ViewHost host (arguments.channel, arguments.pageSockets >= 3 ? arguments.pageSockets : -1, arguments.userDataFolder, [&mainLoop] { mainLoop.leave(); });
        mainLoop.host = &host;
        if (! mainLoop.ended)
            g_main_loop_run (mainLoop.loop);
    }
    g_main_loop_unref (mainLoop.loop);
    return 0;
}
