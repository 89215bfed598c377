/*
 * Checks that the realtime mark is kept per thread: set and cleared in one thread, it shows
 * neither in the main thread nor in a later one.
 */
#include "sequencer/base/threads/frealtimethread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(FRealtimeThreadTest, markBelongsToTheThreadThatSetIt) {
    EXPECT_FALSE(FRealtimeThread::isMarked());
    bool markedThere = false;
    bool unmarkedAfter = true;
    std::thread marked([&] {
        FRealtimeThread::mark();
        markedThere = FRealtimeThread::isMarked();
        FRealtimeThread::unmark();
        // Stores the mark's state after unmark, so false is the expected value despite the
        // variable's name.
        unmarkedAfter = FRealtimeThread::isMarked();
    });
    marked.join();
    EXPECT_TRUE(markedThere);
    EXPECT_FALSE(unmarkedAfter);
    EXPECT_FALSE(FRealtimeThread::isMarked());
    // Starts as true, so the final check passes only if the new thread really stored false.
    bool freshThread = true;
    std::thread other([&] { freshThread = FRealtimeThread::isMarked(); });
    other.join();
    EXPECT_FALSE(freshThread);
}

} // namespace
