#include "editor_web/HelperProcessChannel.h"
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
bool processExists (pid_t process) { return process > 0 && (kill (process, 0) == 0 || errno != ESRCH); }
} // namespace

TEST (HelperProcessChannel, AMissingHelperClosesTheChannelAtOnce)
{
    HelperProcessChannel channel (juce::File ("/nonexistent/marivelt-view"));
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
    script.getFile().replaceWithText ("#!/bin/sh\nexec sleep 600\n", false, false, "\n");
    chmod (script.getFile().getFullPathName().toRawUTF8(), 0700);

    pid_t helper = 0;
    {
        HelperProcessChannel channel (script.getFile());
        channel.open ({});
        helper = channel.getProcessId();
        ASSERT_TRUE (processExists (helper));
        // Far more than a socket buffer holds: the writes queue instead of blocking the caller.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < 8; ++i)
            channel.send (ViewFrameWriter (ViewFrame::Kind::evaluate).bytes (std::string (std::size_t (1) << 20, 'x')).finish());
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    }
    EXPECT_FALSE (processExists (helper)) << "helper " << helper << " left behind";
}
