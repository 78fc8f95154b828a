#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One message between the editor and the web-view helper program, or between the editor and the
// page's extension in WebKit's web process. On the wire: the payload's length (four bytes,
// little-endian), the kind (one byte), then the payload. Plain C++ so that the helper and the
// extension, which link no JUCE, share it.
struct ViewFrame
{
    enum class Kind : std::uint8_t
    {
        // editor to helper, but result and repeatedResult: editor to page
        addUserScript = 1, // text: run at document start in every frame
        navigate,          // text: address
        result,            // serial, then the JSON of the page's event "__juce__complete" {promiseId, result}
        resourceFound,     // request id, type length, type, bytes
        resourceMissing,   // request id
        repeatedResult,    // promise id, serial of the last result: the page's call gets that result again

        // helper to editor, but pageMessage: page to editor
        plugWindow = 16,   // X window id of the plug to embed
        resourceRequest,   // request id, path below the resource root with its query
        pageMessage        // text the page posted
    };

    Kind kind {};
    std::string payload;
};

// Builds one encoded frame field by field.
class ViewFrameWriter
{
public:
    explicit ViewFrameWriter (ViewFrame::Kind kind, std::size_t expectedPayloadSize = 0);

    ViewFrameWriter& u32 (std::uint32_t value);
    ViewFrameWriter& u64 (std::uint64_t value);
    ViewFrameWriter& bytes (std::string_view data);

    // The frame's wire bytes; the writer is spent afterwards.
    std::string finish();

private:
    std::string wire;
};

// Reads a payload's fields in order; once a field runs past the end every later read fails too.
class ViewFrameReader
{
public:
    explicit ViewFrameReader (std::string_view payload);

    std::optional<std::uint32_t> u32();
    std::optional<std::uint64_t> u64();
    std::optional<std::string_view> bytes (std::size_t count);
    std::string_view rest();

private:
    std::string_view remaining;
    bool failed = false;
};

// Cuts a byte stream into frames. A length above the limit marks the stream as broken for good:
// nothing after it can be trusted to start on a frame boundary.
class ViewFrameDecoder
{
public:
    explicit ViewFrameDecoder (std::size_t maximumPayloadSize);

    void feed (const char* data, std::size_t size);
    std::optional<ViewFrame> next();
    bool isBroken() const noexcept { return broken; }
    // The bytes that complete the frame begun, or its header: a reader that feeds no more leaves
    // what follows in the socket. None while a whole frame waits, or once broken.
    std::size_t bytesWanted() const noexcept;

    static constexpr std::size_t headerSize = 5;

private:
    std::size_t maximumPayload;
    std::string buffered;
    std::size_t readPosition = 0;
    bool broken = false;
};

// Largest payloads each side accepts: a resource of the page archive must fit towards the helper;
// what the page posts is far smaller.
namespace ViewFrameLimits
{
inline constexpr std::size_t toHelper = std::size_t (256) << 20;
inline constexpr std::size_t toEditor = std::size_t (16) << 20;
} // namespace ViewFrameLimits
