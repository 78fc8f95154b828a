#include "ViewHost.h"
#include "GraphicsAcceleration.h"
#include "PageSocketRequest.h"
#include <cstdio>
#include <cstring>
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <string>
#include <utility>

namespace
{
WebKitWebsiteDataManager* createDataManager (const char* userDataFolder)
{
    if (userDataFolder == nullptr)
        return webkit_website_data_manager_new_ephemeral();

    const std::string base (userDataFolder);
    const auto data = base + "/data";
    const auto cache = base + "/cache";
    return webkit_website_data_manager_new ("base-data-directory", data.c_str(),
                                            "base-cache-directory", cache.c_str(),
                                            nullptr);
}

gboolean keepPlug (GtkWidget* plug, GdkEvent*, gpointer)
{
    gtk_widget_hide (plug);
    return TRUE;
}

// Beside the helper, a folder of its own: WebKit loads every module in it into each web process.
std::string extensionFolder()
{
    char program[4096];
    const auto length = readlink ("/proc/self/exe", program, sizeof (program) - 1);
    const std::string path (program, length > 0 ? static_cast<std::size_t> (length) : 0);
    return path.substr (0, path.rfind ('/') + 1) + MARIVELT_PAGE_EXTENSION_FOLDER;
}

// Where and for as long as the page does not paint, the plug and the view show the editor's
// background: not the theme's grey, nor WebKit's white.
constexpr const char* backgroundCss = "window { background-color: #10110f; }";
constexpr GdkRGBA background { 0x10 / 255.0, 0x11 / 255.0, 0x0f / 255.0, 1.0 };

void paintBackground (GtkWidget* plug, WebKitWebView* view)
{
    auto* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data (css, backgroundCss, -1, nullptr);
    gtk_style_context_add_provider (gtk_widget_get_style_context (plug), GTK_STYLE_PROVIDER (css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref (css);
    webkit_web_view_set_background_color (view, &background);
}

bool isUnderResourceRoot (const char* uri)
{
    const auto rootLength = std::strlen (ViewHost::resourceRoot);
    return std::strncmp (uri, ViewHost::resourceRoot, rootLength) == 0
        && (uri[rootLength] == '/' || uri[rootLength] == '\0');
}
} // namespace

ViewHost::ViewHost (int socketToEditor, int pageSocketsFromEditor, const char* userDataFolder, std::function<void()> onChannelClosed)
    : link (socketToEditor, [this] (const ViewFrame& frame) { handleFrame (frame); }, std::move (onChannelClosed)),
      pageSockets (pageSocketsFromEditor)
{
    auto* dataManager = createDataManager (userDataFolder);
    auto* context = webkit_web_context_new_with_website_data_manager (dataManager);
    g_object_unref (dataManager);

    const auto extensions = extensionFolder();
    webkit_web_context_set_web_extensions_directory (context, extensions.c_str());
    // The sandbox, where it is on, mounts only what it is told of (and refuses what is not there).
    if (g_file_test (extensions.c_str(), G_FILE_TEST_IS_DIR))
        webkit_web_context_add_path_to_sandbox (context, extensions.c_str(), TRUE);

    webkit_web_context_register_uri_scheme (context, "juce", serveRequest, this, nullptr);
    // Secure, so module scripts and storage work; CORS-enabled, so fetch() and canvas reads do.
    auto* security = webkit_web_context_get_security_manager (context);
    webkit_security_manager_register_uri_scheme_as_secure (security, "juce");
    webkit_security_manager_register_uri_scheme_as_cors_enabled (security, "juce");

    userContent = webkit_user_content_manager_new();

    auto* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    view = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW,
                                          "web-context", context,
                                          "user-content-manager", userContent,
                                          "settings", settings,
                                          nullptr));
    g_object_unref (settings);
    g_object_unref (context);
    g_signal_connect (view, "decide-policy", G_CALLBACK (decidePolicy), nullptr);
    g_signal_connect (view, "user-message-received", G_CALLBACK (handOverPageSocket), this);
    g_signal_connect (view, "load-changed", G_CALLBACK (pageLoadChanged), this);
    g_signal_connect (view, "web-process-terminated", G_CALLBACK (webProcessTerminated), this);
    g_signal_connect (view, "destroy", G_CALLBACK (gtk_widget_destroyed), &view);

