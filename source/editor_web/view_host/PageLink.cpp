/*
 * Connects one web page inside WebKit's web process to the editor. The constructor listens for
 * window-object-cleared on the shared default script world and asks the view for a socket; the
 * reply either builds a HostLink, which first sends the queued posts, or sets failed. Each new
 * main-frame document gets a postMessage function whose data is a heap copy of postTarget, so
 * posts reach this link only while it exists. Frames from the editor go through runInPage to the
 * glue's backend object: results through emitByBackend, repeated results through completeAgain.
 */
#include "PageLink.h"
#include "PageSocketRequest.h"
#include <cstdint>
#include <cstdio>
#include <gio/gunixfdlist.h>
#include <utility>

PageLink::PageLink (WebKitWebPage* pageToLink) : page (pageToLink)
{
    g_signal_connect (webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK (windowObjectCleared), this);
    // The asking cancellable lets the destructor end this request if no reply has come before the
    // page goes.
    webkit_web_page_send_message_to_view (page, webkit_user_message_new (PageSocketRequest::name, nullptr), asking, socketReplied, this);
}

PageLink::~PageLink()
{
    *postTarget = nullptr;
    // The handler sits on the default script world, which every page in the process shares, so it
    // is removed by its data pointer.
    g_signal_handlers_disconnect_by_data (webkit_script_world_get_default(), this);
    // After cancelling, socketReplied sees G_IO_ERROR_CANCELLED and leaves the freed link
    // untouched.
    g_cancellable_cancel (asking);
    g_object_unref (asking);
    // A pending idle drop would otherwise run on a deleted link.
    if (dropSource != 0)
        g_source_remove (dropSource);
    forgetDocument();
}

void PageLink::forgetDocument()
{
    if (glueBackend != nullptr)
        g_object_unref (std::exchange (glueBackend, nullptr));
    if (document != nullptr)
        g_object_unref (std::exchange (document, nullptr));
}

