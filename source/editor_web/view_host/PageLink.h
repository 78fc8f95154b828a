#pragma once

#include "HostLink.h"
#include <memory>
#include <vector>
#include <webkit2/webkit-web-extension.h>

// The page's link to the editor, inside WebKit's web process. It gives the page the post that the
// web view's glue calls, sends what the page posts straight to the editor over the socket the
// helper hands over, and hands the editor's replies to the page's glue on the page's own thread, in order.
// What the page posts before the socket arrives waits for it. With no socket, later documents get
// no post, and so no native function.
class PageLink
{
public:
    explicit PageLink (WebKitWebPage* page);
    ~PageLink();

private:
    static void windowObjectCleared (WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer self);
    static void socketReplied (GObject* page, GAsyncResult* result, gpointer self);
    static void postFromPage (JSCValue* message, gpointer target);
    static void dropPostTarget (gpointer target);
    static gboolean dropClosedLink (gpointer self);

    void connect (int socket);
    void giveUp (const char* why);
    void runInPage (const ViewFrame& frame);
    void deliverResult (const ViewFrame& frame);
    void completeAgain (const ViewFrame& frame);
    bool findGlueBackend();
    void forgetDocument();

    WebKitWebPage* page;
    // The main frame's script context for its current document: where the editor's replies go.
    JSCContext* document = nullptr;
    // The glue's backend object in that document, found at the first result.
    JSCValue* glueBackend = nullptr;
    GCancellable* asking = g_cancellable_new();
    std::unique_ptr<HostLink> link;
    std::vector<std::string> waiting;
    bool failed = false;
    guint dropSource = 0;
    // What each of the page's posts calls: this link, and nothing once it has gone. WebKit drops a page
    // whose helper died before the document's last handlers (blur, pagehide) have posted.
    std::shared_ptr<PageLink*> postTarget = std::make_shared<PageLink*> (this);
};
