// Auto-save and backup copies: the interval check, the rotation of the copies, a failed
// automatic save, the backup paths, the clean-up and the move of the copies, and the settings.

#include "tests/app/application/psequencerdocumentsfixture.h"

#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {

// The start time must not be 0, because a last save time of 0 means that the clock has not been
// started yet and makes the first check only set it.
constexpr uint32 kStart = 5000;
// In milliseconds, as the application keeps its interval. A project last saved at 5000 is
// therefore due at 65000.
constexpr int32 kInterval = 60000;

// Fixture for the auto-save tests. The interval is fixed after the base set-up, so a test can hand
// autoSaveCheckAt a time counted from kStart and needs no waiting. The exception is the idle test,
// which works from the real tick count.
class AutoSave : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        app->setAutoSaveInterval(kInterval);
    }

    // A changed project "Show.rlpr" whose clock starts at kStart.
    PArrangement* changedProject() {
        // The path is only assigned here. Tests further down rely on no "Show.rlpr" being on disk
        // until something writes it.
        PArrangement* document = makeProject("Show.rlpr");
        document->setLastSaveTime(kStart);
        document->setModified(true);
        return document;
    }

    // The file's modification time, whole seconds.
    void setModified(const std::string& name, time_t seconds) {
        // utimensat takes the access time first and the modification time second. Both get the
        // same value, with the nanoseconds at zero, so comparisons do not depend on fractions of a
        // second.
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.nativeOf(name).c_str(), times, 0), 0) << name;
    }
};

TEST_F(AutoSave, savesAChangedProjectOnlyOnceItsIntervalHasPassed) {
    // If saving were blocked from the start, the cases that expect no save would pass for the
    // wrong reason.
    ASSERT_TRUE(app->canAutoSaveNow());
    constexpr uint32 kRecheck = PSequencerApplication::kUnchangedRecheckDelay;
    // The last save time an unchanged look at kStart + kInterval leaves: due again kRecheck later.
    constexpr uint32 kLookedAt = kStart + kRecheck;
    struct Case {
        const char* what;
        uint32 lastSave;
        uint32 now;
        bool changed;
        bool saved;
        uint32 lastSaveAfter;
    };
    // The last case depends on unsigned arithmetic. 0xFFFFFF00 + 60000 wraps to 59744, which is
    // smaller than the last save time, yet the uint32 difference is still 60000 and the project is
    // due. Comparing the two times directly would hold the save back.
    const Case cases[] = {
        {"first check starts the clock", 0, kStart, true, false, kStart},
        {"before the interval", kStart, kStart + kInterval - 1, true, false, kStart},
        {"at the interval", kStart, kStart + kInterval, true, true, kStart + kInterval},
        {"unchanged is looked at again 10 s later", kStart, kStart + kInterval, false, false, kLookedAt},
        {"a change just after an unchanged look waits for the next look", kLookedAt,
         kStart + kInterval + kRecheck - 1, true, false, kLookedAt},
        {"a change after an unchanged look is saved 10 s after that look", kLookedAt,
         kStart + kInterval + kRecheck, true, true, kStart + kInterval + kRecheck},
        {"still unchanged at the next look", kLookedAt, kStart + kInterval + kRecheck, false, false,
         kLookedAt + kRecheck},
        {"the tick count wrapped", 0xFFFFFF00u, 0xFFFFFF00u + kInterval, true, true, 0xFFFFFF00u + kInterval},
    };
    // Each case gets a project of its own and takes it out again, so a later check does not meet a
    // project left from an earlier case.
    for (const Case& c : cases) {
        PArrangement* document = makeProject("Show.rlpr");
        document->setLastSaveTime(c.lastSave);
        document->setModified(c.changed);
        app->savedTo.clear();
        app->autoSaveCheckAt(c.now);
        EXPECT_EQ(app->savedTo.size(), c.saved ? 1u : 0u) << c.what;
        EXPECT_EQ(document->getLastSaveTime(), c.lastSaveAfter) << c.what;
        app->removeDocument(document);
    }
}

