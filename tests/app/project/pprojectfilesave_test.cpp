#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/model/project/mroot.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/outsidetool.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

// The names that the folder's entries were made, deleted, moved away or moved in under, as
// inotify reports them, from the moment the watch starts.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd >= 0) close(fd);
    }
    bool ok() const { return fd >= 0; }
    // "create Name", "delete Name", "from Name", "to Name" in the order they happened.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                std::string name = event->len ? event->name : "";
                if (event->mask & IN_CREATE) out.push_back("create " + name);
                if (event->mask & IN_DELETE) out.push_back("delete " + name);
                if (event->mask & IN_MOVED_FROM) out.push_back("from " + name);
                if (event->mask & IN_MOVED_TO) out.push_back("to " + name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return out;
    }

private:
    int fd = -1;
};

class ProjectSaveTest : public ProjectFileTest {};

TEST_F(ProjectSaveTest, theNewFileIsRenamedOverTheOldOneAndTheOldOneIsNeverDeletedFirst) {
    PArrangement* document = savedProject("Show/Show.rlpr");
    FolderWatch watch(temp.nativeOf("Show"));
    ASSERT_TRUE(watch.ok());
    document->setAuthor(u"Changed");
    ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.rlpr")));
    std::vector<std::string> events = watch.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "delete Show.rlpr"), 0)
        << "a kill between a delete and the rename would leave no project";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "to Show.rlpr");
    EXPECT_NE(temp.readFile("Show/Show.rlpr").find("Changed"), std::string::npos);
    document->release();
}

TEST_F(ProjectSaveTest, aFailedSaveLeavesThePreviousFileAndNothingElse) {
    // A chunk-form project of a project that is not active and has no device record is corrupt.
    struct Case {
        const char* what;
        bool existing;
        bool autoSave;
        std::vector<std::string> shown;
        std::string failure;
    } cases[] = {
        {"over an existing file",
         true,
         false,
         {"The project could not be saved, because:\nThe project is corrupt!\nThe previous version of the "
          "project "
          "has been left unchanged."},
         "The project could not be saved, because:\nThe project is corrupt!\nThe previous version of the "
         "project "
         "has been left unchanged."},
        {"a new file",
         false,
         false,
         {"The project could not be saved, because:\nThe project is corrupt!\nNo new project could be "
          "created."},
         "The project could not be saved, because:\nThe project is corrupt!\nNo new project could be "
         "created."},
        {"during auto-save",
         true,
         true,
         {},
         "Auto Save failed, because the project is corrupt.\nPlease save the project under a new name and "
         "restart "
         "the program."},
    };
    for (const Case& c : cases) {
        unlink(temp.nativeOf("Show/Old.mpr").c_str());
        if (c.existing) savedProject("Show/Old.mpr")->release();
        std::string before = c.existing ? temp.readFile("Show/Old.mpr") : std::string();
        PArrangement* document = newSavableProject(folder());
        document->getRoot()->setDeviceSnapshot(nullptr);
        app->texts.clear();
        PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, c.autoSave);
        EXPECT_FALSE(app->writeProject(document, temp.path("Show/Old.mpr"))) << c.what;
        PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, false);
        EXPECT_EQ(app->texts, c.shown) << c.what;
        EXPECT_EQ(utf8(app->getProjectWriteFailure()), c.failure) << c.what;
        EXPECT_EQ(temp.exists("Show/Old.mpr"), c.existing) << c.what;
        if (c.existing) {
            EXPECT_EQ(temp.readFile("Show/Old.mpr"), before) << c.what;
        }
        EXPECT_FALSE(temp.exists("Show/Old-01.mpr") || temp.exists("Show/Old-01.rlpr")) << c.what;
        EXPECT_FALSE(temp.exists("Show/.Old.mpr.saving")) << c.what << ": the temporary file was left";
        document->release();
    }
}

