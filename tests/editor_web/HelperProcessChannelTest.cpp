#include "editor_native/MessagePump.h"
#include "editor_web/HelperProcessChannel.h"
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
bool processExists (pid_t process) { return process > 0 && (kill (process, 0) == 0 || errno != ESRCH); }

juce::File executableScript (const juce::TemporaryFile& file, const juce::String& text)
{
    file.getFile().replaceWithText (text, false, false, "\n");
    chmod (file.getFile().getFullPathName().toRawUTF8(), 0700);
    return file.getFile();
}

// Steps the message loop until done() holds; false if a minute passes first.
bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        pumpMessages();
        juce::Thread::sleep (10);
    }
    return true;
}
} // namespace

// A helper that ends by itself (WebKit's launcher ends it when a page process dies as it starts) is
// started again for the editor that still shows it, a few times in a row; then the channel closes and
// says why. Both sockets of a helper end in the same turn: the first to end takes the other with it.
TEST (HelperProcessChannel, AHelperThatKeepsEndingIsStartedAgainAFewTimesThenGivenUp)
{
    const juce::TemporaryFile script, runs;
    HelperProcessChannel channel (std::size_t (1) << 20, executableScript (script, "#!/bin/sh\necho run >> '" + runs.getFile().getFullPathName() + "'\n"));
    int restarts = 0, closings = 0;
    channel.onRestarted = [&] { ++restarts; };
    channel.onClosed = [&] { ++closings; };
    testing::internal::CaptureStderr();
    channel.open ({});
    const bool closed = pumpUntil ([&] { return closings > 0; });
    const auto said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE (closed) << "the channel never gave up on its helper";

    EXPECT_EQ (restarts, HelperProcessChannel::restartsInARow);
    EXPECT_EQ (closings, 1);
    EXPECT_EQ (channel.getProcessId(), 0);
    juce::StringArray started;
    started.addLines (runs.getFile().loadFileAsString().trim());
    EXPECT_EQ (started.size(), HelperProcessChannel::restartsInARow + 1);
    EXPECT_TRUE (juce::String (said).contains ("marivelt-view ended again after " + juce::String (HelperProcessChannel::restartsInARow)
                                               + " new starts that linked no page")) << said;
    channel.sendToPage (ViewFrameWriter (ViewFrame::Kind::result).u32 (1).bytes ("{}").finish()); // dropped, no crash
}

