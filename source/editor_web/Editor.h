#pragma once

#include "EditorSizeLimits.h"
#include "WebView.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <set>

class TolvarinProcessor;

// The editor both deliverables show: a thin shell around the web page served from the page archive.
// The page talks to the processor only through the native function "marivelt". The editor runs no
// timer and never pushes anything to the page.
class Editor : public juce::AudioProcessorEditor
{
public:
    static constexpr double aspectRatio = EditorSizeLimits::aspectRatio;

    // Shows the page through the helper program beside the module.
    explicit Editor (TolvarinProcessor& processor);
    // Shows the page through the given channel; unit tests pass one that starts no process.
    Editor (TolvarinProcessor& processor, std::unique_ptr<WebViewChannel> pageChannel);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The resource provider: the page's files from the compiled-in page archive.
    static std::optional<WebView::Resource> getResource (const juce::String& path);

    // The body of the native function "marivelt"; answers every call exactly once.
    void handleCommand (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion);

    static constexpr juce::uint32 backgroundColour = 0xFF10110F;
    static constexpr const char* startPage = "marivelt-live.html?design=3";

private:
    friend struct EditorInspector;

    TolvarinProcessor& processorRef;
    std::unique_ptr<WebView> webView;
    // Parameters whose change gesture the page opened and has not closed.
    std::set<juce::String> openGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
