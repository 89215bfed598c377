// The test hook that stalls the native file system's writes to one folder, as a stalled disk
// would: writes there wait until it is released, writes elsewhere go on.
#include "sequencer/foundation/files/fwritestall.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(FWriteStall, WritesIntoTheFolderWaitUntilReleased) {
    TempFolder temp("writestall");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("stalled");
    temp.makeFolder("stalled-not");
    // The streams keep the paths: they live as long as the test.
    FNPath insidePath = temp.path("stalled/take.wav");
    FNPath besidePath = temp.path("stalled-not/take.wav");
    FStream* inside = nativeFileSystem().createStream(&insidePath, FFileSystem::kWrite, nullptr);
    FStream* beside = nativeFileSystem().createStream(&besidePath, FFileSystem::kWrite, nullptr);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_FALSE(isWriteStallArmed());
    armWriteStall(temp.path("stalled", FPath::kFolder));
    const int32 before = countStalledWrites();
    // A folder whose name only begins like the stalled one is not stalled.
    EXPECT_EQ(beside->writeRaw("abc", 3), 3);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        EXPECT_EQ(inside->writeRaw("abc", 3), 3);
        written = true;
    });
    ASSERT_TRUE(waitFor([&] { return countStalledWrites() > before; }));
    EXPECT_FALSE(written.load());
    releaseWriteStall();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_FALSE(isWriteStallArmed());
    EXPECT_TRUE(nativeFileSystem().closeStream(inside));
    EXPECT_TRUE(nativeFileSystem().closeStream(beside));
    EXPECT_EQ(temp.readFile("stalled/take.wav"), "abc");
}

} // namespace
