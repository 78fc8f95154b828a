#pragma once

#include "../ViewFrame.h"
#include <functional>
#include <glib.h>
#include <string>

// The helper's end of the channel to the editor, driven by the GLib main loop. Writes never block:
// what the socket does not take waits for it to become writable, so reading goes on meanwhile.
class HostLink
{
public:
    HostLink (int socket, std::function<void (const ViewFrame&)> onFrame, std::function<void()> onClosed);
    ~HostLink();

    void send (std::string wireBytes);

private:
    static gboolean readReady (gint fd, GIOCondition condition, gpointer self);
    static gboolean writeReady (gint fd, GIOCondition condition, gpointer self);
    bool readAvailable();
    bool flush();
    void close();

    int socket;
    std::function<void (const ViewFrame&)> frameHandler;
    std::function<void()> closedHandler;
    ViewFrameDecoder decoder { ViewFrameLimits::toHelper };
    std::string outgoing;
    std::size_t outgoingSent = 0;
    guint readWatch = 0;
    guint writeWatch = 0;
    bool closed = false;
};
