#pragma once

#include "editor_web/WebViewChannel.h"
#include <memory>
#include <optional>
#include <vector>

// A channel without a process: records what the web view sends, to the helper and to the page in
// one log (and what went to the page alone again), and lets a test deliver frames as the helper or
// the page would. The log outlives the channel, which the web view owns.
class FakeWebViewChannel final : public WebViewChannel
{
public:
    struct Log
    {
        std::optional<juce::File> openedWith;
        std::vector<ViewFrame> sent, sentToPage;

        std::vector<ViewFrame> sentOfKind (ViewFrame::Kind kind) const
        {
            std::vector<ViewFrame> frames;
            for (const auto& frame : sent)
                if (frame.kind == kind)
                    frames.push_back (frame);
            return frames;
        }
    };

    explicit FakeWebViewChannel (std::shared_ptr<Log> logToUse) : log (std::move (logToUse)) {}

    void open (const juce::File& userDataFolder) override { log->openedWith = userDataFolder; }

    void send (std::string wireBytes) override
    {
        ViewFrameDecoder decoder (ViewFrameLimits::toHelper);
        decoder.feed (wireBytes.data(), wireBytes.size());
        while (auto frame = decoder.next())
            log->sent.push_back (std::move (*frame));
    }

    void sendToPage (std::string wireBytes) override
    {
        const auto before = log->sent.size();
        send (std::move (wireBytes));
        log->sentToPage.insert (log->sentToPage.end(), log->sent.begin() + static_cast<std::ptrdiff_t> (before), log->sent.end());
    }

    void deliver (const std::string& wireBytes) { deliverTo (onFrame, wireBytes); }
    void deliverFromPage (const std::string& wireBytes) { deliverTo (onPageFrame, wireBytes); }

    void requestResource (std::uint32_t id, const std::string& path)
    {
        deliver (ViewFrameWriter (ViewFrame::Kind::resourceRequest).u32 (id).bytes (path).finish());
    }

    void postFromPage (const juce::String& message)
    {
        deliverFromPage (ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (message.toStdString()).finish());
    }

    // An invocation the way JUCE's frontend library posts it.
    static juce::String invocation (const juce::String& function, const juce::String& paramsJson, int resultId)
    {
        return R"({"eventId":"__juce__invoke","payload":{"name":")" + function + R"(","params":)" + paramsJson
             + R"(,"resultId":)" + juce::String (resultId) + "}}";
    }

private:
    static void deliverTo (const std::function<void (const ViewFrame&)>& handler, const std::string& wireBytes)
    {
        ViewFrameDecoder decoder (ViewFrameLimits::toEditor);
        decoder.feed (wireBytes.data(), wireBytes.size());
        while (auto frame = decoder.next())
            handler (*frame);
    }

    std::shared_ptr<Log> log;
};

// A resourceFound frame's fields; nothing when the frame is malformed.
struct ServedResource
{
    std::uint32_t requestId = 0;
    std::string mimeType, data;

    static std::optional<ServedResource> from (const ViewFrame& frame)
    {
        ViewFrameReader reader (frame.payload);
        const auto id = reader.u32();
        const auto typeLength = reader.u32();
        const auto type = typeLength ? reader.bytes (*typeLength) : std::nullopt;
        if (frame.kind != ViewFrame::Kind::resourceFound || ! id || ! type)
            return std::nullopt;
        return ServedResource { *id, std::string (*type), std::string (reader.rest()) };
    }
};

// What a whole result hands to the page: {promiseId, result}, parsed (the serial before it left out).
inline juce::var deliveredCompletion (const ViewFrame& resultFrame)
{
    ViewFrameReader reader (resultFrame.payload);
    reader.u32();
    const auto json = reader.rest();
    return juce::JSON::parse (juce::String::fromUTF8 (json.data(), static_cast<int> (json.size())));
}
