#include "editor_native/MessagePump.h"
#include "editor_web/FrameStream.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

// Streams whose peers end at once are read in the same turn of the message loop, and the first to
// end may take another with it (as the helper's channel takes the page's socket): that one must not
// be read any more.
TEST (FrameStream, AStreamEndedByAnotherInTheSameTurnIsNotReadAfterwards)
{
    int first[2], second[2];
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, first), 0);
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, second), 0);
    int heardFromTheOther = 0;
    std::unique_ptr<FrameStream> other;
    FrameStream stream (first[0], 1024, 1 << 16, [] (const ViewFrame&) {}, [&] { other.reset(); });
    other = std::make_unique<FrameStream> (second[0], 1024, 1 << 16, [&] (const ViewFrame&) { ++heardFromTheOther; },
                                           [&] { ++heardFromTheOther; });

    const auto frame = ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes ("{}").finish();
    ASSERT_EQ (::write (second[1], frame.data(), frame.size()), static_cast<ssize_t> (frame.size()));
    ::close (first[1]);
    ::close (second[1]);
    pumpMessages();

    EXPECT_EQ (other, nullptr);
    EXPECT_EQ (heardFromTheOther, 0);
}

// Calls that need no reply (keys, knob moves) never fill the queue, so the per-turn limit alone keeps
// a busy page from holding the message thread.
TEST (FrameStream, HandlesAFewCallsThatNeedNoReplyInEachTurnAndTheRestLater)
{
    int ends[2];
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    int handled = 0;
    FrameStream stream (ends[0], 1024, 1 << 16, [&] (const ViewFrame&) { ++handled; }, [] {});

    constexpr int waiting = 100;
    std::string calls;
    for (int i = 0; i < waiting; ++i)
        calls += ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (R"({"eventId":"key","payload":[60,100]})").finish();
    ASSERT_EQ (::write (ends[1], calls.data(), calls.size()), static_cast<ssize_t> (calls.size()));

    ASSERT_TRUE (juce::dispatchNextMessageOnSystemQueue (true));
    EXPECT_GT (handled, 0);
    EXPECT_LE (handled, FrameStream::framesPerTurn) << "handled in one turn of " << waiting << " calls waiting";

    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (handled < waiting)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "later turns handled " << handled << " of " << waiting << " calls";
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    EXPECT_EQ (handled, waiting);
    ::close (ends[1]);
}

namespace
{
// A page that floods its socket with calls and reads none of the replies until it is told to: the
// stream answers each call with a reply far larger than the call, as snapshots are.
class FloodedFrameStream : public ::testing::Test
{
protected:
    static constexpr std::size_t replySize = 4096;
    static constexpr std::size_t queueLimit = 4 * replySize;
    static constexpr int callCount = 20000;

    void SetUp() override
    {
        ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const auto call = ViewFrameWriter (ViewFrame::Kind::pageMessage).bytes (R"({"name":"marivelt","params":["ping"]})").finish();
        callSize = call.size();
        for (int i = 0; i < callCount; ++i)
            calls += call;
        const auto reply = ViewFrameWriter (ViewFrame::Kind::result).bytes (std::string (replySize - ViewFrameDecoder::headerSize, 'r')).finish();
        stream = std::make_unique<FrameStream> (ends[0], 1024, queueLimit, [this, reply] (const ViewFrame&)
        {
            ++handled;
            stream->send (reply);
        }, [this] { ended = true; });
    }

    void TearDown() override
    {
        stream.reset();
        if (ends[1] >= 0)
            ::close (ends[1]);
    }