TEST_F(AutoSave, writesIntoTheBackupCopyWithTheAutoSaveBitSet) {
    changedProject();
    app->autoSaveCheckAt(kStart + kInterval);
    ASSERT_EQ(app->savedTo.size(), 1u);
    String expected;
    folder.path("Show.bak").getFullPath(expected);
    // Both sides are turned into std::u16string so that the characters are compared and not the
    // pointers.
    EXPECT_EQ(app->savedTo[0], std::u16string(expected.text16()));
    // The flag is recorded while the save runs, and the next check reads it after the save has
    // returned. Both are needed: the flags belong to the whole application, so a bit left set
    // would still be there for the next write.
    EXPECT_TRUE(app->wasAutoSave[0]);
    EXPECT_EQ(PSequencerApplication::getProjectWriteFlags() & PSequencerApplication::kAutoSaveInProgress, 0u)
        << "cleared after the save";
    EXPECT_FALSE(folder.exists("Show.rlpr")) << "the project file itself is not written";
}

// Rotation moves every kept copy up one number and then writes the new one as Show.bak. With a
// limit of 3 and A, B, C present, C is dropped, B becomes -03, A becomes -02 and "save 1" takes
// the plain name. The limit counts the newest copy too, so a limit of 1 leaves no numbered file.
// "-" stands for a file that does not exist.
TEST_F(AutoSave, rotatesTheOlderCopiesUpToTheLimit) {
    struct Case {
        const char* what;
        int32 maxFiles;
        std::vector<std::string> existing; // plain, -02, -03, ... in that order
        std::vector<std::string> after;    // Show.bak, Show-02.bak, Show-03.bak, Show-04.bak
    };
    const Case cases[] = {
        {"no copy yet", 3, {}, {"save 1", "-", "-", "-"}},
        {"one copy moves to -02", 3, {"A"}, {"save 1", "A", "-", "-"}},
        {"a full set drops the oldest", 3, {"A", "B", "C"}, {"save 1", "A", "B", "-"}},
        {"one file keeps only the newest", 1, {"A"}, {"save 1", "-", "-", "-"}},
        {"room for more", 10, {"A", "B"}, {"save 1", "A", "B", "-"}},
    };
    const std::string names[] = {"Show.bak", "Show-02.bak", "Show-03.bak", "Show-04.bak"};
    for (const Case& c : cases) {
        // Files from the case before would be taken for older copies and rotated along. The result
        // of remove is ignored, because most names need not exist.
        for (const std::string& name : names) std::remove(folder.nativeOf(name).c_str());
        for (size_t i = 0; i < c.existing.size(); ++i) folder.writeFile(names[i], c.existing[i]);
        // Clearing the record also restarts the numbering of the fake saves, which is why every
        // case expects "save 1".
        app->savedTo.clear();
        app->setAutoSaveMaxFiles(c.maxFiles);
        PArrangement* document = changedProject();
        app->autoSaveCheckAt(kStart + kInterval);
        // All four names are checked even when the limit is lower, so that a copy kept beyond the
        // limit shows up.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(contentOf(names[i]), c.after[i]) << c.what << ": " << names[i];
        app->removeDocument(document);
    }
}

