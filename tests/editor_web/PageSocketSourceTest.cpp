#include "editor_native/MessagePump.h"
#include "editor_web/PageSocketSource.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The helper's end of the socket it asks on, and the program's source of page sockets at the other.
struct PageSocketAsks : ::testing::Test
{
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ (socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        helper = ends[1];
        source = std::make_unique<PageSocketSource> (ends[0], [this] (int programEnd)
        {
            ::close (lastProgramEnd);
            lastProgramEnd = programEnd;
        });
        programSide = ends[0];
    }

    void TearDown() override
    {
        source.reset();
        ::close (helper);
        ::close (lastProgramEnd);
    }

    bool ask() const { return ::send (helper, "?", 1, MSG_DONTWAIT) == 1; }

    int helper = -1, programSide = -1, lastProgramEnd = -1;
    std::unique_ptr<PageSocketSource> source;
};

// No descriptor can be opened while it lives: the program at its limit.
struct DescriptorLimitReached
{
    DescriptorLimitReached()
    {
        getrlimit (RLIMIT_NOFILE, &before);
        const auto lowestFree = open ("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close (lowestFree);
        rlimit lowered = before;
        lowered.rlim_cur = static_cast<rlim_t> (lowestFree);
        setrlimit (RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimitReached() { setrlimit (RLIMIT_NOFILE, &before); }

    rlimit before {};
};
} // namespace

// An ask that went unanswered for want of a descriptor kept the helper waiting for good, and it
// closed every page socket that came later.
TEST_F (PageSocketAsks, AnAskThatFindsNoSocketIsAnsweredWithoutOneAndALaterAskGetsOne)
{
    {
        const DescriptorLimitReached limit;
        ASSERT_TRUE (ask());
        pumpMessages();
        EXPECT_EQ (DescriptorPassing::receive (helper), DescriptorPassing::noneSent);
    }
    EXPECT_EQ (lastProgramEnd, -1);

    ASSERT_TRUE (ask());
    pumpMessages();
    const auto pageEnd = DescriptorPassing::receive (helper);
    ASSERT_GE (pageEnd, 0);
    ASSERT_GE (lastProgramEnd, 0);
    EXPECT_EQ (::write (pageEnd, "x", 1), 1);
    char byte = 0;
    EXPECT_EQ (::read (lastProgramEnd, &byte, 1), 1) << "the two ends are one pair";
    ::close (pageEnd);
}

// A helper that asked faster than it read found the source silent for good once its buffer was full.
TEST_F (PageSocketAsks, GoesOnAnsweringOnceTheHelpersFullBufferDrains)
{
    const int smallest = 1;
    setsockopt (programSide, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof (smallest));
    constexpr int askCount = 40;
    int asked = 0, answered = 0;
    const auto readAnswers = [&]
    {
        for (int pageEnd; (pageEnd = DescriptorPassing::receive (helper)) >= 0; ++answered)
            ::close (pageEnd);
    };

    while (asked < askCount && ask())
        ++asked;
    pumpMessages();
    while (asked < askCount && ask())
        ++asked;
    pumpMessages();
    readAnswers();
    ASSERT_LT (answered, asked) << "the helper's buffer never filled";

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (answered < askCount)
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the source stopped answering: " << answered << " of " << askCount;
        while (asked < askCount && ask())
            ++asked;
        pumpMessages();
        readAnswers();
        juce::Thread::sleep (5);
    }
}
