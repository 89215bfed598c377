// Backups as a user meets them, through the program: with "Auto Save State" 1, an interval of one
// second and three files in the program's settings, each edit of a new project (track 1 renamed
// in the track view) is saved into the backup copies while the project file is left alone: the
// first edit gives "<name>.bak", the next ones move the older copies up to "<name>-02.bak" and
// "<name>-03.bak", and the edit after that drops the oldest copy, so that the three copies hold
// the last three edits, the newest in "<name>.bak". A failed automatic save (told once, tried
// again at the next interval) is proven headless in tests/app/application/pautosave_test.cpp.
#include "tests/app/x11/faultsupport.h"
#include "tests/app/x11/mixdownroad.h"
#include "tests/app/x11/newuserroad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace livetest;

class BackupRoad : public NewUserRoad {
protected:
    std::string copy(const char* file) const { return folder + "/" + file; }
    // Waits until the copy holds the edit's name.
    bool copyHolds(const char* file, const char* name) const {
        return waitUntil([&] { return fileBytes(copy(file)).find(name) != std::string::npos; });
    }
    void renameFirstTrackTo(const char* name) {
        std::string error;
        ASSERT_TRUE(replaceFieldText(trackNames.front(), name, kEraseCount, &error)) << error;
    }
};

TEST_F(BackupRoad, EditsFillThreeCopiesAndTheNextRotationDropsTheOldest) {
    ASSERT_TRUE(writeAutoSaveSettings(program, 1, 1000, 3)) << "the settings could not be written";
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(newProject("Gig"));
    const std::string saved = fileBytes(projectFile);

    // Each edit's save puts it into "Gig.bak" after moving the older copies up one number.
    struct Step {
        const char* name;
        const char* madeCopy; // the copy that exists from this edit on
    };
    const Step steps[] = {{"EditA", "Gig.bak"}, {"EditB", "Gig-02.bak"}, {"EditC", "Gig-03.bak"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(renameFirstTrackTo(step.name));
        ASSERT_TRUE(copyHolds("Gig.bak", step.name)) << "the edit never reached Gig.bak";
        EXPECT_FALSE(fileBytes(copy(step.madeCopy)).empty()) << step.madeCopy << " was not made";
    }
    // The fourth edit: the copies move up one place and the oldest (EditA's) goes. The copies move
    // before the new one is written, so once "Gig.bak" holds the edit the rotation is complete.
    ASSERT_NO_FATAL_FAILURE(renameFirstTrackTo("EditD"));
    ASSERT_TRUE(copyHolds("Gig.bak", "EditD")) << "the fourth edit never reached Gig.bak";
    EXPECT_NE(fileBytes(copy("Gig-02.bak")).find("EditC"), std::string::npos);
    EXPECT_NE(fileBytes(copy("Gig-03.bak")).find("EditB"), std::string::npos);
    EXPECT_TRUE(fileBytes(copy("Gig-04.bak")).empty()) << "a fourth copy was kept";
    for (const char* file : {"Gig.bak", "Gig-02.bak", "Gig-03.bak"})
        EXPECT_EQ(fileBytes(copy(file)).find("EditA"), std::string::npos) << file << " still holds EditA";
    EXPECT_EQ(fileBytes(projectFile), saved) << "the automatic saves wrote the project file itself";
}

} // namespace