// A save into another folder gives the project the new file's path before it is stored; when the
// save fails (a chunk-form save without a device record), the project has its former path and
// working folder again, titled or untitled.
TEST_F(ProjectSaveTest, aFailedSaveIntoAnotherFolderLeavesTheProjectWhereItWas) {
    temp.makeFolder("Other");
    for (const bool titled : {true, false}) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        PArrangement* document = titled ? savedProject("Show/Show.rlpr") : newSavableProject(folder());
        const std::string pathBefore = document->getPath() ? nativeText(*document->getPath()) : std::string();
        ASSERT_NE(document->getRoot()->getWorkingDirectory(), nullptr);
        const std::string folderBefore = nativeText(*document->getRoot()->getWorkingDirectory());
        document->getRoot()->setDeviceSnapshot(nullptr);
        EXPECT_FALSE(app->writeProject(document, temp.path("Other/Show.mpr")));
        EXPECT_EQ(document->getPath() ? nativeText(*document->getPath()) : std::string(), pathBefore);
        ASSERT_NE(document->getRoot()->getWorkingDirectory(), nullptr);
        EXPECT_EQ(nativeText(*document->getRoot()->getWorkingDirectory()), folderBefore);
        EXPECT_FALSE(temp.exists("Other/Show.mpr"));
        document->release();
    }
}

TEST_F(ProjectSaveTest, afterACrashEverySaveGoesToANewNameAndTheFirstFileStays) {
    PArrangement* document = savedProject("Show/Show.rlpr");
    const std::string original = temp.readFile("Show/Show.rlpr");
    PSequencerApplication::setUnstableAfterCrash(true);
    const char* expected[] = {"Show-01.rlpr", "Show-02.rlpr"};
    for (const char* name : expected) {
        app->texts.clear();
        ASSERT_TRUE(app->writeProject(document, *document->getPath()));
        EXPECT_EQ(utf8(document->getPath()->getName()), name);
        ASSERT_EQ(app->texts.size(), 1u);
        EXPECT_EQ(app->texts[0],
                  std::string("The project will be saved as '") + name +
                      "', \nbecause the program is in an unstable state after crashing \nand saving "
                      "might lead to corrupted files. \nThe original file will be left untouched. "
                      "\nPlease restart the program after this operation!");
        EXPECT_TRUE(temp.exists(std::string("Show/") + name));
    }
    EXPECT_EQ(temp.readFile("Show/Show.rlpr"), original);
    document->release();
}

TEST_F(ProjectSaveTest, aReadOnlyFileIsKeptAndTheUserChoosesANewFile) {
    struct Case {
        int32 answer;
        bool saved;
        const char* path;
    } cases[] = {{1, true, "Show-01.rlpr"}, {2, false, "Show.rlpr"}};
    for (const Case& c : cases) {
        PArrangement* document = savedProject("Show/Show.rlpr");
        const std::string original = temp.readFile("Show/Show.rlpr");
        ASSERT_EQ(chmod(temp.nativeOf("Show/Show.rlpr").c_str(), 0444), 0);
        app->texts.clear();
        app->answers = {c.answer};
        document->setAuthor(u"Changed");
        EXPECT_EQ(app->writeProject(document, temp.path("Show/Show.rlpr")), c.saved);
        EXPECT_EQ(app->texts,
                  std::vector<std::string>{"The project file is read only!\nDo you want to create a new file "
                                           "\"Show-01.rlpr\"?"});
        EXPECT_EQ(utf8(document->getPath()->getName()), c.path);
        EXPECT_EQ(temp.readFile("Show/Show.rlpr"), original);
        EXPECT_EQ(temp.exists("Show/Show-01.rlpr"), c.saved);
        chmod(temp.nativeOf("Show/Show.rlpr").c_str(), 0644);
        unlink(temp.nativeOf("Show/Show-01.rlpr").c_str());
        document->release();
    }
}