TEST_F(AutoSave, reportsAFailedSaveOnceAndTriesAgainAtTheNextInterval) {
    PArrangement* document = changedProject();
    // The first two attempts fail and the third works. savedTo counts attempts, including the
    // failed ones.
    app->failingSaves = 2;
    app->autoSaveCheckAt(kStart + kInterval);
    EXPECT_EQ(app->savedTo.size(), 1u);
    ASSERT_EQ(app->questions.size(), 1u) << "the failure is shown";
    EXPECT_NE(app->questions[0].find(PSequencerApplication::kAutoSaveRetryText), std::u16string::npos);

    app->autoSaveCheckAt(kStart + kInterval + 1);
    EXPECT_EQ(app->savedTo.size(), 1u) << "no second try within the interval";
    // The failed attempt at 65000 restarted the clock, so the next one is due at 125000. Without
    // that restart, every check after the failure would try again.
    app->autoSaveCheckAt(kStart + 2 * kInterval);
    EXPECT_EQ(app->savedTo.size(), 2u) << "tried again one interval later";
    EXPECT_EQ(app->questions.size(), 1u) << "the same failure is not shown again";

    // The project is not marked as changed again before this check: a failed save leaves it
    // changed, so the retry still has something to write. The content "save 3" below includes the
    // two failed attempts in its count.
    app->autoSaveCheckAt(kStart + 3 * kInterval);
    EXPECT_EQ(app->savedTo.size(), 3u);
    EXPECT_EQ(contentOf("Show.bak"), "save 3");
    // This flag on the project keeps a repeated failure quiet. A successful save has to clear it,
    // or the new failure below would not be shown.
    EXPECT_FALSE(document->hasFlag(PArrangement::kAutoSaveFailed));

    document->setModified(true);
    app->failingSaves = 1;
    app->autoSaveCheckAt(kStart + 4 * kInterval);
    EXPECT_EQ(app->questions.size(), 2u) << "a new failure after a success is shown again";
}

TEST_F(AutoSave, theProjectWriterFillsTheCopiesAndAFailedWriteIsToldOnce) {
    // From here the real project writer runs, so the files on disk are checked and not the record
    // of fake saves.
    app->fakeSaves = false;
    app->setAutoSaveMaxFiles(3);
    folder.makeFolder("gig");
    PArrangement* document = makeProject("gig/Gig.rlpr", u"Gig");
    document->setLastSaveTime(kStart);
    // Four rounds against a limit of three: the last one has to push the first copy out, which is
    // why no Gig-04.bak may exist afterwards.
    for (uint32 round = 1; round <= 4; ++round) {
        document->setModified(true);
        app->autoSaveCheckAt(kStart + round * kInterval);
    }
    EXPECT_TRUE(app->questions.empty());
    for (const char* name : {"gig/Gig.bak", "gig/Gig-02.bak", "gig/Gig-03.bak"}) {
        ASSERT_TRUE(folder.exists(name)) << name;
        // Finding the root element shows that the writer put project content into the copy, which
        // the mere existence of a file would not prove.
        EXPECT_NE(folder.readFile(name).find(PSequencerApplication::kProjectXmlRootElement),
                  std::string::npos)
            << name << " is a project";
    }
    EXPECT_FALSE(folder.exists("gig/Gig-04.bak"));
    EXPECT_FALSE(folder.exists("gig/Gig.rlpr")) << "the project file itself is left alone";

    // A file takes the project folder's place (even root cannot write below it): the write
    // fails, is told once, and is tried again at every interval until it works.
    ASSERT_EQ(std::rename(folder.nativeOf("gig").c_str(), folder.nativeOf("away").c_str()), 0);
    folder.writeFile("gig", "in the way");
    document->setModified(true);
    app->autoSaveCheckAt(kStart + 5 * kInterval);
    ASSERT_EQ(app->questions.size(), 1u);
    // It is the copy that failed: the project file was not touched, and no project was to be
    // created.
    const std::u16string& told = app->questions[0];
    // rfind with position 0 can match only at the start of the text, so this is a prefix test.
    EXPECT_EQ(told.rfind(u"The backup copy could not be written, because:\n", 0), 0u);
    EXPECT_NE(told.find(u"\nThe project file has been left unchanged."), std::u16string::npos);
    EXPECT_EQ(told.find(u"No new project could be created"), std::u16string::npos);
    EXPECT_NE(told.find(PSequencerApplication::kAutoSaveRetryText), std::u16string::npos);
    app->autoSaveCheckAt(kStart + 6 * kInterval);
    EXPECT_EQ(app->questions.size(), 1u);
    EXPECT_TRUE(document->hasFlag(PArrangement::kAutoSaveFailed));

    // The blocking file has to go first, since a directory cannot be renamed onto an existing
    // plain file.
    ASSERT_EQ(std::remove(folder.nativeOf("gig").c_str()), 0);
    ASSERT_EQ(std::rename(folder.nativeOf("away").c_str(), folder.nativeOf("gig").c_str()), 0);
    // The earlier rounds left a Gig.bak in this folder. It is removed so that finding one after
    // the next check proves that a new save took place.
    std::remove(folder.nativeOf("gig/Gig.bak").c_str());
    app->autoSaveCheckAt(kStart + 7 * kInterval);
    EXPECT_TRUE(folder.exists("gig/Gig.bak")) << "saved at the next interval";
    EXPECT_FALSE(document->hasFlag(PArrangement::kAutoSaveFailed));
    EXPECT_EQ(app->questions.size(), 1u);
}

