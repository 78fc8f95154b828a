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

    // How many bytes may wait unsent for the helper before further frames to it are dropped.
    static std::size_t helperQueueLimit();

    // The resource provider: the page's files from the compiled-in page archive.
    static std::optional<WebView::Resource> getResource (const juce::String& path);

    // The body of the native function "marivelt": carries out one command of the page and answers
    // the call exactly once, before it returns.
    void handleCommand (const juce::Array<juce::var>& arguments, WebView::NativeFunctionCompletion completion);

    // What most calls are answered with; with withInit also the descriptions the page needs once.
    juce::var buildSnapshot (bool withInit) const;

    static constexpr juce::uint32 backgroundColour = 0xFF10110F;
    static constexpr const char* startPage = "marivelt-live.html?design=3";

private:
    friend struct EditorInspector;

    // Releases the notes the page holds, springs back the pitch wheel it left bent and ends the gestures
    // it left open: when the page's link ends and when the editor closes.
    void letGoOfPage();
    void centrePitchWheelThePageLeftBent();
    void setParameter (const juce::String& id, float value);
    void changeGesture (const juce::String& id, bool begin);
    void rate (int value, const juce::String& name);
    void resizeToWidth (int width);
    void openStateChooser (bool isSave);
    // What the state-file dialog's callback does with the file chosen; the empty file is a cancel.
    void stateFileChosen (bool isSave, const juce::File& file);

    TolvarinProcessor& processorRef;
    std::unique_ptr<WebView> webView;
    // Parameters whose change gesture the page opened and has not closed.
    std::set<juce::String> openGestures;
    // What the pitch wheel read just after the page's last write to it; nothing before the page wrote it.
    std::optional<float> pitchWheelAsThePageLeftIt;
    // The dialog of the last "save" or "load"; replacing it drops the earlier one's callback.
    std::unique_ptr<juce::FileChooser> stateChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
