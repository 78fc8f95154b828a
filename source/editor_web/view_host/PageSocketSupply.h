#pragma once

#include <functional>
#include <glib.h>

// The helper's end of the socket over which it asks the program for page sockets, driven by the GLib
// main loop. Each socket it receives is the page's end of a fresh pair, for the helper to hand on.
class PageSocketSupply
{
public:
    // socket: -1 for none, and so no page sockets.
    explicit PageSocketSupply (int socket);
    ~PageSocketSupply();

    // Asks for a page socket and calls received once with it, the caller's to close, or with -1 when
    // there is none to be had. A later ask replaces one still waiting, which then gets nothing.
    void ask (std::function<void (int pageSocket)> received);

private:
    static gboolean readReady (gint fd, GIOCondition condition, gpointer self);
    void answer (int pageSocket);
    void close();

    int socket;
    guint readWatch = 0;
    std::function<void (int)> waiting;
    // Sockets asked for and not yet received: those of replaced asks are closed as they come.
    int outstanding = 0;
};
