// The web-view helper program: shows the editor's page in a plug window that the editor embeds, and
// carries the page's requests and calls to the editor over the channel it inherits. It ends when the
// channel closes or the editor's process goes away.
#include "ViewHost.h"
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace
{
struct Arguments
{
    int channel = -1;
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
        else if (argument.starts_with ("--data="))
            arguments.userDataFolder = argv[i] + std::strlen ("--data=");
    }
    return arguments;
}

// Only the channel may stay open: anything else inherited from a host is not ours to hold.
void closeInheritedDescriptors (int channel)
{
    if (channel > 3)
        close_range (3, static_cast<unsigned> (channel - 1), 0);
    close_range (static_cast<unsigned> (channel + 1), ~0U, 0);
}

struct MainLoop
{
    GMainLoop* loop = g_main_loop_new (nullptr, FALSE);
    pid_t parent = getppid();
    bool ended = false;

    void end()
    {
        ended = true;
        g_main_loop_quit (loop);
    }

    // A copy of the editor's end of the channel left in another process would keep it open.
    static gboolean checkParent (gpointer self)
    {
        auto& mainLoop = *static_cast<MainLoop*> (self);
        if (getppid() == mainLoop.parent)
            return G_SOURCE_CONTINUE;
        mainLoop.end();
        return G_SOURCE_REMOVE;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = parse (argc, argv);
    if (arguments.channel < 3)
        return 2;
    closeInheritedDescriptors (arguments.channel);
    std::signal (SIGPIPE, SIG_IGN);

    // The plug is an X window: the embedding editor speaks XEmbed only.
    gdk_set_allowed_backends ("x11");
    if (! gtk_init_check (&argc, &argv))
        return 1;

    MainLoop mainLoop;
    g_timeout_add_seconds (1, MainLoop::checkParent, &mainLoop);
    {
        ViewHost host (arguments.channel, arguments.userDataFolder, [&mainLoop] { mainLoop.end(); });
        if (! mainLoop.ended)
            g_main_loop_run (mainLoop.loop);
    }
    g_main_loop_unref (mainLoop.loop);
    return 0;
}