// A helper that got as far as linking a page works: the restarts after it are counted afresh, and the
// page's end is told. The second helper here links a page and leaves; every other leaves at once.
TEST (HelperProcessChannel, AHelperThatLinkedAPageCountsItsRestartsAfresh)
{
    const juce::TemporaryFile script, runs;
    HelperProcessChannel channel (std::size_t (1) << 20, executableScript (script, R"(#!/usr/bin/env python3
import socket
with open (")" + runs.getFile().getFullPathName() + R"(", "a+") as runs:
    runs.write ("run\n")
    runs.seek (0)
    count = len (runs.readlines ())
if count == 2:
    asks = socket.socket (fileno = 4)
    asks.send (b"?")
    socket.recv_fds (asks, 1, 1)
)"));
    int restarts = 0, pageEndings = 0, closings = 0;
    channel.onRestarted = [&] { ++restarts; };
    channel.onPageEnded = [&] { ++pageEndings; };
    channel.onClosed = [&] { ++closings; };
    testing::internal::CaptureStderr();
    channel.open ({});
    const bool closed = pumpUntil ([&] { return closings > 0; });
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE (closed) << "the channel never gave up on its helper";
    EXPECT_EQ (restarts, HelperProcessChannel::restartsInARow + 1);
    EXPECT_EQ (pageEndings, 1);
}

// Each page the helper asks for gets a fresh socket: its stream is the page's, and the page before
// it, a web process that crashed say, is cut off. The helper here asks twice, reads on the first
// socket whether the program ended it, says so as the page on the second and closes it. Each page's
// end is told once.
TEST (HelperProcessChannel, EachPageSocketAskedForIsFreshAndEndsTheOneBefore)
{
    const juce::TemporaryFile script;
    const auto helperProgram = executableScript (script, R"(#!/usr/bin/env python3
import socket, struct, time
asks = socket.socket (fileno = 4)
pages = []
for _ in range (2):
    asks.send (b"?")
    _, descriptors, _, _ = socket.recv_fds (asks, 1, 1)
    pages.append (socket.socket (fileno = descriptors[0]))
said = b"first ended" if pages[0].recv (1) == b"" else b"first still open"
pages[1].sendall (struct.pack ("<IB", len (said), 18) + said)
pages[1].close ()
time.sleep (600)
)");
    std::vector<std::string> pageMessages;
    int pageEndings = 0;
    {
        HelperProcessChannel channel (std::size_t (1) << 20, helperProgram);
        channel.onPageFrame = [&] (const ViewFrame& frame)
        {
            if (frame.kind == ViewFrame::Kind::pageMessage)
                pageMessages.push_back (frame.payload);
        };
        channel.onPageEnded = [&] { ++pageEndings; };
        channel.open ({});
        ASSERT_GT (channel.getProcessId(), 0);
        ASSERT_TRUE (pumpUntil ([&] { return pageEndings == 2; })) << "page endings told: " << pageEndings;
        EXPECT_EQ (pageMessages, std::vector<std::string> { "first ended" });
    }
    EXPECT_EQ (pageEndings, 2) << "closing the channel is no page ending";
}

TEST (HelperProcessChannel, AMissingHelperClosesTheChannelAtOnce)
{
    HelperProcessChannel channel (std::size_t (1) << 20, juce::File ("/nonexistent/marivelt-view"));
    int closings = 0;
    channel.onClosed = [&] { ++closings; };
    channel.open ({});
    EXPECT_EQ (closings, 1);
    EXPECT_EQ (channel.getProcessId(), 0);
    channel.send (ViewFrameWriter (ViewFrame::Kind::navigate).bytes ("juce://juce.backend/").finish()); // dropped, no crash
}

// A helper that neither reads nor leaves when its channel closes: the editor must not wait on it.
TEST (HelperProcessChannel, EndingTheChannelEndsEvenAStuckHelper)
{
    const juce::TemporaryFile script;
    pid_t helper = 0;
    {
        HelperProcessChannel channel (std::size_t (1) << 20, executableScript (script, "#!/bin/sh\nexec sleep 600\n"));
        channel.open ({});
        helper = channel.getProcessId();
        ASSERT_TRUE (processExists (helper));
        // Far more than a socket buffer holds: the writes queue instead of blocking the caller.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < 8; ++i)
            channel.send (ViewFrameWriter (ViewFrame::Kind::result).bytes (std::string (std::size_t (1) << 20, 'x')).finish());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    }
    EXPECT_FALSE (processExists (helper)) << "helper " << helper << " left behind";
}

// A helper that asks without reading must not grow the program without bound: what waits for it stays
// near the limit and the rest is dropped whole, so the frames it reads later are intact.
TEST (HelperProcessChannel, DropsWhatAHelperThatStoppedReadingWouldPileUp)
{
    const juce::TemporaryFile script, startReading, received;
    const auto helperProgram = executableScript (script, "#!/bin/sh\nwhile [ ! -e '" + startReading.getFile().getFullPathName()
                                                             + "' ]; do sleep 0.02; done\nexec cat <&3 >'" + received.getFile().getFullPathName() + "'\n");

    constexpr std::size_t frameSize = 1 << 20;
    constexpr int framesSent = 64;
    HelperProcessChannel channel (4 * frameSize, helperProgram);
    channel.open ({});
    for (int i = 0; i < framesSent; ++i)
        channel.send (ViewFrameWriter (ViewFrame::Kind::result).bytes (std::string (frameSize, static_cast<char> ('A' + i % 26))).finish());

    // Once the helper reads, a last frame gets through as soon as the queue has room again.
    startReading.getFile().create();
    const auto last = ViewFrameWriter (ViewFrame::Kind::navigate).bytes ("last").finish();
    std::vector<ViewFrame> frames;
    for (int attempt = 0; attempt < 1000 && (frames.empty() || frames.back().kind != ViewFrame::Kind::navigate); ++attempt)
    {
        channel.send (last);
        juce::Thread::sleep (20);
        juce::MemoryBlock bytes;
        received.getFile().loadFileAsData (bytes);
        ViewFrameDecoder decoder (ViewFrameLimits::toHelper);
        decoder.feed (static_cast<const char*> (bytes.getData()), bytes.getSize());
        frames.clear();
        while (auto frame = decoder.next())
            frames.push_back (std::move (*frame));
        ASSERT_FALSE (decoder.isBroken());
    }
    ASSERT_FALSE (frames.empty());
    ASSERT_EQ (frames.back().kind, ViewFrame::Kind::navigate) << "the helper never got the last frame";
    const auto results = std::count_if (frames.begin(), frames.end(), [] (const ViewFrame& f) { return f.kind == ViewFrame::Kind::result; });
    EXPECT_GE (results, 1);
    EXPECT_LE (results, 8) << "of " << framesSent << " sent, a queue of four frames and one in the socket";
    for (const auto& frame : frames)
        EXPECT_TRUE (frame.kind != ViewFrame::Kind::result || frame.payload.size() == frameSize);
}
