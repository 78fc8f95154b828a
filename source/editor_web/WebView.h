#pragma once

#include "WebViewChannel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <optional>

namespace juce
{
class XEmbedComponent;
}

// A web view shaped like JUCE's browser component with native integration: it serves its page from
// a resource provider, lets the page call named native functions through JUCE's frontend library,
// and keeps the page's local storage in a user-data folder. The page is shown by whatever the
// channel links to; the helper program's plug window is embedded over the whole component. A channel
// that starts afresh is told the page again; when the channel ends the component shows nothing and
// goes on working.
class WebView : public juce::Component
{
public:
    struct Resource
    {
        std::vector<std::byte> data;
        juce::String mimeType;
    };

    using ResourceProvider = std::function<std::optional<Resource> (const juce::String& path)>;
    // Called on the message thread, at most once; calls after the web view is gone do nothing.
    using NativeFunctionCompletion = std::function<void (juce::var result)>;
    using NativeFunction = std::function<void (const juce::Array<juce::var>& arguments, NativeFunctionCompletion completion)>;

    class Options
    {
    public:
        Options withNativeIntegrationEnabled (bool enabled = true) const;
        // Gets every request under the resource-provider root: the path from its first "/", with the query.
        Options withResourceProvider (ResourceProvider provider) const;
        Options withNativeFunction (const juce::Identifier& name, NativeFunction function) const;
        Options withUserDataFolder (const juce::File& folder) const;

        bool isNativeIntegrationEnabled() const noexcept { return nativeIntegration; }
        const ResourceProvider& getResourceProvider() const noexcept { return resourceProvider; }
        const std::map<juce::Identifier, NativeFunction>& getNativeFunctions() const noexcept { return nativeFunctions; }
        const juce::File& getUserDataFolder() const noexcept { return userDataFolder; }

    private:
        bool nativeIntegration = false;
        ResourceProvider resourceProvider;
        std::map<juce::Identifier, NativeFunction> nativeFunctions;
        juce::File userDataFolder;
    };

    WebView (const Options& options, std::unique_ptr<WebViewChannel> channel);
    ~WebView() override;

    void goToURL (const juce::String& url);
    void resized() override;

    // Called on the message thread when the page's link ends while the view goes on: the page crashed,
    // or a new one took its place. Not called as the view goes.
    std::function<void()> onPageEnded;

    static juce::String getResourceProviderRoot() { return "juce://juce.backend/"; }

private:
    void introducePage();
    void showPage();
    void handleFrame (const ViewFrame& frame);
    void serveResource (const ViewFrame& request);
    void handlePageMessage (const juce::String& message);
    void deliver (int promiseId, const juce::String& resultJson, bool whole);
    void embed (unsigned long plugWindow);
    void letGoOfPlug();

    Options options;
    std::unique_ptr<WebViewChannel> channel;
    std::unique_ptr<juce::XEmbedComponent> plug;
    juce::String pageURL;

    struct DeliveredResult
    {
        juce::String json;
        int serial = 0;
    };
    DeliveredResult lastResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebView)
};