TEST_F(AutoSave, theIdleStepChecksOnlyWhileAutoSaveIsOn) {
    UController* controller = app->getController();
    ASSERT_NE(controller, nullptr);
    PArrangement* document = changedProject();
    // The idle step reads the real tick count, so the last save time is placed one interval and a
    // further second in the past. If the system has been up for less than that, the unsigned
    // subtraction wraps and the difference is still right.
    auto dueNow = [&] {
        document->setModified(true);
        document->setLastSaveTime(getTickCount() - uint32(kInterval) - 1000);
    };
    app->setAutoSaveEnabled(false);
    dueNow();
    controller->idle();
    EXPECT_TRUE(app->savedTo.empty()) << "off";

    app->setAutoSaveEnabled(true);
    // dueNow is not called again here: the idle step with auto-save off must have left the last
    // save time alone, so the project is still due.
    controller->idle();
    EXPECT_EQ(app->savedTo.size(), 1u) << "on";

    app->setAutoSaveEnabled(false);
    // The save just made restarted the clock. Without making the project due again, the last check
    // would pass because of the time and not because of the switch.
    dueNow();
    controller->idle();
    EXPECT_EQ(app->savedTo.size(), 1u) << "off again";
}

TEST_F(AutoSave, leavesProjectsAloneWhileSavingIsNotSafe) {
    changedProject();
    PSequencerApplication::setUnstableAfterCrash(true);
    app->autoSaveCheckAt(kStart + kInterval);
    // The state is static, so it is put back before anything is checked and cannot leak into the
    // rest of this test or into other tests.
    PSequencerApplication::setUnstableAfterCrash(false);
    EXPECT_TRUE(app->savedTo.empty()) << "after a crash";

    UDesktop::instance()->beginModalSection();
    app->autoSaveCheckAt(kStart + kInterval);
    UDesktop::instance()->endModalSection();
    EXPECT_TRUE(app->savedTo.empty()) << "while a modal window runs";

    // This is the same time as in the two refused checks. The save happens only if those checks
    // left the last save time unchanged, so a blocked save is made up as soon as possible and not
    // one interval later.
    app->autoSaveCheckAt(kStart + kInterval);
    EXPECT_EQ(app->savedTo.size(), 1u) << "once nothing stands in the way";
}

// In mode 0 the file's own name decides and the title is used only when there is no file; mode 1
// uses the title even when there is a file, so "Live.rlpr" titled "Show" gives Show.bak. A project
// that is itself a backup, in either letter case, gets null, as does one with neither file nor
// title.
TEST_F(AutoSave, backupPathsFollowTheProjectFileOrItsTitle) {
    struct Case {
        const char* what;
        const char* file;
        const char16* name;
        int32 mode;
        const char* expected; // null: no backup path
    };
    const Case cases[] = {
        {"beside the project file", "Show.rlpr", u"Show", 0, "Show.bak"},
        {"a chunk-form file", "Gig.mpr", u"Gig", 0, "Gig.bak"},
        {"a backup has none of its own", "Show.bak", u"Show", 0, nullptr},
        {"nor has one written in capitals", "Show.BAK", u"Show", 0, nullptr},
        {"no file: the title in the project folder", "", u"Show", 0, "Show.bak"},
        {"mode 1 takes the title", "Live.rlpr", u"Show", 1, "Show.bak"},
        {"no file and no title", "", u"", 0, nullptr},
    };
    for (const Case& c : cases) {
        PArrangement* document = makeProject(c.file, c.name);
        // The caller owns the returned path and has to release it, as happens at the end of each
        // round. Null is a normal answer.
        FNPath* backup = app->getBackupPath(document, c.mode);
        if (!c.expected) {
            EXPECT_EQ(backup, nullptr) << c.what;
        } else if (!backup) {
            // A non-fatal failure, so the project is still removed and the remaining cases run.
            ADD_FAILURE() << c.what << ": no backup path";
        } else {
            String full, expected;
            backup->getFullPath(full);
            folder.path(c.expected).getFullPath(expected);
            EXPECT_EQ(std::u16string(full.text16()), std::u16string(expected.text16())) << c.what;
        }
        if (backup) backup->release();
        app->removeDocument(document);
    }
}