    // Writes as much as the socket takes, without blocking; true where anything went.
    bool feed()
    {
        bool wrote = false;
        while (sent < calls.size())
        {
            const auto result = ::send (ends[1], calls.data() + sent, std::min<std::size_t> (65536, calls.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (result <= 0)
                break;
            sent += static_cast<std::size_t> (result);
            wrote = true;
        }
        return wrote;
    }

    int callsSent() const { return static_cast<int> (sent / callSize); }

    // What the program may hold for a peer that reads nothing: the queue and the socket's buffers.
    int mostRepliesWaiting() const
    {
        int sendBuffer = 0, receiveBuffer = 0;
        socklen_t size = sizeof (int);
        getsockopt (ends[0], SOL_SOCKET, SO_SNDBUF, &sendBuffer, &size);
        getsockopt (ends[1], SOL_SOCKET, SO_RCVBUF, &receiveBuffer, &size);
        return static_cast<int> ((queueLimit + static_cast<std::size_t> (sendBuffer + receiveBuffer)) / replySize) + 2;
    }

    // Feeds and turns the loop until nothing moves any more (or every call went, where nothing stops
    // reading).
    void floodUntilStill()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        for (int stillTurns = 0; stillTurns < 20 && sent < calls.size();)
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the flood never came to rest";
            const auto handledBefore = handled;
            const auto fed = feed();
            const auto dispatched = juce::dispatchNextMessageOnSystemQueue (true);
            if (fed || dispatched || handled != handledBefore)
                stillTurns = 0;
            else
            {
                ++stillTurns;
                juce::Thread::sleep (5);
            }
        }
    }

    int ends[2] { -1, -1 };
    std::string calls;
    std::size_t callSize = 0, sent = 0;
    int handled = 0;
    bool ended = false;
    std::unique_ptr<FrameStream> stream;
};
} // namespace

// A stream read to its end in one turn kept the message thread from the window, the audio device's
// messages and a quit signal for as long as the page kept writing.
TEST_F (FloodedFrameStream, ReadsOnlyAFewFramesInEachTurnOfTheLoop)
{
    ASSERT_TRUE (feed());
    bool postedCallRan = false;
    juce::MessageManager::callAsync ([&] { postedCallRan = true; });
    ASSERT_TRUE (juce::dispatchNextMessageOnSystemQueue (true));

    EXPECT_TRUE (postedCallRan);
    EXPECT_GT (handled, 0);
    EXPECT_LT (handled, callsSent()) << "one turn read every call waiting";
}

// Reading on while the replies pile up cost the message thread all its time: the stream stops at the
// queue's limit, drops no reply, and answers every call once the peer reads.
TEST_F (FloodedFrameStream, StopsReadingAPeerThatReadsNoRepliesAndGoesOnOnceItDoes)
{
    ASSERT_NO_FATAL_FAILURE (floodUntilStill());
    EXPECT_LE (handled, mostRepliesWaiting()) << "of " << callsSent() << " calls sent";
    EXPECT_LT (callsSent(), callCount) << "nothing held the flood back";

    ViewFrameDecoder replies (replySize);
    int repliesRead = 0;
    char chunk[65536];
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (repliesRead < callCount)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the stream did not go on once its peer read: "
                                                                   << repliesRead << " replies of " << callCount;
        const auto fed = feed();
        auto moved = juce::dispatchNextMessageOnSystemQueue (true) || fed;
        for (ssize_t received; (received = recv (ends[1], chunk, sizeof (chunk), MSG_DONTWAIT)) > 0; moved = true)
        {
            replies.feed (chunk, static_cast<std::size_t> (received));
            while (auto reply = replies.next())
                repliesRead += reply->payload.size() == replySize - ViewFrameDecoder::headerSize ? 1 : 0;
        }
        ASSERT_FALSE (replies.isBroken());
        if (! moved)
            juce::Thread::sleep (1);
    }
    EXPECT_EQ (handled, callCount);
    EXPECT_FALSE (ended);
}

// A page that goes while the stream waits for it to read is still seen to end.
TEST_F (FloodedFrameStream, APeerThatGoesWhileItsRepliesWaitIsSeenToEnd)
{
    ASSERT_NO_FATAL_FAILURE (floodUntilStill());
    ::close (std::exchange (ends[1], -1));
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! ended)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the stream never saw its peer go";
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}