TEST_F(ProjectSaveTest, aFileOfAnotherVersionIsOverwrittenOnlyWhenTheUserSaysSo) {
    struct Case {
        const char16* application;
        int32 number;
        int32 answer;
        bool saved;
        const char* path;
        bool replaced;
        const char* question;
    } cases[] = {
        {u"Marrick Live", 380, 2, true, "Show.rlpr", true,
         "The project file was created with Marrick Live Version 1.5.\nIf you overwrite it, you will not be "
         "able "
         "to open it with the original program again!\n\nDo you want to overwrite the project file or create "
         "a new "
         "file?"},
        {u"Marrick Live", 380, 1, true, "Show-01.rlpr", false, nullptr},
        {u"Marrick Live", 380, 3, false, "Show.rlpr", false, nullptr},
        {u"Marrick", 310, 2, true, "Show.rlpr", true,
         "The project file was created with Marrick Version 1.5.\nAlthough that program is able to read "
         "Marrick "
         "Live Version 2.0.0 project files in general,\nthe two might not be fully compatible, so you may "
         "want to "
         "keep the original file.\n\nDo you want to overwrite the project file or create a new file?"},
    };
    for (const Case& c : cases) {
        PArrangement* document = savedProject("Show/Show.rlpr");
        const std::string original = temp.readFile("Show/Show.rlpr");
        auto* record = new PAppVersion(c.application, u"Version 1.5", c.number, u"");
        document->setReadVersion(record);
        record->release();
        document->setAuthor(u"Changed");
        app->texts.clear();
        app->answers = {c.answer};
        EXPECT_EQ(app->writeProject(document, temp.path("Show/Show.rlpr")), c.saved) << c.answer;
        ASSERT_EQ(app->texts.size(), 1u);
        if (c.question) {
            EXPECT_EQ(app->texts[0], c.question);
        }
        EXPECT_EQ(utf8(document->getPath()->getName()), c.path);
        EXPECT_EQ(temp.readFile("Show/Show.rlpr") != original, c.replaced);
        EXPECT_EQ(document->getReadVersion() == nullptr, c.saved) << "a stored project drops the record";
        unlink(temp.nativeOf("Show/Show-01.rlpr").c_str());
        document->release();
    }
}

TEST_F(ProjectSaveTest, aTemplateSaveKeepsTheRecordOfTheProgramThatMadeTheProject) {
    // A template is not the project's file either: the next real save still asks before it
    // overwrites the file of the other program.
    PArrangement* document = savedProject("Show/Show.rlpr");
    auto* record = new PAppVersion(u"Marrick Live", u"Version 1.5", 380, u"");
    document->setReadVersion(record);
    record->release();
    app->texts.clear();
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kTemplateSaveInProgress, true);
    EXPECT_TRUE(app->writeProject(document, temp.path("Show/Template.rlpr")));
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kTemplateSaveInProgress, false);
    EXPECT_TRUE(app->texts.empty()) << app->texts.front();
    EXPECT_EQ(document->getReadVersion(), record);
    app->answers = {3};
    EXPECT_FALSE(app->writeProject(document, temp.path("Show/Show.rlpr"))) << "the real save still asks";
    EXPECT_EQ(app->texts.size(), 1u);
    document->release();
}