    plug = gtk_plug_new (0);
    // The plug goes with the embedding window when the editor lets go of it.
    g_signal_connect (plug, "destroy", G_CALLBACK (gtk_widget_destroyed), &plug);
    // An embedder that goes away would otherwise take the page with it before its pagehide ran:
    // the plug stays, out of sight, until the channel closes.
    g_signal_connect (plug, "delete-event", G_CALLBACK (keepPlug), nullptr);
    paintBackground (plug, view);
    GraphicsAcceleration::choose (plug, view);
    gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (view));
    gtk_widget_show_all (plug);

    link.send (ViewFrameWriter (ViewFrame::Kind::plugWindow).u64 (gtk_plug_get_id (GTK_PLUG (plug))).finish());
}

ViewHost::~ViewHost()
{
    dropPendingRequests();
    if (plug != nullptr)
        gtk_widget_destroy (plug);
    g_object_unref (userContent);
}

void ViewHost::close (std::function<void()> done)
{
    if (closing)
        return;
    closing = true;
    onClosed = std::move (done);
    if (view == nullptr)
    {
        letGoOfView();
        return;
    }
    g_signal_connect (view, "load-changed", G_CALLBACK (closingLoadChanged), this);
    webkit_web_view_load_uri (view, "about:blank");
}

void ViewHost::closingLoadChanged (WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    const char* uri = webkit_web_view_get_uri (view);
    if (event == WEBKIT_LOAD_FINISHED && uri != nullptr && std::strcmp (uri, "about:blank") == 0)
        static_cast<ViewHost*> (self)->letGoOfView();
}

// With the last view gone WebKit ends the page's web process and closes its network session, which
// writes the storage out.
void ViewHost::letGoOfView()
{
    dropPendingRequests();
    if (plug != nullptr)
        gtk_widget_destroy (plug);
    if (onClosed)
        std::exchange (onClosed, nullptr)();
}

// A request holds on to its view.
void ViewHost::dropPendingRequests()
{
    for (auto& [id, request] : pendingRequests)
        g_object_unref (request);
    pendingRequests.clear();
}

