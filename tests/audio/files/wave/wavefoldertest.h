// The fixture the Wave and Wave64 reading tests share: a temporary folder, hand-made files opened
// from it (opening must leave them as they were), and tables of crafted files that must either
// open or be refused.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A hand-made file and whether it opens (status 0) or is refused (2, unreadable, or 4).
struct CraftedFile {
    const char* name;
    std::string bytes;
    bool readable;
};

class WaveFolderTest : public ::testing::Test {
protected:
    // folderName starts the temporary folder's name. A suite registers its handlers in its own
    // SetUp, then calls this one.
    explicit WaveFolderTest(const char* folderName) : folder(folderName) {}
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    // Writes bytes as the file name, opens it, and checks that opening left the bytes as they were.
    SharedPtr<AudioFile> open(const std::string& name, const std::string& bytes);
    // Opens every case (traced by its name): a refused case must have status 2 or 4; a readable
    // one must have status 0 and then goes to checkOpened.
    void openEach(const std::vector<CraftedFile>& cases,
                  const std::function<void(const CraftedFile&, AudioFile&)>& checkOpened);

    TempFolder folder;
};
