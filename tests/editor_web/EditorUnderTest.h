#pragma once

#include "FakeWebViewChannel.h"
#include "editor_native/MessagePump.h"
#include "editor_web/Editor.h"
#include "processor/TolvarinProcessor.h"
#include <vector>

// Reaches the editor's own state, which only its commands and dialogs change.
struct EditorInspector
{
    static std::set<juce::String>& openGestures (Editor& editor) { return editor.openGestures; }
    static juce::FileChooser* stateChooser (Editor& editor) { return editor.stateChooser.get(); }
    static void stateFileChosen (Editor& editor, bool isSave, const juce::File& file) { editor.stateFileChosen (isSave, file); }
};

// What a host saw of the parameters, in order: "begin id", "value id" and "end id". A list of strings,
// so that a failing expectation prints what the host saw.
using HostTraffic = std::vector<juce::String>;

struct HostLog final : juce::AudioProcessorListener
{
    explicit HostLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    HostTraffic entries;

    // The entries about one parameter, without its id.
    HostTraffic of (const juce::String& id) const
    {
        HostTraffic result;
        for (const auto& entry : entries)
            if (entry.endsWith (" " + id))
                result.push_back (entry.upToFirstOccurrenceOf (" ", false, false));
        return result;
    }

private:
    void add (const char* kind, int index) { entries.push_back (kind + juce::String (" ") + idOf (index)); }
    juce::String idOf (int index) const
    {
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }

    juce::AudioProcessor& processor;
};

// A real processor and editor over a channel without a process.
struct EditorUnderTest
{
    TolvarinProcessor processor;
    std::shared_ptr<FakeWebViewChannel::Log> log = std::make_shared<FakeWebViewChannel::Log>();
    FakeWebViewChannel* channel = nullptr;
    std::unique_ptr<Editor> editor;

    EditorUnderTest()
    {
        auto fake = std::make_unique<FakeWebViewChannel> (log);
        channel = fake.get();
        editor = std::make_unique<Editor> (processor, std::move (fake));
    }

    // Calls the native function's body the way the web view does; fails the test unless the call
    // was answered exactly once before the body returned.
    juce::var call (const std::vector<juce::var>& argumentList)
    {
        const juce::Array<juce::var> arguments (argumentList.data(), static_cast<int> (argumentList.size()));
        int answers = 0;
        juce::var reply;
        editor->handleCommand (arguments, [&] (juce::var result) { ++answers; reply = result; });
        EXPECT_EQ (answers, 1) << juce::JSON::toString (juce::var (arguments), true);
        return reply;
    }

    float value (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }
};
