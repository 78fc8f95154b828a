#include "Editor.h"
#include "HelperProcessChannel.h"
#include "PageArchive.h"
#include "PageResources.h"
#include "UserDataFolder.h"
#include "processor/TolvarinProcessor.h"

Editor::Editor (TolvarinProcessor& processorToEdit)
    : Editor (processorToEdit, std::make_unique<HelperProcessChannel>())
{
}

Editor::Editor (TolvarinProcessor& processorToEdit, std::unique_ptr<WebViewChannel> pageChannel)
    : juce::AudioProcessorEditor (processorToEdit), processorRef (processorToEdit)
{
    const auto options = WebView::Options()
                             .withNativeIntegrationEnabled()
                             .withResourceProvider ([] (const juce::String& path) { return getResource (path); })
                             .withNativeFunction ("marivelt", [this] (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion)
                                                  { handleCommand (arguments, std::move (completion)); })
                             .withUserDataFolder (UserDataFolder::prepare().value_or (juce::File()));
    webView = std::make_unique<WebView> (options, std::move (pageChannel));
    webView->setWantsKeyboardFocus (false);
    addAndMakeVisible (*webView, -1);

    setOpaque (true);
    setResizable (true, true);

    std::optional<juce::Rectangle<int>> workArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        workArea = display->userArea;
    const auto limits = EditorSizeLimits::forWorkArea (workArea);
    setResizeLimits (EditorSizeLimits::minimumWidth, EditorSizeLimits::minimumHeight, limits.maximumWidth, limits.maximumHeight);
    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (aspectRatio);
    setSize (limits.initialWidth, limits.initialHeight);

    webView->goToURL (WebView::getResourceProviderRoot() + startPage);
}

Editor::~Editor()
{
    processorRef.releaseEditorNotes();
    for (const auto& id : openGestures)
        if (auto* parameter = processorRef.parameters.getParameter (id))
            parameter->endChangeGesture();
}

void Editor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void Editor::resized()
{
    if (webView != nullptr)
        webView->setBounds (getLocalBounds());
}

std::optional<WebView::Resource> Editor::getResource (const juce::String& path)
{
    return PageResources::find (PageArchive::data(), PageArchive::size(), path);
}

void Editor::handleCommand (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion)
{
    // Until the command dispatcher stands, each call is answered with its own arguments.
    completion (juce::var (arguments));
}