TEST_F(AutoSave, aProjectOpenedFromABackupIsNotAutoSaved) {
    PArrangement* document = makeProject("Show.bak");
    document->setLastSaveTime(kStart);
    // The project is changed and due, so only its .bak name can hold the save back.
    document->setModified(true);
    app->autoSaveCheckAt(kStart + kInterval);
    EXPECT_TRUE(app->savedTo.empty());
}

// The search goes up from the plain name and stops at the first missing number, so -04 is not
// listed although it exists, and -03 is returned as the free name. With the highest number first,
// the copies can be moved up one by one without overwriting each other.
TEST_F(AutoSave, collectsTheCopiesUpToTheFirstGap) {
    folder.writeFile("Show.bak", "1");
    folder.writeFile("Show-02.bak", "2");
    folder.writeFile("Show-04.bak", "4");
    CmLinkedList copies;
    FNPath* nextFree = nullptr;
    EXPECT_TRUE(app->collectBackups(folder.path("Show.bak"), copies, &nextFree));
    ASSERT_EQ(copies.count(), 2);
    EXPECT_EQ(std::u16string(static_cast<FNPath*>(copies.at(0))->getName().text16()), u"Show-02.bak")
        << "highest first";
    EXPECT_EQ(std::u16string(static_cast<FNPath*>(copies.at(1))->getName().text16()), u"Show.bak");
    ASSERT_NE(nextFree, nullptr);
    EXPECT_EQ(std::u16string(nextFree->getName().text16()), u"Show-03.bak");
    // The free path is handed over to the caller, who releases it.
    nextFree->release();

    CmLinkedList none;
    // The third argument may be null when the free name is not wanted. False means that not even
    // the plain copy was found.
    EXPECT_FALSE(app->collectBackups(folder.path("Other.bak"), none, nullptr));
}

TEST_F(AutoSave, cleanUpDeletesOnlyTheCopiesWrittenAfterTheProjectFile) {
    const time_t project = 1700000000;
    folder.writeFile("Show.rlpr", "project");
    folder.writeFile("Show.bak", "newer");
    folder.writeFile("Show-02.bak", "older");
    // The times are set after all files are written, because writing would change them again. One
    // copy lies a minute after the project and one a minute before it, so the result does not
    // depend on how fast the test runs.
    setModified("Show.rlpr", project);
    setModified("Show.bak", project + 60);
    setModified("Show-02.bak", project - 60);
    PArrangement* document = makeProject("Show.rlpr");
    app->cleanUpBackups(document);
    EXPECT_FALSE(folder.exists("Show.bak"));
    EXPECT_TRUE(folder.exists("Show-02.bak"));
}