void ViewHost::handleFrame (const ViewFrame& frame)
{
    // Once the page is being left, nothing the editor still sends concerns it.
    if (view == nullptr || closing)
        return;
    ViewFrameReader reader (frame.payload);
    switch (frame.kind)
    {
        case ViewFrame::Kind::addUserScript:
        {
            const std::string source (reader.rest());
            auto* script = webkit_user_script_new (source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script (userContent, script);
            webkit_user_script_unref (script);
            break;
        }
        case ViewFrame::Kind::navigate:
            webkit_web_view_load_uri (view, std::string (reader.rest()).c_str());
            break;
        case ViewFrame::Kind::resourceFound:
        {
            const auto requestId = reader.u32();
            const auto typeLength = reader.u32();
            const auto type = typeLength ? reader.bytes (*typeLength) : std::nullopt;
            const auto data = reader.rest();
            if (! requestId || ! type)
                break;
            auto* bytes = g_bytes_new (data.data(), data.size());
            answerRequest (*requestId, std::string (*type).c_str(), bytes);
            g_bytes_unref (bytes);
            break;
        }
        case ViewFrame::Kind::resourceMissing:
            if (const auto requestId = reader.u32())
                answerRequest (*requestId, nullptr, nullptr);
            break;
        case ViewFrame::Kind::result:
        case ViewFrame::Kind::repeatedResult:
        case ViewFrame::Kind::plugWindow:
        case ViewFrame::Kind::resourceRequest:
        case ViewFrame::Kind::pageMessage:
            break;
    }
}

void ViewHost::answerRequest (std::uint32_t requestId, const char* mimeType, GBytes* data)
{
    const auto pending = pendingRequests.find (requestId);
    if (pending == pendingRequests.end())
        return;
    auto* request = pending->second;
    pendingRequests.erase (pending);

    if (data == nullptr)
    {
        failRequest (request);
    }
    else
    {
        auto* stream = g_memory_input_stream_new_from_bytes (data);
        auto* response = webkit_uri_scheme_response_new (stream, static_cast<gint64> (g_bytes_get_size (data)));
        webkit_uri_scheme_response_set_status (response, 200, "OK");
        webkit_uri_scheme_response_set_content_type (response, mimeType);
        webkit_uri_scheme_request_finish_with_response (request, response);
        g_object_unref (response);
        g_object_unref (stream);
    }
    g_object_unref (request);
}

void ViewHost::failRequest (WebKitURISchemeRequest* request)
{
    auto* error = g_error_new_literal (G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not in the page archive");
    webkit_uri_scheme_request_finish_error (request, error);
    g_error_free (error);
}

void ViewHost::serveRequest (WebKitURISchemeRequest* request, gpointer self)
{
    auto& host = *static_cast<ViewHost*> (self);
    const char* uri = webkit_uri_scheme_request_get_uri (request);
    if (! isUnderResourceRoot (uri))
    {
        host.failRequest (request);
        return;
    }

    // The path with its query, from its first "/": what the editor's resource provider expects.
    const char* rest = uri + std::strlen (resourceRoot);
    const std::string path (*rest == '\0' ? "/" : rest);
    const auto requestId = host.nextRequestId++;
    host.pendingRequests.emplace (requestId, WEBKIT_URI_SCHEME_REQUEST (g_object_ref (request)));
    host.link.send (ViewFrameWriter (ViewFrame::Kind::resourceRequest, 4 + path.size()).u32 (requestId).bytes (path).finish());
}

// Each page that WebKit's web process creates asks once, as it is created: a page in a process
// started again after a crash asks again, and gets a socket of its own.
gboolean ViewHost::handOverPageSocket (WebKitWebView*, WebKitUserMessage* message, gpointer self)
{
    if (std::strcmp (webkit_user_message_get_name (message), PageSocketRequest::name) != 0)
        return FALSE;
    auto& host = *static_cast<ViewHost*> (self);
    host.pageSocketAsked = true;
    host.pageSockets.ask ([ask = WEBKIT_USER_MESSAGE (g_object_ref (message))] (int pageSocket) { replyWithPageSocket (ask, pageSocket); });
    return TRUE;
}

// Only the page may send as the page: the helper keeps no copy of the socket it hands over.
void ViewHost::replyWithPageSocket (WebKitUserMessage* ask, int pageSocket)
{
    auto* descriptors = g_unix_fd_list_new();
    if (pageSocket >= 0)
    {
        g_unix_fd_list_append (descriptors, pageSocket, nullptr);
        ::close (pageSocket);
    }
    webkit_user_message_send_reply (ask, webkit_user_message_new_with_fd_list (PageSocketRequest::name, nullptr, descriptors));
    g_object_unref (descriptors);
    g_object_unref (ask);
}

// WebKit leaves a view whose page's process crashed empty: the page loads again, in a new process.
void ViewHost::webProcessTerminated (WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self)
{
    const char* uri = webkit_web_view_get_uri (view);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || static_cast<ViewHost*> (self)->closing || uri == nullptr || ! isUnderResourceRoot (uri))
        return;
    std::fprintf (stderr, "marivelt-view: the page's web process ended (%s): loading the page again\n",
                  reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "crashed");
    webkit_web_view_load_uri (view, std::string (uri).c_str());
}

// The extension asks as the page is created, long before a page has loaded.
void ViewHost::pageLoadChanged (WebKitWebView* view, WebKitLoadEvent event, gpointer self)
{
    auto& host = *static_cast<ViewHost*> (self);
    if (event != WEBKIT_LOAD_FINISHED || host.pageSocketAsked || ! isUnderResourceRoot (webkit_web_view_get_uri (view)))
        return;
    host.pageSocketAsked = true; // said once
    std::fprintf (stderr, "marivelt-view: the page's extension did not load from %s: the page has no native function\n", extensionFolder().c_str());
}

gboolean ViewHost::decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;

    // The view stays on the page: no link, script or form may take it, or open a window, elsewhere.
    auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
    const char* uri = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (isUnderResourceRoot (uri) || std::strcmp (uri, "about:blank") == 0))
        return FALSE;
    webkit_policy_decision_ignore (decision);
    return TRUE;
}
