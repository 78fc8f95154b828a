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
    // there is none to be had. Where the program had none this time (at its descriptor limit, say),
    // it is asked again, less often the longer that lasts. A later ask replaces one still waiting,
    // which then gets nothing.
    void ask (std::function<void (int pageSocket)> received);

private:
    static constexpr guint firstRetryMilliseconds = 100;
    static constexpr guint longestRetryMilliseconds = 3200;

    static gboolean readReady (gint fd, GIOCondition condition, gpointer self);
    static gboolean askAgain (gpointer self);
    void sendAsk();
    void answer (int pageSocket);
    void close();

    int socket;
    guint readWatch = 0;
    guint retryTimer = 0;
    guint retryMilliseconds = firstRetryMilliseconds;
    std::function<void (int)> waiting;
    // Sockets asked for and not yet answered: those of replaced asks are closed as they come.
    int outstanding = 0;
};