TEST_F(AutoSave, aFirstSaveTakesTheTitlesCopiesToTheNewName) {
    folder.writeFile("Show.bak", "newest");
    folder.writeFile("Show-02.bak", "older");
    folder.makeFolder("saved");
    // Title and file name differ on purpose: the old copies are found by the title "Show", while
    // their new names come from "Live.rlpr". The numbers are kept, so -02 stays -02.
    PArrangement* document = makeProject("saved/Live.rlpr", u"Show");
    // The file's folder is the project's working directory now; the copies were written in the
    // folder it worked in before.
    const FNPath former = folder.folder();
    // The former folder has to be passed in, since the project's present path no longer leads to
    // the old copies.
    app->renameBackups(document, &former);
    EXPECT_EQ(contentOf("saved/Live.bak"), "newest");
    EXPECT_EQ(contentOf("saved/Live-02.bak"), "older");
    EXPECT_FALSE(folder.exists("Show.bak"));
    EXPECT_FALSE(folder.exists("Show-02.bak"));
}

TEST_F(AutoSave, anUntitledProjectsCopiesFollowItsFirstSave) {
    app->fakeSaves = false;
    // The first save goes into the folder the project worked in, or into another one (which
    // becomes its folder): the copies follow the file either way.
    folder.makeFolder("saved");
    for (const char* folderName : {"", "saved/"}) {
        const std::string into(folderName);
        SCOPED_TRACE(into.empty() ? "same folder" : "another folder");
        PArrangement* document = makeProject("", u"Show");
        document->setLastSaveTime(kStart);
        // Two rounds leave Show.bak and Show-02.bak, so the move is checked for a numbered copy as
        // well.
        for (uint32 round = 1; round <= 2; ++round) {
            document->setModified(true);
            app->autoSaveCheckAt(kStart + round * kInterval);
        }
        ASSERT_TRUE(folder.exists("Show.bak"));
        ASSERT_TRUE(folder.exists("Show-02.bak"));

        FNPath live = folder.path(into + "Live.rlpr");
        // Here the move is not called directly; saveDocument has to carry it out itself as part of
        // the first save to a new path.
        ASSERT_TRUE(app->saveDocument(document, &live)) << String(app->getProjectWriteFailure()).text8();
        EXPECT_TRUE(folder.exists(into + "Live.rlpr"));
        EXPECT_TRUE(folder.exists(into + "Live.bak"));
        EXPECT_TRUE(folder.exists(into + "Live-02.bak"));
        EXPECT_FALSE(folder.exists("Show.bak"));
        EXPECT_FALSE(folder.exists("Show-02.bak"));
        app->removeDocument(document);
        // The project was added last, so this takes it off the fixture's list before the reference
        // is given up. Left in the list, it would be a pointer to a project that has already been
        // released.
        documents.pop_back();
        document->release();
    }
}

TEST_F(AutoSave, theSettingsComeFromTheDefaultsAndGoBack) {
    FDefaultPool* pool = FDefaultPool::instance();
    // An interval or files value of -1 means that the key is not stored. The state needs a flag of
    // its own, because 0 is a real value there and turns auto-save off.
    struct Case {
        const char* what;
        bool storeState;
        int64 state, interval, files;
        bool enabled;
        int32 intervalAfter, filesAfter;
    };
    // Fields before each load: on, kInterval, 10 copies.
    const Case cases[] = {
        {"missing keys leave the fields", false, 0, -1, -1, true, kInterval, 10},
        {"a stored state turns it off", true, 0, -1, -1, false, kInterval, 10},
        {"values as stored", true, 1, 30000, 3, true, 30000, 3},
        {"no interval below a second", true, 1, 0, 3, true, 1000, 3},
        {"at least one copy", true, 1, 30000, 0, true, 30000, 1},
        {"at most 1000 copies", true, 1, 30000, 5000, true, 30000, 1000},
    };
    for (const Case& c : cases) {
        // Settings and fields are both reset in each round: a key left from the last case would
        // hide a missing one, and the known fields show whether loading kept or replaced them.
        clearSettings();
        app->setAutoSaveEnabled(true);
        app->setAutoSaveInterval(kInterval);
        app->setAutoSaveMaxFiles(10);
        if (c.storeState)
            pool->setInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveStateKey,
                         c.state);
        if (c.interval >= 0)
            pool->setInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveIntervalKey,
                         c.interval);
        if (c.files >= 0)
            pool->setInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveFilesKey,
                         c.files);
        app->loadAutoSaveSettings();
        EXPECT_EQ(app->isAutoSaveEnabled(), c.enabled) << c.what;
        EXPECT_EQ(app->getAutoSaveInterval(), c.intervalAfter) << c.what;
        EXPECT_EQ(app->getAutoSaveMaxFiles(), c.filesAfter) << c.what;
    }

    // The keys are cleared so that the values read below can only come from the store call.
    clearSettings();
    app->setAutoSaveEnabled(false);
    app->setAutoSaveInterval(120000);
    app->setAutoSaveMaxFiles(4);
    app->setStartupAction(PSequencerApplication::kDoNothing);
    app->storeAutoSaveSettings();
    // Starts at a value that is not expected, so the 0 read for the state must really have come
    // from the pool.
    int64 value = -1;
    EXPECT_TRUE(
        pool->getInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveStateKey, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(pool->getInt(PSequencerApplication::kSettingsGroup,
                             PSequencerApplication::kAutoSaveIntervalKey, value));
    EXPECT_EQ(value, 120000);
    EXPECT_TRUE(
        pool->getInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveFilesKey, value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(
        pool->getInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kStartupActionKey, value));
    EXPECT_EQ(value, 0);
}

