/*
 * Encodes and decodes the frames declared alongside. The writer appends little-endian fields after
 * a blank length and the kind byte, and fills the length in on finish. The reader walks a payload
 * field by field and remembers its first failure. The decoder buffers a byte stream and cuts whole
 * frames off its front, so callers feed it and then call next until it gives nothing. Writer and
 * decoder agree on the five-byte header through ViewFrameDecoder::headerSize.
 */
#include "ViewFrame.h"

namespace
{
// Lowest byte first: value 0x0102 with byteCount 4 appends 02 01 00 00.
void appendLittleEndian (std::string& out, std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        out.push_back (static_cast<char> ((value >> (8 * i)) & 0xFF));
}

// The inverse of appendLittleEndian over however many bytes are given; an empty view gives 0.
std::uint64_t readLittleEndian (std::string_view bytes)
{
    std::uint64_t value = 0;
    // The unsigned char cast keeps a byte such as 0xFF from sign-extending into the higher bits.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= std::uint64_t (static_cast<unsigned char> (bytes[i])) << (8 * i);
    return value;
}
} // namespace

ViewFrameWriter::ViewFrameWriter (ViewFrame::Kind kind, std::size_t expectedPayloadSize)
{
    wire.reserve (ViewFrameDecoder::headerSize + expectedPayloadSize);
    wire.append (4, '\0'); // length, filled in by finish
    // The kind byte sits at offset 4, so the payload starts at headerSize.
    wire.push_back (static_cast<char> (kind));
}

ViewFrameWriter& ViewFrameWriter::u32 (std::uint32_t value)
{
    appendLittleEndian (wire, value, 4);
    return *this;
}

ViewFrameWriter& ViewFrameWriter::u64 (std::uint64_t value)
{
    appendLittleEndian (wire, value, 8);
    return *this;
}

ViewFrameWriter& ViewFrameWriter::bytes (std::string_view data)
{
    wire.append (data);
    return *this;
}

std::string ViewFrameWriter::finish()
{
    // The size excludes the five header bytes: a writer given one u32 holds 9 bytes, so 4 is
    // written.
    const auto payloadSize = wire.size() - ViewFrameDecoder::headerSize;
    for (int i = 0; i < 4; ++i)
        wire[static_cast<std::size_t> (i)] = static_cast<char> ((payloadSize >> (8 * i)) & 0xFF);
    // The wire is moved out, so the writer is not to be used again.
    return std::move (wire);
}

ViewFrameReader::ViewFrameReader (std::string_view payload) : remaining (payload) {}

std::optional<std::string_view> ViewFrameReader::bytes (std::size_t count)
{
    // Once failed, every later read fails even when enough bytes remain, so a chain of reads needs
    // only its results checked; a short read consumes nothing.
    if (failed || remaining.size() < count)
    {
        failed = true;
        return std::nullopt;
    }
    // The field is a view into the payload given to the constructor, which must outlive it.
    const auto field = remaining.substr (0, count);
    remaining.remove_prefix (count);
    return field;
}

std::optional<std::uint32_t> ViewFrameReader::u32()
{
    if (const auto field = bytes (4))
        return static_cast<std::uint32_t> (readLittleEndian (*field));
    return std::nullopt;
}

std::optional<std::uint64_t> ViewFrameReader::u64()
{
    if (const auto field = bytes (8))
        return readLittleEndian (*field);
    return std::nullopt;
}

std::string_view ViewFrameReader::rest()
{
    // After a failed read rest gives an empty view; either way the reader is left empty.
    const auto field = failed ? std::string_view() : remaining;
    remaining = {};
    return field;
}

ViewFrameDecoder::ViewFrameDecoder (std::size_t maximumPayloadSize) : maximumPayload (maximumPayloadSize) {}

void ViewFrameDecoder::feed (const char* data, std::size_t size)
{
    if (broken)
        return;
    // Drop what was already handed out before the buffer grows again.
    if (readPosition > 0 && readPosition >= buffered.size() / 2)
    {
        // Compacting only once the consumed part is at least half the buffer bounds the copying:
        // with 100 bytes buffered, 60 read compacts and 30 read does not. Frames handed out own
        // their payloads, so erasing breaks none.
        buffered.erase (0, readPosition);
        readPosition = 0;
    }
    buffered.append (data, size);
}

std::size_t ViewFrameDecoder::bytesWanted() const noexcept
{
    if (broken)
        return 0;
    const std::string_view unread = std::string_view (buffered).substr (readPosition);
    // Until the length is readable, only the rest of the header is asked for: 2 unread bytes give
    // 3.
    if (unread.size() < headerSize)
        return headerSize - unread.size();
    const auto frameSize = headerSize + static_cast<std::size_t> (readLittleEndian (unread.substr (0, 4)));
    // A length of 10 makes a 15-byte frame; with 12 unread, 3 more are wanted.
    return frameSize > unread.size() ? frameSize - unread.size() : 0;
}

std::optional<ViewFrame> ViewFrameDecoder::next()
{
    if (broken)
        return std::nullopt;

    const std::string_view unread = std::string_view (buffered).substr (readPosition);
    if (unread.size() < headerSize)
        return std::nullopt;

    const auto payloadSize = readLittleEndian (unread.substr (0, 4));
    // The limit is checked before waiting for the payload, so an oversized length never makes the
    // buffer grow towards it.
    if (payloadSize > maximumPayload)
    {
        broken = true;
        buffered.clear();
        readPosition = 0;
        return std::nullopt;
    }
    // With a partial frame, readPosition stays on its header so the next call reads it again.
    if (unread.size() < headerSize + payloadSize)
        return std::nullopt;

    ViewFrame frame;
    frame.kind = static_cast<ViewFrame::Kind> (static_cast<unsigned char> (unread[4]));
    frame.payload.assign (unread.substr (headerSize, static_cast<std::size_t> (payloadSize)));
    // Only this frame is consumed; further whole frames stay buffered for later calls.
    readPosition += headerSize + static_cast<std::size_t> (payloadSize);
    return frame;
}
