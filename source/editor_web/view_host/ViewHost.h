#pragma once

#include "HostLink.h"
#include "PageSocketSupply.h"
#include <cstdint>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <map>
#include <webkit2/webkit2.h>

// The web view in a plug window that the editor embeds. Every request under the resource root goes to
// the editor, and every request gets an answer: the editor's bytes, or an error that the page sees as
// a failed load. The page's calls do not pass here: the page's extension in WebKit's web process
// asks for a socket to the editor, and carries them itself. When that process crashes, the page loads
// again in a new one, which asks for a socket of its own.
class ViewHost
{
public:
    // userDataFolder: where the page's local storage lives; null keeps nothing on disk.
    // pageSockets: where the page sockets for the page's extension come from; -1 for none.
    ViewHost (int socketToEditor, int pageSockets, const char* userDataFolder, std::function<void()> onChannelClosed);
    ~ViewHost();

    // Leaves the page as a browser leaves it, so that its pagehide handlers run and what they store
    // can reach the disk, then lets go of the view and calls done, once. The caller bounds the wait.
    void close (std::function<void()> done);

    static constexpr const char* resourceRoot = "juce://juce.backend";

private:
    void handleFrame (const ViewFrame& frame);
    void answerRequest (std::uint32_t requestId, const char* mimeType, GBytes* data);
    void failRequest (WebKitURISchemeRequest* request);

    static void serveRequest (WebKitURISchemeRequest* request, gpointer self);
    static gboolean handOverPageSocket (WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static void replyWithPageSocket (WebKitUserMessage* ask, int pageSocket);
    static void webProcessTerminated (WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static void pageLoadChanged (WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer);
    static void closingLoadChanged (WebKitWebView*, WebKitLoadEvent event, gpointer self);
    void letGoOfView();
    void dropPendingRequests();

    HostLink link;
    PageSocketSupply pageSockets;
    bool pageSocketAsked = false;
    WebKitUserContentManager* userContent = nullptr;
    WebKitWebView* view = nullptr;
    GtkWidget* plug = nullptr;
    std::map<std::uint32_t, WebKitURISchemeRequest*> pendingRequests;
    std::uint32_t nextRequestId = 0;
    std::function<void()> onClosed;
    bool closing = false;
};
