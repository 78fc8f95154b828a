#include "editor_native/MessagePump.h"
#include "editor_web/FrameStream.h"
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