TEST_F(ProjectSaveTest, aFileWrittenWithoutAByteCountsAsAFailedWrite) {
    struct Case {
        bool existing;
        std::string failure;
    } cases[] = {
        {false, "The project could not be saved, because:\nThe project is corrupt!\nNo new project could be "
                "created."},
        {true, "The project could not be saved, because:\nThe project is corrupt!\nThe previous version of "
               "the project has been left unchanged."},
    };
    for (const Case& c : cases) {
        unlink(temp.nativeOf("Show/Empty.rlpr").c_str());
        if (c.existing) savedProject("Show/Empty.rlpr")->release();
        const std::string before = c.existing ? temp.readFile("Show/Empty.rlpr") : std::string();
        PArrangement* document = newSavableProject(folder());
        app->texts.clear();
        app->storeNothing = true;
        EXPECT_FALSE(app->writeProject(document, temp.path("Show/Empty.rlpr"))) << c.existing;
        app->storeNothing = false;
        EXPECT_EQ(app->texts, std::vector<std::string>{c.failure}) << c.existing;
        EXPECT_EQ(temp.exists("Show/Empty.rlpr"), c.existing);
        if (c.existing) {
            EXPECT_EQ(temp.readFile("Show/Empty.rlpr"), before);
        }
        EXPECT_FALSE(temp.exists("Show/Empty-01.rlpr")) << "the empty target is removed";
        document->release();
    }
}

TEST_F(ProjectSaveTest, theSavingNotificationShowsWhileItIsSwitchedOnAndGoesWhenTheSaveEnds) {
    // A failed write ends it too, before the reason is shown.
    struct Case {
        bool on;
        bool fails;
        std::vector<std::string> shown;
    } cases[] = {{false, false, {}},
                 {true, false, {"Saving Project... | 10000", "end"}},
                 {true, true, {"Saving Project... | 10000", "end"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + " fails " + std::to_string(c.fails));
        app->notifications.clear();
        app->setShowSavingNotification(c.on);
        if (c.fails) {
            PArrangement* document = newSavableProject(folder());
            app->storeNothing = true;
            EXPECT_FALSE(app->writeProject(document, temp.path("Show/Failed.rlpr")));
            app->storeNothing = false;
            document->release();
        } else {
            savedProject("Show/Show.rlpr")->release();
        }
        EXPECT_EQ(app->notifications, c.shown);
    }
}

TEST_F(ProjectSaveTest, aBackupWrittenOutsideAutoSaveGoesToANewBackupName) {
    PArrangement* document = savedProject("Show/Show.rlpr");
    ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.bak")));
    EXPECT_EQ(utf8(document->getPath()->getName()), "Show.rlpr")
        << "a backup never becomes the document's file";
    ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.bak")));
    EXPECT_TRUE(temp.exists("Show/Show-01.bak"));
    EXPECT_EQ(utf8(document->getPath()->getName()), "Show.rlpr") << "nor does a backup under a new name";
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, true);
    document->setAuthor(u"Saved automatically");
    EXPECT_TRUE(app->writeProject(document, temp.path("Show/Show.bak")));
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, false);
    EXPECT_NE(temp.readFile("Show/Show.bak").find("Saved automatically"), std::string::npos)
        << "auto-save replaces its backup";
    EXPECT_FALSE(temp.exists("Show/Show-02.bak"));
    document->release();
}

TEST_F(ProjectSaveTest, autoSaveOfAProjectFromAnotherVersionAsksNothing) {
    // The backup never replaces the file the version record came from: no question pops up
    // in the middle of the user's work, and the record stays for the real save.
    PArrangement* document = savedProject("Show/Show.rlpr");
    ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.bak")));
    auto* record = new PAppVersion(u"Marrick Live", u"Version 1.5", 380, u"");
    document->setReadVersion(record);
    record->release();
    app->texts.clear();
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, true);
    EXPECT_TRUE(app->writeProject(document, temp.path("Show/Show.bak")));
    PSequencerApplication::setProjectWriteFlag(PSequencerApplication::kAutoSaveInProgress, false);
    EXPECT_TRUE(app->texts.empty()) << app->texts.front();
    app->answers = {3};
    EXPECT_FALSE(app->writeProject(document, temp.path("Show/Show.rlpr"))) << "the real save still asks";
    EXPECT_EQ(app->texts.size(), 1u);
    document->release();
}

