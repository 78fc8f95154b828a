// The helper's asks for page sockets, answered by hand from the program's end.

#include "editor_web/DescriptorPassing.h"
#include "editor_web/view_host/PageSocketSupply.h"
#include <chrono>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// Turns the helper's main loop until the condition holds; false where it never came in 30 s.
template <typename Condition>
bool turnLoopUntil (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (! g_main_context_iteration (nullptr, FALSE))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

// An answer without a socket (the program at its descriptor limit) left the page waiting for good.
TEST (PageSocketSupply, AsksAgainAfterAnAnswerWithoutASocket)
{
    int ends[2];
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const int program = ends[0];
    int answers = 0, received = -1;
    {
        PageSocketSupply supply (ends[1]);
        supply.ask ([&] (int pageSocket)
        {
            ++answers;
            received = pageSocket;
        });
        const auto askArrived = [program]
        {
            char ask = 0;
            return recv (program, &ask, 1, MSG_DONTWAIT) == 1;
        };
        ASSERT_TRUE (askArrived());
        ASSERT_EQ (DescriptorPassing::send (program, -1), DescriptorPassing::Sent::yes);
        ASSERT_TRUE (turnLoopUntil (askArrived)) << "the helper never asked again";
        EXPECT_EQ (answers, 0);

        int pipeEnds[2];
        ASSERT_EQ (pipe (pipeEnds), 0);
        ASSERT_EQ (DescriptorPassing::send (program, pipeEnds[0]), DescriptorPassing::Sent::yes);
        ::close (pipeEnds[0]);
        ASSERT_TRUE (turnLoopUntil ([&] { return answers > 0; })) << "the socket sent never reached the one waiting";
        EXPECT_EQ (answers, 1);
        EXPECT_GE (received, 0);
        EXPECT_EQ (::write (pipeEnds[1], "x", 1), 1);
        char byte = 0;
        EXPECT_EQ (::read (received, &byte, 1), 1) << "the descriptor is the one sent";
        ::close (pipeEnds[1]);
        ::close (received);
    }
    ::close (program);
}
