/*
 * Implements the web view over a WebViewChannel. The constructor wires the channel's callbacks,
 * opens it and sends the glue script and page. Later, frames from the helper embed its plug window
 * or ask for resources, while frames from the page carry native calls. Each call is matched to a
 * registered native function and answered through deliver, which remembers the last result so that
 * an identical one crosses as its serial alone. The plug is released only in letGoOfPlug, under an
 * XErrorTrap, because its window may already be gone.
 */
#include "WebView.h"
#include "PageMessage.h"
#include "WebViewScripts.h"
#include "XErrorTrap.h"
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Builds {"error": reason} as strict JSON; the var takes over the released object.
juce::String errorResult (const char* reason)
{
    auto error = std::make_unique<juce::DynamicObject>();
    error->setProperty ("error", reason);
    return WebViewScripts::toStrictJson (juce::var (error.release()));
}
} // namespace

WebView::Options WebView::Options::withNativeIntegrationEnabled (bool enabled) const
{
    // Each with-method changes a copy and leaves this one as it was, so options can be chained
    // from a const value.
    auto copy = *this;
    copy.nativeIntegration = enabled;
    return copy;
}

WebView::Options WebView::Options::withResourceProvider (ResourceProvider provider) const
{
    auto copy = *this;
    copy.resourceProvider = std::move (provider);
    return copy;
}

WebView::Options WebView::Options::withNativeFunction (const juce::Identifier& name, NativeFunction function) const
{
    auto copy = *this;
    // A second function under the same name replaces the first.
    copy.nativeFunctions[name] = std::move (function);
    return copy;
}

WebView::Options WebView::Options::withUserDataFolder (const juce::File& folder) const
{
    auto copy = *this;
    copy.userDataFolder = folder;
    return copy;
}

WebView::WebView (const Options& optionsToUse, std::unique_ptr<WebViewChannel> channelToUse)
    : options (optionsToUse), channel (std::move (channelToUse))
{
    // The callbacks capture this; the channel they are set on is owned by the view and reset in
    // its destructor.
    channel->onFrame = [this] (const ViewFrame& frame) { handleFrame (frame); };
    // The page's calls count only on the page's own way: the helper cannot make them.
    channel->onPageFrame = [this] (const ViewFrame& frame)
    {
        // With integration off, page messages are dropped, just as the glue is then never sent.
        if (frame.kind == ViewFrame::Kind::pageMessage && options.isNativeIntegrationEnabled())
            handlePageMessage (juce::String::fromUTF8 (frame.payload.data(), static_cast<int> (frame.payload.size())));
    };
    channel->onPageEnded = [this]
    {
        if (onPageEnded)
            onPageEnded();
    };
    channel->onRestarted = [this]
    {
        // A restarted helper has lost the page and its window: the old plug goes, then glue and
        // page are sent again, and the new window comes as a plugWindow frame.
        letGoOfPlug();
        introducePage();
    };
    channel->onClosed = [this] { letGoOfPlug(); };
    // Opened before introducePage, which sends at once.
    channel->open (options.getUserDataFolder());
    introducePage();
}

// What a fresh helper needs to show the page: the glue before the page, then the page once there is one.
void WebView::introducePage()
{
    if (options.isNativeIntegrationEnabled())
    {
        juce::StringArray names;
        for (const auto& [name, function] : options.getNativeFunctions())
            names.add (name.toString());
        // The glue lists every registered name; handlePageMessage looks calls up by those same
        // names.
        channel->send (ViewFrameWriter (ViewFrame::Kind::addUserScript).bytes (WebViewScripts::platformGlue (names).toStdString()).finish());
    }
    // Before goToURL there is no page, so a fresh helper gets only the glue.
    if (pageURL.isNotEmpty())
        showPage();
}

// The plug goes while the helper still holds its window; then the channel, and the helper with it.
WebView::~WebView()
{
    letGoOfPlug();
    channel.reset();
}

void WebView::letGoOfPlug()
{
    // Declared first, the trap lives until after the reset, which may touch a window the helper
    // already destroyed.
    const XErrorTrap windowMayBeGone;
    plug.reset();
}

void WebView::goToURL (const juce::String& url)
{
    pageURL = url;
    showPage();
}

void WebView::showPage()
{
    // Sends the stored pageURL, so introducePage can repeat the same address after a restart.
    channel->send (ViewFrameWriter (ViewFrame::Kind::navigate).bytes (pageURL.toStdString()).finish());
}

void WebView::resized()
{
    // There is no plug until the helper sends its window.
    if (plug != nullptr)
        plug->setBounds (getLocalBounds());
}

void WebView::handleFrame (const ViewFrame& frame)
{
    switch (frame.kind)
    {
        case ViewFrame::Kind::plugWindow:
            // A payload shorter than eight bytes gives nothing, and the frame is ignored.
            if (const auto window = ViewFrameReader (frame.payload).u64())
                embed (static_cast<unsigned long> (*window));
            break;
        case ViewFrame::Kind::resourceRequest:
            serveResource (frame);
            break;
        // Page messages count only through onPageFrame; the other kinds go the other way and are
        // ignored here.
        case ViewFrame::Kind::pageMessage:
        case ViewFrame::Kind::addUserScript:
        case ViewFrame::Kind::navigate:
        case ViewFrame::Kind::result:
        case ViewFrame::Kind::resourceFound:
        case ViewFrame::Kind::resourceMissing:
        case ViewFrame::Kind::repeatedResult:
            break;
    }
}

