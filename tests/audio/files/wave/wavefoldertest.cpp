/*
 * Puts hand-made bytes on disk, opens them through a file object, and judges each table entry by
 * the status that object reports.
 */
#include "tests/audio/files/wave/wavefoldertest.h"

#include "tests/audio/wavetesting.h"

SharedPtr<AudioFile> WaveFolderTest::open(const std::string& name, const std::string& bytes) {
    const std::string path = folder.nativeOf(name);
    writeNative(path, bytes);
    auto file = waveFileAt(path, false);
    // The count is discarded; asking before the comparison makes that check cover the query too.
    file->getFrameCount();
    EXPECT_TRUE(readNative(path) == bytes) << name << " was written by opening";
    return file;
}

void WaveFolderTest::openEach(const std::vector<CraftedFile>& cases,
                              const std::function<void(const CraftedFile&, AudioFile&)>& checkOpened) {
    for (const CraftedFile& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = open(c.name, c.bytes);
        const int32 status = file->getStatus();
        if (!c.readable) {
            EXPECT_TRUE(status == 2 || status == 4) << status;
            continue;
        }
        EXPECT_EQ(status, 0);
        // EXPECT_EQ does not end the function, so a failed status must be kept from checkOpened
        // here.
        if (status == 0) checkOpened(c, *file);
    }
}
