// The native end of the page tests: a real processor and the real editor, whose web view talks to
// this program's standard input and output instead of the helper program. One JSON object per line.
//
// In, from the test runner: {"seq": n, "verb": "...", ...}. Out: {"seq": n, "result": ...} for each
// verb, and {"event": "script" | "navigate" | "evaluate", ...} whenever the web view sends something
// to the page. {"event": "ready"} follows the editor's start.
//
// With --page-only there is no processor and no editor: the program only serves the page archive and
// hands out the web view's start-up scripts, for page tests that fake the native function in the page.
#include "editor_web/Editor.h"
#include "editor_web/WebViewScripts.h"
#include "presets/PresetRatings.h"
#include "presets/UserPresetLibrary.h"
#include "processor/TolvarinProcessor.h"
#include <cstdio>
#include <fcntl.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Flushes after each line, so the test runner gets every JSON object as soon as it is written, one
// per line.
void writeLine (const juce::String& line)
{
    const auto utf8 = line.toStdString() + "\n";
    std::fwrite (utf8.data(), 1, utf8.size(), stdout);
    std::fflush (stdout);
}

// The var takes over the DynamicObject released from the unique_ptr.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto result = std::make_unique<juce::DynamicObject>();
    for (const auto& [name, value] : properties)
        result->setProperty (name, value);
    return juce::var (result.release());
}

void reply (const juce::var& seq, const juce::var& result)
{
    writeLine (WebViewScripts::toStrictJson (object ({ { "seq", seq }, { "result", result } })));
}

void event (const char* name, const char* field, const juce::String& text)
{
    writeLine (WebViewScripts::toStrictJson (object ({ { "event", name }, { field, text } })));
}

// Resources can be tens of megabytes: written straight, not through a JSON object.
void replyWithResource (std::uint32_t seq, const WebView::Resource& resource)
{
    // The body goes out as Base64, which needs no escaping. The mime type goes out as the quoted
    // literal that javascriptStringLiteral returns. No JSON object is built around the bytes.
    writeLine ("{\"seq\":" + juce::String (seq) + ",\"result\":{\"mimeType\":" + WebViewScripts::javascriptStringLiteral (resource.mimeType)
               + ",\"body\":\"" + juce::Base64::toBase64 (resource.data.data(), resource.data.size()) + "\"}}");
}