// Preferences show the interval in minutes while the field holds milliseconds. 0.5 becomes 30000,
// and 1.99999 gives 119999.4, stored as 119999. An integer 2 is refused, not taken as two minutes,
// and a refused value leaves the field as it was.
TEST_F(AutoSave, thePreferenceValuesConvertMinutesAndRefuseWrongKinds) {
    struct Case {
        const char* what;
        int32 tag;
        FTaggedValue value;
        bool accepted;
        int32 intervalAfter;
    };
    const Case cases[] = {
        {"half a minute", PSequencerApplication::kAutoSaveIntervalTag, FTaggedValue(0.5), true, 30000},
        {"a fraction of a millisecond is cut", PSequencerApplication::kAutoSaveIntervalTag,
         FTaggedValue(1.99999), true, 119999},
        {"the interval takes only a float", PSequencerApplication::kAutoSaveIntervalTag,
         FTaggedValue(int64(2)), false, kInterval},
        {"an unknown tag", 1004, FTaggedValue(int64(1)), false, kInterval},
    };
    for (const Case& c : cases) {
        app->setAutoSaveInterval(kInterval);
        EXPECT_EQ(app->setAutoSavePreference(c.tag, c.value), c.accepted) << c.what;
        EXPECT_EQ(app->getAutoSaveInterval(), c.intervalAfter) << c.what;
    }

    // The way back: 90000 / 60000 is 1.5, which a double holds exactly.
    app->setAutoSaveInterval(90000);
    FTaggedValue shown;
    ASSERT_TRUE(app->getAutoSavePreference(PSequencerApplication::kAutoSaveIntervalTag, shown));
    EXPECT_EQ(shown.getKind(), FTaggedValue::kFloat);
    EXPECT_DOUBLE_EQ(shown.value.floatValue, 1.5);

    // Unlike the interval, the switch, the number of copies and the startup action take integers.
    EXPECT_TRUE(
        app->setAutoSavePreference(PSequencerApplication::kAutoSaveSwitchTag, FTaggedValue(int64(0))));
    EXPECT_FALSE(app->isAutoSaveEnabled());
    EXPECT_TRUE(app->setAutoSavePreference(PSequencerApplication::kAutoSaveFilesTag, FTaggedValue(int64(3))));
    EXPECT_EQ(app->getAutoSaveMaxFiles(), 3);
    EXPECT_TRUE(app->setAutoSavePreference(PSequencerApplication::kStartupActionTag, FTaggedValue(int64(1))));
    EXPECT_EQ(app->getStartupAction(), 1);
    // An unknown tag is refused when reading too, not just when setting.
    EXPECT_FALSE(app->getAutoSavePreference(999, shown));
}

} // namespace