// A disk that really fills up: the system's reason, the old file whole, no new file left.
TEST_F(ProjectSaveTest, aFullDiskKeepsThePreviousVersionAndSaysWhy) {
    if (runInPrivateMountNamespace()) return;
    temp.makeFolder("small");
    PrivateTmpfs disk(temp.nativeOf("small"), 256 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.error();
    PArrangement* document = savedProject("small/Show.rlpr");
    const std::string original = temp.readFile("small/Show.rlpr");
    struct statvfs space;
    ASSERT_EQ(statvfs(temp.nativeOf("small").c_str(), &space), 0);
    uint64 free = uint64(space.f_bavail) * space.f_frsize;
    temp.writeFile("small/filler", std::string(size_t(free > 16384 ? free - 16384 : 0), 'f'));
    const std::u16string longAuthor(100000, u'a');
    document->setAuthor(longAuthor.c_str());
    document->setModified(true);
    app->texts.clear();
    EXPECT_FALSE(app->writeProject(document, temp.path("small/Show.rlpr")));
    ASSERT_EQ(app->texts.size(), 1u);
    const std::string& text = app->texts[0];
    EXPECT_EQ(text.rfind("The project could not be saved, because:\n", 0), 0u) << text;
    EXPECT_NE(text.find("space"), std::string::npos) << "the system's reason: " << text;
    const std::string kept = "\nThe previous version of the project has been left unchanged.";
    EXPECT_EQ(text.substr(text.size() - kept.size()), kept);
    EXPECT_EQ(temp.readFile("small/Show.rlpr"), original);
    EXPECT_FALSE(temp.exists("small/Show-01.rlpr"));
    EXPECT_TRUE(document->hasChanges(false)) << "the changes that were not stored still count";
    document->release();
}

// The replaced file is the old one's as far as the system allows: its permission bits and (for a
// user who may give files away, as root may) its owner and group stay.
TEST_F(ProjectSaveTest, theReplacedFileKeepsTheModeAndOwnerOfTheOldOne) {
    const bool mayGiveAway = geteuid() == 0;
    struct Case {
        mode_t mode;
        uid_t owner;
        gid_t group;
    } cases[] = {
        {0600, geteuid(), getegid()},
        {0640, geteuid(), getegid()},
        {0664, mayGiveAway ? uid_t(4321) : geteuid(), mayGiveAway ? gid_t(4322) : getegid()},
    };
    PArrangement* document = savedProject("Show/Show.rlpr");
    const std::string file = temp.nativeOf("Show/Show.rlpr");
    for (const Case& c : cases) {
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
        document->setModified(true);
        ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.rlpr"))) << lastText();
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode) << std::oct << c.mode;
        EXPECT_EQ(status.st_uid, c.owner) << std::oct << c.mode;
        EXPECT_EQ(status.st_gid, c.group) << std::oct << c.mode;
    }
    document->release();
}

// A project file reached through a symbolic link is written where the link points: the link stays
// a link (absolute or relative) and names the new contents; nothing is left beside either.
TEST_F(ProjectSaveTest, aSaveThroughASymbolicLinkReplacesTheFileItNames) {
    temp.makeFolder("Store");
    struct Case {
        const char* what;
        std::string linkText;
    } cases[] = {
        {"absolute", temp.nativeOf("Store/Real.rlpr")},
        {"relative", "../Store/Real.rlpr"},
    };
    for (const Case& c : cases) {
        PArrangement* document = savedProject("Store/Real.rlpr");
        document->release();
        const std::string link = temp.nativeOf("Show/Linked.rlpr");
        unlink(link.c_str());
        ASSERT_EQ(symlink(c.linkText.c_str(), link.c_str()), 0) << c.what;
        document = open("Show/Linked.rlpr");
        ASSERT_NE(document, nullptr) << c.what << ": " << lastText();
        document->setAuthor(u"Through the link");
        document->setModified(true);
        ASSERT_TRUE(app->writeProject(document, temp.path("Show/Linked.rlpr")))
            << c.what << ": " << lastText();
        struct stat status {};
        ASSERT_EQ(lstat(link.c_str(), &status), 0) << c.what;
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << c.what << ": the link was replaced by a file";
        char target[PATH_MAX] = {};
        EXPECT_EQ(readlink(link.c_str(), target, sizeof target - 1), ssize_t(c.linkText.size())) << c.what;
        EXPECT_EQ(std::string(target), c.linkText) << c.what;
        EXPECT_NE(temp.readFile("Store/Real.rlpr").find("Through the link"), std::string::npos) << c.what;
        EXPECT_FALSE(temp.exists("Show/Linked-01.rlpr") || temp.exists("Store/Real-01.rlpr")) << c.what;
        app->removeDocument(document);
        document->release();
    }
}

