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

// A reader that stops at the limit is called back once the writer has made room, or the queue closes,
// and only where it asked while the queue was full.
TEST (FrameQueue, CallsAReaderThatFoundItFullOnceThereIsRoomOrItCloses)
{
    int roomCalls = 0;
    FrameQueue queue (1000, [&] { ++roomCalls; });
    EXPECT_TRUE (queue.push (std::string (600, 'a')));
    EXPECT_FALSE (queue.isFull());
    EXPECT_TRUE (queue.push (std::string (600, 'b')));
    queue.pop();
    EXPECT_EQ (roomCalls, 0) << "nobody asked";

    EXPECT_TRUE (queue.push (std::string (600, 'c')));
    EXPECT_TRUE (queue.isFull());
    EXPECT_TRUE (queue.isFull());
    EXPECT_FALSE (queue.push (std::string (1, 'd')));
    queue.pop();
    EXPECT_EQ (roomCalls, 1);
    queue.pop();
    EXPECT_EQ (roomCalls, 1) << "once for each time it was found full";

    EXPECT_TRUE (queue.push (std::string (2000, 'e')));
    EXPECT_TRUE (queue.isFull());
    queue.close();
    EXPECT_EQ (roomCalls, 2);
    EXPECT_FALSE (queue.isFull()) << "a closed queue holds nothing";
}
