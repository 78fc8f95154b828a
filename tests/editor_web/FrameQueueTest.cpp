#include "editor_web/FrameQueue.h"
#include <gtest/gtest.h>
#include <thread>

TEST (FrameQueue, DropsWholeFramesWhileTheLimitWaitsAndTakesThemAgainOnceTheWriterCatchesUp)
{
    FrameQueue queue (1000);
    EXPECT_TRUE (queue.push (std::string (400, 'a')));
    EXPECT_TRUE (queue.push (std::string (400, 'b')));
    EXPECT_TRUE (queue.push (std::string (400, 'c')));
    EXPECT_FALSE (queue.push (std::string (1, 'd'))) << "1200 bytes wait: nothing more is taken";

    EXPECT_EQ (queue.pop(), std::string (400, 'a'));
    EXPECT_EQ (queue.pop(), std::string (400, 'b'));
    EXPECT_TRUE (queue.push (std::string (1, 'e')));
    EXPECT_EQ (queue.pop(), std::string (400, 'c'));
    EXPECT_EQ (queue.pop(), std::string (1, 'e'));

    // A frame larger than the limit still goes when nothing waits: a big page file is served.
    EXPECT_TRUE (queue.push (std::string (5000, 'f')));
    EXPECT_FALSE (queue.push (std::string (1, 'g')));
}

TEST (FrameQueue, ClosingWakesTheWriterAndDropsEverythingAfter)
{
    FrameQueue queue (1000);
    std::optional<std::string> popped = std::string ("not yet");
    std::thread writer ([&] { popped = queue.pop(); });
    queue.close();
    writer.join();
    EXPECT_FALSE (popped.has_value());
    EXPECT_FALSE (queue.push ("late"));
    EXPECT_FALSE (queue.pop().has_value());
}