// A new project file gets its name only once it is whole: it is written under a temporary name
// and renamed, so the name never stands for an empty or half-written file (a kill or a full disk
// during the first save leaves no broken project for the recent list to offer).
TEST_F(ProjectSaveTest, aNewFileAppearsUnderItsNameOnlyWhenWhole) {
    FolderWatch watch(temp.nativeOf("Show"));
    ASSERT_TRUE(watch.ok());
    PArrangement* document = savedProject("Show/First.rlpr");
    const std::vector<std::string> events = watch.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "create First.rlpr"), 0)
        << "the file was made under its own name and written there";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "to First.rlpr");
    EXPECT_TRUE(passesXmllint(temp.readFile("Show/First.rlpr")));
    EXPECT_FALSE(temp.exists("Show/.First.rlpr.saving"));
    document->release();
}

// A save of a replaced file goes the way of a new one: written under the hidden name beside it,
// then renamed onto its name. A kill in the middle of a save leaves only that hidden file (never a
// visible "Show-01.rlpr" beside the project), and the next save takes it over; a link left under
// the hidden name is not followed out of the folder.
TEST_F(ProjectSaveTest, aSaveWritesUnderTheHiddenNameAndTakesOverTheOneAKillLeft) {
    struct Case {
        const char* what;
        bool existing;
        bool leftLink; // a dangling link instead of a half-written file
    } cases[] = {{"a replaced file", true, false},
                 {"a new file", false, false},
                 {"a replaced file, a link left", true, true},
                 {"a new file, a link left", false, true}};
    const std::string outside = temp.nativeOf("Outside.rlpr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(temp.nativeOf("Show/Show.rlpr").c_str());
        PArrangement* document = c.existing ? savedProject("Show/Show.rlpr") : newSavableProject(folder());
        // What a kill during the last save left.
        if (c.leftLink) {
            ASSERT_EQ(symlink(outside.c_str(), temp.nativeOf("Show/.Show.rlpr.saving").c_str()), 0);
        } else {
            temp.writeFile("Show/.Show.rlpr.saving", "half a project");
        }
        FolderWatch watch(temp.nativeOf("Show"));
        ASSERT_TRUE(watch.ok());
        document->setAuthor(u"Changed");
        ASSERT_TRUE(app->writeProject(document, temp.path("Show/Show.rlpr"))) << lastText();
        for (const std::string& event : watch.events()) {
            if (event.rfind("create ", 0) == 0) {
                EXPECT_EQ(event, "create .Show.rlpr.saving");
            }
        }
        EXPECT_FALSE(temp.exists("Show/.Show.rlpr.saving")) << "the file a kill left stayed";
        EXPECT_FALSE(temp.exists("Show/Show-01.rlpr"));
        EXPECT_FALSE(temp.exists("Outside.rlpr")) << "the save wrote through the link it found";
        struct stat status {};
        ASSERT_EQ(lstat(temp.nativeOf("Show/Show.rlpr").c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << "the project became a link";
        const std::string saved = temp.readFile("Show/Show.rlpr");
        EXPECT_TRUE(passesXmllint(saved));
        EXPECT_NE(saved.find("Changed"), std::string::npos);
        document->release();
    }
}

} // namespace