// The post where the glue looks for it, as WebKit's own message handlers would put it; it runs
// before the document's scripts, the glue's included.
void PageLink::windowObjectCleared (WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer self)
{
    auto& pageLink = *static_cast<PageLink*> (self);
    // Because the script world is shared, the signal also fires for other pages and for subframes;
    // only this page's main frame counts.
    if (page != pageLink.page || ! webkit_frame_is_main_frame (frame))
        return;

    auto* context = webkit_frame_get_js_context_for_script_world (frame, world);
    // The previous document's context and backend are released. The returned context reference is
    // kept until forgetDocument, and the backend is looked up again lazily.
    pageLink.forgetDocument();
    pageLink.document = context;
    // After a failure the context is still kept, but the document gets no post.
    if (pageLink.failed)
        return;

    // Each function owns its own copy of the shared pointer, freed by dropPostTarget. That copy
    // keeps the PageLink* cell alive after this link is gone, when the destructor has set the cell
    // to null.
    auto* post = jsc_value_new_function (context, "postMessage", G_CALLBACK (postFromPage), new std::shared_ptr<PageLink*> (pageLink.postTarget),
                                         dropPostTarget, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
    auto* handler = jsc_value_new_object (context, nullptr, nullptr);
    jsc_value_object_set_property (handler, "postMessage", post);
    auto* handlers = jsc_value_new_object (context, nullptr, nullptr);
    jsc_value_object_set_property (handlers, "__JUCE__", handler);
    auto* namespaceObject = jsc_value_new_object (context, nullptr, nullptr);
    jsc_value_object_set_property (namespaceObject, "messageHandlers", handlers);
    jsc_context_set_value (context, "webkit", namespaceObject);
    // Once the values are reachable from the global webkit object, the local references are no
    // longer needed.
    for (auto* value : { namespaceObject, handlers, handler, post })
        g_object_unref (value);
}

void PageLink::socketReplied (GObject* page, GAsyncResult* result, gpointer self)
{
    GError* error = nullptr;
    auto* reply = webkit_web_page_send_message_to_view_finish (WEBKIT_WEB_PAGE (page), result, &error);
    if (reply == nullptr)
    {
        // Cancelled: the page, and this link with it, is gone.
        if (! g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            static_cast<PageLink*> (self)->giveUp (error->message);
        g_error_free (error);
        return;
    }

    auto& pageLink = *static_cast<PageLink*> (self);
    auto* descriptors = webkit_user_message_get_fd_list (reply);
    // Only the first descriptor is used; socket is -1 when the reply has no list, the list is
    // empty, or g_unix_fd_list_get fails.
    const int socket = descriptors != nullptr && g_unix_fd_list_get_length (descriptors) > 0 ? g_unix_fd_list_get (descriptors, 0, nullptr) : -1;
    g_object_unref (reply);
    if (socket < 0)
        pageLink.giveUp ("the helper has no socket to the editor");
    else
        pageLink.connect (socket);
}

void PageLink::connect (int socket)
{
    // The closed callback only schedules dropClosedLink, because HostLink calls it from inside its
    // own callbacks and must not be destroyed there.
    link = std::make_unique<HostLink> (socket, [this] (const ViewFrame& frame) { runInPage (frame); },
                                       [this] { dropSource = g_idle_add (dropClosedLink, this); });
    // Posts made before the socket arrived go out first, in the order they were made.
    for (auto& wireBytes : waiting)
        link->send (std::move (wireBytes));
    waiting.clear();
}

void PageLink::giveUp (const char* why)
{
    std::fprintf (stderr, "marivelt-view: the page has no native function: %s\n", why);
    failed = true;
    // The queue can never be sent, and postFromPage ignores later posts once failed is set.
    waiting.clear();
}

// The editor ended the socket: this end closes too, once the link's own callback has returned.
gboolean PageLink::dropClosedLink (gpointer self)
{
    auto& pageLink = *static_cast<PageLink*> (self);
    pageLink.dropSource = 0;
    pageLink.link.reset();
    return G_SOURCE_REMOVE;
}

void PageLink::dropPostTarget (gpointer target) { delete static_cast<std::shared_ptr<PageLink*>*> (target); }

void PageLink::postFromPage (JSCValue* message, gpointer target)
{
    // The data points to a shared pointer whose cell holds this link, or null once the link is
    // destroyed.
    auto* pageLink = **static_cast<std::shared_ptr<PageLink*>*> (target);
    if (pageLink == nullptr || pageLink->failed || ! jsc_value_is_string (message))
        return;
    char* text = jsc_value_to_string (message);
    const std::string_view payload (text);
    // Anything longer than the editor accepts would break the socket for every later call.
    if (payload.size() <= ViewFrameLimits::toEditor)
    {
        // The frame's payload is the post's text, as bytes.
        auto wireBytes = ViewFrameWriter (ViewFrame::Kind::pageMessage, payload.size()).bytes (payload).finish();
        if (pageLink->link != nullptr)
            pageLink->link->send (std::move (wireBytes));
        else
            pageLink->waiting.push_back (std::move (wireBytes));
    }
    g_free (text);
}

void PageLink::runInPage (const ViewFrame& frame)
{
    // Frames that come before a document exists, or before the glue has defined its backend, are
    // dropped.
    if (document == nullptr || ! findGlueBackend())
        return;
    if (frame.kind == ViewFrame::Kind::result)
        deliverResult (frame);
    else if (frame.kind == ViewFrame::Kind::repeatedResult)
        completeAgain (frame);
    // An exception thrown by the glue is cleared so that it does not linger into the next call.
    jsc_context_clear_exception (document);
}

bool PageLink::findGlueBackend()
{
    if (glueBackend != nullptr)
        return true;
    auto* glue = jsc_context_get_value (document, "__JUCE__");
    // If __JUCE__ is not yet an object, glueBackend stays null and the next frame looks again.
    if (jsc_value_is_object (glue))
        glueBackend = jsc_value_object_get_property (glue, "backend");
    g_object_unref (glue);
    if (glueBackend != nullptr && ! jsc_value_is_object (glueBackend))
        g_object_unref (std::exchange (glueBackend, nullptr));
    return glueBackend != nullptr;
}

namespace
{
// The ids travel as 32-bit words; the page numbers its promises as JavaScript integers.
double asNumber (std::uint32_t word) { return static_cast<double> (static_cast<std::int32_t> (word)); }
} // namespace

// Results are calls into the glue: evaluating a script instead would compile one for every result.
void PageLink::deliverResult (const ViewFrame& frame)
{
    ViewFrameReader reader (frame.payload);
    const auto serial = reader.u32();
    // A payload too short to hold the serial is ignored.
    if (! serial)
        return;
    const std::string json (reader.rest());
    // asNumber reads the word as signed: 5 becomes 5.0, and 0xFFFFFFFF becomes -1.0.
    if (auto* result = jsc_value_object_invoke_method (glueBackend, "emitByBackend", G_TYPE_STRING, "__juce__complete", G_TYPE_STRING,
                                                       json.c_str(), G_TYPE_DOUBLE, asNumber (*serial), G_TYPE_NONE))
        g_object_unref (result);
}

// Most of the page's polls end here, with the value the page parsed for the last result.
void PageLink::completeAgain (const ViewFrame& frame)
{
    ViewFrameReader reader (frame.payload);
    const auto promiseId = reader.u32();
    const auto serial = reader.u32();
    // Both ids must be present, or the frame is ignored.
    if (! promiseId || ! serial)
        return;
    if (auto* result = jsc_value_object_invoke_method (glueBackend, "completeAgain", G_TYPE_DOUBLE, asNumber (*promiseId),
                                                       G_TYPE_DOUBLE, asNumber (*serial), G_TYPE_NONE))
        g_object_unref (result);
}