double millisecondsSinceStart()
{
    // The start is fixed on the first call, so the first logged entry reads about zero.
    static const auto start = juce::Time::getMillisecondCounterHiRes();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// What the page asked of the native functions and what came back, in order.
class CallLog
{
public:
    // Each entry carries its time since that start, its kind ("call", "completion" or "dropped" as
    // added here) and the detail.
    void add (const char* kind, const juce::var& detail)
    {
        entries.add (object ({ { "time", millisecondsSinceStart() }, { "kind", kind }, { "detail", detail } }));
    }

    juce::var get() const { return entries; }

private:
    juce::Array<juce::var> entries;
};

// Stands where the helper program would: frames from the web view become lines on standard output,
// and the test runner's resource requests and page messages become frames for the web view.
class StdioChannel final : public WebViewChannel
{
public:
    explicit StdioChannel (CallLog& logToUse) : log (logToUse) {}

    // There is no helper program to start, so opening does nothing.
    void open (const juce::File&) override {}

    // One wire string can hold several frames, and forward turns each decoded one into an output
    // line.
    void send (std::string wireBytes) override
    {
        ViewFrameDecoder decoder (ViewFrameLimits::toHelper);
        decoder.feed (wireBytes.data(), wireBytes.size());
        while (const auto frame = decoder.next())
            forward (*frame);
    }

    // Frames meant for the page take the same route as frames meant for the helper.
    void sendToPage (std::string wireBytes) override { send (std::move (wireBytes)); }

    void requestResource (std::uint32_t seq, const juce::String& path)
    {
        // Builds a whole resourceRequest frame, cuts off its header to leave the payload, and
        // hands that to the editor as if the helper had sent it. The editor answers through send,
        // as resourceFound or resourceMissing.
        onFrame (ViewFrame { ViewFrame::Kind::resourceRequest, ViewFrameWriter (ViewFrame::Kind::resourceRequest).u32 (seq).bytes (path.toStdString()).finish().substr (ViewFrameDecoder::headerSize) });
    }

    void postFromPage (const juce::String& message)
    {
        // Only native-function invocations, known by their eventId, enter the log. Every message
        // still reaches the editor as a page frame.
        const auto invocation = juce::JSON::parse (message);
        if (invocation["eventId"] == juce::var ("__juce__invoke"))
            log.add ("call", invocation["payload"]);
        onPageFrame (ViewFrame { ViewFrame::Kind::pageMessage, message.toStdString() });
    }

    // Set by the dropNextCompletion verb. It keeps the web view's next completion from reaching
    // the runner, which acts out a lost result.
    bool dropNextCompletion = false;

private:
    void complete (const juce::String& script)
    {
        log.add (dropNextCompletion ? "dropped" : "completion", script);
        // std::exchange clears the flag while reading it, so one request drops exactly one
        // completion.
        if (! std::exchange (dropNextCompletion, false))
            event ("evaluate", "script", script);
    }

    void forward (const ViewFrame& frame)
    {
        // Decoded up front for the kinds whose whole payload is text. The other kinds read their
        // fields through reader.
        const auto text = juce::String::fromUTF8 (frame.payload.data(), static_cast<int> (frame.payload.size()));
        ViewFrameReader reader (frame.payload);
        switch (frame.kind)
        {
            case ViewFrame::Kind::addUserScript:
                event ("script", "text", text);
                break;
            case ViewFrame::Kind::navigate:
                event ("navigate", "url", text);
                break;
            case ViewFrame::Kind::result:
                // The payload is a 32-bit serial followed by the event text. A payload too short
                // for the serial is ignored.
                if (const auto serial = reader.u32())
                {
                    const auto event = reader.rest();
                    complete (WebViewScripts::completion (juce::String::fromUTF8 (event.data(), static_cast<int> (event.size())), static_cast<int> (*serial)));
                }
                break;
            case ViewFrame::Kind::repeatedResult:
            {
                // Two 32-bit numbers: the promise id, then the serial.
                const auto promiseId = reader.u32();
                const auto serial = reader.u32();
                if (promiseId && serial)
                    complete (WebViewScripts::repeatedCompletion (static_cast<int> (*promiseId), static_cast<int> (*serial)));
                break;
            }
            case ViewFrame::Kind::resourceFound:
            {
                const auto seq = reader.u32();
                const auto typeLength = reader.u32();
                // The type is read only after its length. Without a readable seq and type, no
                // reply is sent.
                const auto type = typeLength ? reader.bytes (*typeLength) : std::nullopt;
                const auto body = reader.rest();
                if (seq && type)
                {
                    // data starts empty and is filled from the rest of the payload below.
                    WebView::Resource resource { {}, juce::String (std::string (*type)) };
                    resource.data.resize (body.size());
                    std::memcpy (resource.data.data(), body.data(), body.size());
                    replyWithResource (*seq, resource);
                }
                break;
            }
            case ViewFrame::Kind::resourceMissing:
                // A missing resource is answered with a null result.
                if (const auto seq = reader.u32())
                    reply (static_cast<int> (*seq), {});
                break;
            // These kinds produce no line for the runner.
            case ViewFrame::Kind::plugWindow:
            case ViewFrame::Kind::resourceRequest:
            case ViewFrame::Kind::pageMessage:
                break;
        }
    }

    CallLog& log;
};

// Records what a host would see of the parameters: gestures and values, per parameter id.
class GestureLog final : public juce::AudioProcessorListener
{
public:
    // Registers on construction and unregisters on destruction, so it must be destroyed while the
    // processor still exists. Harness resets it before the processor.
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    // The entries are copied into the result before clearing, so clearing loses nothing that is
    // returned.
    juce::var take (bool clear)
    {
        const juce::var result (entries);
        if (clear)
            entries.clear();
        return result;
    }

private:
    void add (int index, const char* kind, juce::var value = {})
    {
        // A parameter that is not a ranged one has no id and is reported by its index instead.
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        entries.add (object ({ { "id", parameter != nullptr ? parameter->paramID : juce::String (index) }, { "kind", kind }, { "value", value } }));
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add (index, "value", value); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add (index, "begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add (index, "end"); }

    juce::AudioProcessor& processor;
    juce::Array<juce::var> entries;
};

class Harness
{
public:
    // With pageOnly, only the platform glue script goes out, as a script event. Otherwise the
    // processor gets no inputs and two outputs at 48 kHz with 512-sample blocks, and it is
    // prepared before the editor starts. Either way, the ready event comes last.
    explicit Harness (bool pageOnly)
    {
        if (pageOnly)
        {
            event ("script", "text", WebViewScripts::platformGlue ({ "marivelt" }));
        }
        else
        {
            processor = std::make_unique<TolvarinProcessor>();
            processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            gestures = std::make_unique<GestureLog> (*processor);
            auto stdioChannel = std::make_unique<StdioChannel> (log);
            // The editor owns the channel, so this pointer is valid only while the editor lives.
            // That is why closeEditor clears it.
            channel = stdioChannel.get();
            editor = std::make_unique<Editor> (*processor, std::move (stdioChannel));
        }
        writeLine (R"({"event":"ready"})");
    }

    // The editor and the gesture log go first, while the processor they refer to still exists.
    ~Harness()
    {
        editor.reset();
        gestures.reset();
        if (processor != nullptr)
            processor->releaseResources();
    }

    void handle (const juce::String& line)
    {
        const auto request = juce::JSON::parse (line);
        const auto seq = request["seq"];
        const auto verb = request["verb"].toString();

        // Resources are served in both modes. Without a processor, every other verb gets a null
        // result, and so does an unknown verb. dropNextCompletion answers true only when a channel
        // is there to take the flag.
        if (verb == "resource")
            serve (seq, request["path"].toString());
        else if (processor == nullptr)
            reply (seq, {});
        else if (verb == "post")
            post (seq, request["message"].toString());
        else if (verb == "blocks")
            reply (seq, runBlocks (request["count"], request["midi"]));
        else if (verb == "param")
            reply (seq, readParameter (request["id"].toString()));
        else if (verb == "setParam")
            reply (seq, setParameter (request["id"].toString(), request["value"]));
        else if (verb == "gestures")
            reply (seq, gestures->take (request["clear"]));
        else if (verb == "log")
            reply (seq, log.get());
        else if (verb == "size")
            reply (seq, editor != nullptr ? object ({ { "width", editor->getWidth() }, { "height", editor->getHeight() } }) : juce::var());
        else if (verb == "closeEditor")
            reply (seq, closeEditor());
        else if (verb == "userFolder")
            reply (seq, pointUserDataAt (juce::File (request["path"].toString())));
        else if (verb == "dropNextCompletion")
            reply (seq, channel != nullptr && (channel->dropNextCompletion = true));
        else
            reply (seq, {});
    }

private:
    void serve (const juce::var& seq, const juce::String& path)
    {
        // Resource sequence numbers travel in frames as 32-bit values.
        const auto id = static_cast<std::uint32_t> (static_cast<int> (seq));
        // With an editor open, the request goes through it and the answer arrives later through
        // forward. Without one (page-only, or after closeEditor), the page archive is read
        // directly.
        if (channel != nullptr)
            channel->requestResource (id, path);
        else if (const auto resource = Editor::getResource (path))
            replyWithResource (id, *resource);
        else
            reply (seq, {});
    }

    void post (const juce::var& seq, const juce::String& message)
    {
        // Answered first: a completion the call brings comes after the reply.
        reply (seq, channel != nullptr);
        if (channel != nullptr)
            channel->postFromPage (message);
    }

    // Blocks of the processor, as a host runs them; the host's MIDI, [status, data 1, data 2] each,
    // goes at the start of the first block.
    juce::var runBlocks (int count, const juce::var& midiEvents)
    {
        // Each block starts from silence, so peak measures only what the processor wrote. A count
        // that is missing converts to 0, which runs no blocks and gives a peak of 0.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            buffer.clear();
            midi.clear();
            // MIDI goes only into block 0, with every event at sample 0.
            if (const auto* events = midiEvents.getArray(); events != nullptr && i == 0)
                for (const auto& bytes : *events)
                    midi.addEvent (juce::MidiMessage (static_cast<int> (bytes[0]), static_cast<int> (bytes[1]), static_cast<int> (bytes[2])), 0);
            {
                // processBlock runs under the processor's callback lock, as a host's audio
                // callback would.
                const juce::ScopedLock lock (processor->getCallbackLock());
                processor->processBlock (buffer, midi);
            }
            // getMagnitude without a channel takes the largest absolute sample over both channels.
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
        }
        // level is whatever the processor left in outputLevel after the last block.
        return object ({ { "level", processor->outputLevel.load() }, { "peak", peak } });
    }

    juce::var readParameter (const juce::String& id) const
    {
        // value is the normalised 0 to 1 value, and text is the processor's display string for it.
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
            return {};
        return object ({ { "value", parameter->getValue() }, { "text", parameter->getCurrentValueAsText() } });
    }

    // A change the host makes, as automation would.
    juce::var setParameter (const juce::String& id, const juce::var& value) const
    {
        auto* parameter = processor->parameters.getParameter (id);
        if (parameter == nullptr)
            return false;
        // Reaches the processor's listeners, so the GestureLog records a value entry, with no
        // begin or end.
        parameter->setValueNotifyingHost (static_cast<float> (value));
        return true;
    }

    juce::var closeEditor()
    {
        // Cleared before the editor, which owns the channel, is destroyed. After that, resource
        // requests go to Editor::getResource and posts answer false.
        channel = nullptr;
        const bool wasOpen = editor != nullptr;
        editor.reset();
        return wasOpen;
    }

    // The user presets in folder/User and the ratings in folder/ratings.tsv, as the per-user data
    // folder holds them.
    static juce::var pointUserDataAt (const juce::File& folder)
    {
        // A path that is not an existing folder leaves both singletons as they were and answers
        // false.
        if (! folder.isDirectory())
            return false;
        UserPresetLibrary::getInstance().setFolder (folder.getChildFile ("User"));
        PresetRatings::getInstance().setFile (folder.getChildFile ("ratings.tsv"));
        return true;
    }

    CallLog log;
    std::unique_ptr<TolvarinProcessor> processor;
    std::unique_ptr<GestureLog> gestures;
    StdioChannel* channel = nullptr;
    std::unique_ptr<Editor> editor;
};

// Reads standard input on the message thread; its end ends the program.
class InputLines
{
public:
    // Standard input is made non-blocking, so readAvailable can drain it until EAGAIN without
    // stalling the message thread.
    explicit InputLines (Harness& harnessToFeed) : harness (harnessToFeed)
    {
        ::fcntl (STDIN_FILENO, F_SETFL, ::fcntl (STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        juce::LinuxEventLoop::registerFdCallback (STDIN_FILENO, [this] (int) { readAvailable(); });
    }

    ~InputLines() { juce::LinuxEventLoop::unregisterFdCallback (STDIN_FILENO); }

private:
    void readAvailable()
    {
        char chunk[65536];
        for (;;)
        {
            // Reads until nothing is left. EINTR retries and EAGAIN ends the drain. End of input,
            // or any other error, unregisters the callback and stops the dispatch loop.
            const auto count = ::read (STDIN_FILENO, chunk, sizeof (chunk));
            if (count > 0)
            {
                pending.append (chunk, static_cast<size_t> (count));
                continue;
            }
            // Lines already received are still handled below, after the loop has been told to
            // stop.
            if (count == 0 || (errno != EAGAIN && errno != EINTR))
            {
                juce::LinuxEventLoop::unregisterFdCallback (STDIN_FILENO);
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
            if (count < 0 && errno == EINTR)
                continue;
            break;
        }
        // Only complete lines are handled. A trailing partial line waits in pending for the next
        // callback.
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            const auto line = pending.substr (0, end);
            pending.erase (0, end + 1);
            harness.handle (juce::String::fromUTF8 (line.data(), static_cast<int> (line.size())));
        }
    }

    Harness& harness;
    std::string pending;
};
} // namespace

int main (int argc, char** argv)
{
    // --page-only counts only as the first argument.
    const bool pageOnly = argc > 1 && juce::String (argv[1]) == "--page-only";
    juce::ScopedJuceInitialiser_GUI gui;
    {
        // input is destroyed before harness, so the callback is gone before the Harness it calls.
        // Both go before the JUCE initialiser.
        Harness harness (pageOnly);
        InputLines input (harness);
        // Returns once the end of input stops the loop.
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
