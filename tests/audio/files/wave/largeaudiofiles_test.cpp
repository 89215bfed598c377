// The switch that lets audio files grow past 4 GiB.
#include "sequencer/audio/files/wave/largeaudiofiles.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LargeAudioFiles, isOffUntilTheDeviceLayerTurnsItOnAndEveryThreadSeesIt) {
    // The flag is shared by the whole process, so this expectation holds only while every earlier
    // test leaves it off, as this one does at its end.
    EXPECT_FALSE(largeAudioFilesEnabled());
    setLargeAudioFilesEnabled(true);
    bool seen = false;
    std::thread disk([&] { seen = largeAudioFilesEnabled(); });
    disk.join();
    EXPECT_TRUE(seen);
    std::thread device([] { setLargeAudioFilesEnabled(false); });
    device.join();
    EXPECT_FALSE(largeAudioFilesEnabled());
}
