/*
 * Checks the framed byte stream. ViewFrameWriter builds a frame from a kind and chained fields.
 * ViewFrameDecoder buffers fed bytes and hands out whole frames from next(). ViewFrameReader reads
 * fields back out of a payload. The decoder takes a payload length limit, and a frame over it
 * breaks the decoder permanently; a reader that fails once keeps failing.
 */
#include "editor_web/ViewFrame.h"
#include <gtest/gtest.h>

namespace
{
std::string twoFrames()
{
    // One frame with a request id and a path, then one with an empty payload.
    return ViewFrameWriter (ViewFrame::Kind::resourceRequest).u32 (7).bytes ("/marivelt-live.html?design=3").finish()
         + ViewFrameWriter (ViewFrame::Kind::pageMessage).finish();
}

// Feeds the stream in pieces of chunk bytes, the last possibly shorter, and drains every complete
// frame after each piece. Frames split across feeds are therefore exercised.
std::vector<ViewFrame> decodeInChunks (const std::string& wire, std::size_t chunk)
{
    ViewFrameDecoder decoder (1024);
    std::vector<ViewFrame> frames;
    for (std::size_t at = 0; at < wire.size(); at += chunk)
    {
        decoder.feed (wire.data() + at, std::min (chunk, wire.size() - at));
        while (auto frame = decoder.next())
            frames.push_back (*frame);
    }
    return frames;
}
} // namespace

TEST (ViewFrame, FramesSurviveAnyCuttingOfTheStream)
{
    // Sizes 1, 3 and 5 cut headers and fields midway; 4096 delivers the whole stream in one feed.
    for (std::size_t chunk : { std::size_t (1), std::size_t (3), std::size_t (5), std::size_t (4096) })
    {
        SCOPED_TRACE (chunk);
        const auto frames = decodeInChunks (twoFrames(), chunk);
        ASSERT_EQ (frames.size(), 2u);
        EXPECT_EQ (frames[0].kind, ViewFrame::Kind::resourceRequest);
        ViewFrameReader reader (frames[0].payload);
        EXPECT_EQ (reader.u32(), 7u);
        EXPECT_EQ (reader.rest(), "/marivelt-live.html?design=3");
        EXPECT_EQ (frames[1].kind, ViewFrame::Kind::pageMessage);
        EXPECT_TRUE (frames[1].payload.empty());
    }
}

TEST (ViewFrame, BinaryPayloadsAndWideFieldsKeepEveryByte)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back (static_cast<char> (i));
    // Every byte value from 0 to 255, including NUL, plus the largest u32 and a u64 whose bytes
    // all differ, so a lost byte or a swapped order would show.
    const auto wire = ViewFrameWriter (ViewFrame::Kind::resourceFound).u32 (0xFFFFFFFFu).u64 (0x0123456789ABCDEFull).bytes (bytes).finish();
    const auto frames = decodeInChunks (wire, 7);
    ASSERT_EQ (frames.size(), 1u);
    ViewFrameReader reader (frames[0].payload);
    EXPECT_EQ (reader.u32(), 0xFFFFFFFFu);
    EXPECT_EQ (reader.u64(), 0x0123456789ABCDEFull);
    EXPECT_EQ (reader.rest(), bytes);
}

TEST (ViewFrame, ALengthOverTheLimitBreaksTheStreamForGood)
{
    ViewFrameDecoder decoder (16);
    const auto tooLong = ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (std::string (17, 'x')).finish();
    const auto fine = ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes ("ok").finish();
    decoder.feed (tooLong.data(), ViewFrameDecoder::headerSize); // the header alone decides
    EXPECT_FALSE (decoder.next().has_value());
    EXPECT_TRUE (decoder.isBroken());
    // Even a valid frame is not decoded once the decoder is broken.
    decoder.feed (fine.data(), fine.size());
    EXPECT_FALSE (decoder.next().has_value());

    // A payload of exactly the limit is still accepted.
    ViewFrameDecoder atTheLimit (16);
    const auto sixteen = ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (std::string (16, 'x')).finish();
    atTheLimit.feed (sixteen.data(), sixteen.size());
    EXPECT_TRUE (atTheLimit.next().has_value());
}

TEST (ViewFrame, ReadingPastTheEndFailsAndKeepsFailing)
{
    const std::string payload ("\x01\x00\x00\x00\x02\x00", 6);
    ViewFrameReader reader (payload);
    EXPECT_EQ (reader.u32(), 1u);
    // The first four bytes read as 1, leaving two bytes for the second read.
    EXPECT_FALSE (reader.u32().has_value()); // two bytes left
    // One byte would fit, but the reader stays failed.
    EXPECT_FALSE (reader.bytes (1).has_value());
    EXPECT_TRUE (reader.rest().empty());
}