void WebView::serveResource (const ViewFrame& request)
{
    ViewFrameReader reader (request.payload);
    const auto requestId = reader.u32();
    // A request without even an id cannot be answered, so it is dropped.
    if (! requestId)
        return;
    const auto path = reader.rest();

    const auto& provider = options.getResourceProvider();
    // A missing provider is treated like a missing resource, so every request with an id gets an
    // answer.
    const auto resource = provider ? provider (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size()))) : std::nullopt;
    if (! resource)
    {
        channel->send (ViewFrameWriter (ViewFrame::Kind::resourceMissing).u32 (*requestId).finish());
        return;
    }

    const auto type = resource->mimeType.toStdString();
    const std::string_view data (reinterpret_cast<const char*> (resource->data.data()), resource->data.size());
    // The 8 covers the id and the type length: "text/html" with 100 bytes of data reserves 117.
    channel->send (ViewFrameWriter (ViewFrame::Kind::resourceFound, 8 + type.size() + data.size())
                       .u32 (*requestId)
                       .u32 (static_cast<std::uint32_t> (type.size()))
                       .bytes (type)
                       .bytes (data)
                       .finish());
}

void WebView::handlePageMessage (const juce::String& message)
{
    // whole is consulted only for invokes, and only once their result id has been found.
    const auto [event, whole] = PageMessage::read (message);
    const auto& payload = event["payload"];
    if (event["eventId"].toString() == "__juce__resend")
    {
        if (const auto& promiseId = payload["promiseId"]; promiseId.isInt() || promiseId.isInt64())
            deliver (static_cast<int> (promiseId), lastResult.serial > 0 ? lastResult.json : juce::String ("null"), true);
        return;
    }
    const auto& resultId = payload["resultId"];
    // Other events, and invokes without an integer resultId, get no answer: there is no promise to
    // resolve.
    if (event["eventId"].toString() != "__juce__invoke" || ! (resultId.isInt() || resultId.isInt64()))
        return;

    // Every call the page can wait on is answered: one that cannot be carried out with an error.
    const auto id = static_cast<int> (resultId);
    const auto function = options.getNativeFunctions().find (payload["name"].toString());
    if (! whole || function == options.getNativeFunctions().end())
    {
        // Unreadable calls and unknown names still get an error object, so the page's promise
        // settles.
        deliver (id, errorResult (whole ? "No such native function." : "The call could not be read."), false);
        return;
    }

    juce::Array<juce::var> arguments;
    if (const auto* params = payload["params"].getArray())
        arguments = *params;

    // Shared by every copy of the completion, so a function that calls it twice delivers only the
    // first result.
    auto answered = std::make_shared<bool> (false);
    function->second (arguments, [view = juce::Component::SafePointer<WebView> (this), id, answered] (juce::var result)
    {
        // SafePointer makes a completion after the view is deleted do nothing.
        if (view == nullptr || std::exchange (*answered, true))
            return;
        // Delivered whether or not the view is showing: a lost answer would leave the page waiting for ever.
        view->deliver (id, WebViewScripts::toStrictJson (result), false);
    });
}

// The page's extension hands results to the glue as calls, with no script to compile. The page polls
// for results that are mostly the same as the one before: those cross as a serial, with no text to parse.
void WebView::deliver (int promiseId, const juce::String& resultJson, bool whole)
{
    // Two equal results in a row: the first goes as text under serial 1, and the second as a
    // repeatedResult carrying its promise id and serial 1.
    if (! whole && lastResult.serial > 0 && resultJson == lastResult.json)
    {
        channel->sendToPage (ViewFrameWriter (ViewFrame::Kind::repeatedResult)
                                 .u32 (static_cast<std::uint32_t> (promiseId))
                                 .u32 (static_cast<std::uint32_t> (lastResult.serial))
                                 .finish());
        return;
    }
    // The serial grows with each text sent, so the page can tell whether the result it kept is the
    // one meant.
    lastResult = { resultJson, lastResult.serial + 1 };
    const auto event = WebViewScripts::completionEvent (promiseId, resultJson).toStdString();
    // The 4 reserves the serial field.
    channel->sendToPage (ViewFrameWriter (ViewFrame::Kind::result, 4 + event.size())
                             .u32 (static_cast<std::uint32_t> (lastResult.serial))
                             .bytes (event)
                             .finish());
}

void WebView::embed (unsigned long plugWindow)
{
    // A window from a restarted helper replaces the old plug.
    letGoOfPlug();
    plug = std::make_unique<juce::XEmbedComponent> (plugWindow, true, false);
    addAndMakeVisible (*plug);
    plug->setBounds (getLocalBounds());
}
