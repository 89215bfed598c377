// The media pool's walk and operations: how many of the project's events play each medium, which
// media leave the pool and which files go to the trash (only unused media inside the project
// folder), the file checks, the adoption and connection of media, the record folder, and the
// project folder selector that refuses write-protected folders.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

namespace {

struct PoolRootDeleter {
    void operator()(MRoot* root) const { root->release(); }
};
using PoolRootPtr = std::unique_ptr<MRoot, PoolRootDeleter>;

// A project in a temporary folder: a track list, tracks with audio events, clips over files.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        folder.makeFolder("elsewhere");
        folder.makeFolder("trash-home");
        root.reset(new MRoot(nullptr));
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        list = addPoolTrackList(*root);
        pool = root->getPool();
        ASSERT_NE(pool, nullptr);
    }

    // A clip over a file (written when it should exist) at the native relative path.
    PAudioClip* newClip(const std::string& relative, bool writeFile = true) {
        if (writeFile) folder.writeFile(relative, "RIFF");
        const String path = poolProgramPath(folder.nativeOf(relative));
        return newPoolFakeClip(path.text16(), clips);
    }
    // A track whose events play the clips.
    void addTrack(std::vector<PAudioClip*> played) {
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        node->release();
        double at = 0.0;
        for (PAudioClip* clip : played) {
            auto* event = new MAudioEvent(clip);
            event->setStart(at);
            event->setLength(1.0);
            at += 2.0;
            EXPECT_TRUE(node->addEvent(event));
        }
        EXPECT_TRUE(list->addEvent(track));
    }
    int32 useOf(PMediaDescriptor* medium) {
        std::vector<PPool::MediaUse> uses;
        pool->collectMediaUse(uses);
        for (const PPool::MediaUse& use : uses)
            if (use.medium == medium) return use.eventCount;
        return -1;
    }
    void TearDown() override {
        for (PAudioClip* clip : clips) clip->release();
        root.reset();
    }

    TempFolder folder{"ppool"};
    PoolRootPtr root;
    MTrackList* list = nullptr;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
};

TEST_F(PoolTest, theWalkCountsTheEventsThatPlayEachMedium) {
    PAudioClip* twice = newClip("project/Audio/a.wav");
    PAudioClip* once = newClip("project/Audio/b.wav");
    PAudioClip* unused = newClip("project/Audio/c.wav");
    addTrack({twice, once});
    addTrack({twice});
    EXPECT_TRUE(pool->addMedia(unused));
    EXPECT_FALSE(pool->addMedia(unused)) << "a medium is listed once";

    std::vector<PPool::MediaUse> uses;
    pool->collectMediaUse(uses);
    ASSERT_EQ(uses.size(), 3u) << "the events' media joined the pool";
    EXPECT_EQ(useOf(twice), 2);
    EXPECT_EQ(useOf(once), 1);
    EXPECT_EQ(useOf(unused), 0);
    for (const PPool::MediaUse& use : uses) EXPECT_EQ(use.medium->getPool(), pool);

    EXPECT_TRUE(pool->removeUnusedMedia());
    EXPECT_FALSE(pool->containsMedia(unused));
    EXPECT_TRUE(folder.exists("project/Audio/c.wav")) << "removing from the pool erases nothing";
    EXPECT_FALSE(pool->removeUnusedMedia());
}

// "Remove Unused Media" sends unused media to the Trash and leaves the Trash alone; after a
// project was opened unused media leave the pool, those in the Trash too.
TEST_F(PoolTest, unusedMediaGoToTheTrashOrLeaveThePool) {
    PAudioClip* played = newClip("project/Audio/played.wav");
    PAudioClip* unused = newClip("project/Audio/unused.wav");
    PAudioClip* trashed = newClip("project/Audio/trashed.wav");
    addTrack({played});
    pool->addMedia(unused);
    pool->addMedia(trashed);
    ASSERT_TRUE(pool->moveMediumToTrash(trashed));
    struct Case {
        bool toTrash;
        bool includeTrashed;
        bool result;
        bool unusedListed;
        bool unusedInTrash;
        bool trashedListed;
    };
    const Case cases[] = {
        {true, false, true, true, true, true},
        {true, false, false, true, true, true},
        {false, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toTrash << c.includeTrashed);
        EXPECT_EQ(pool->removeUnusedMedia(nullptr, c.toTrash, c.includeTrashed), c.result);
        EXPECT_EQ(pool->containsMedia(unused), c.unusedListed);
        EXPECT_EQ(pool->isMediumInTrash(unused), c.unusedInTrash);
        EXPECT_EQ(pool->containsMedia(trashed), c.trashedListed);
        EXPECT_TRUE(pool->containsMedia(played));
    }
    EXPECT_TRUE(folder.exists("project/Audio/unused.wav")) << "no file is touched";
}

// Unused media leave the pool however the tree holds them: one inside another medium's entry
// goes with that entry, one the tree holds twice with both, and media after them still go.
TEST_F(PoolTest, unusedMediaLeaveThePoolWhateverTheirEntries) {
    struct Case {
        const char* behaviour;
        bool nested;    // the second medium's entry lies under the first's
        bool heldTwice; // the first medium has a second entry at the end of Audio
    };
    const Case cases[] = {
        {"three media side by side", false, false},
        {"the second under the first", true, false},
        {"the first held twice", false, true},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string tag = std::to_string(n++);
        PAudioClip* played = newClip("project/Audio/played" + tag + ".wav");
        PAudioClip* first = newClip("project/Audio/first" + tag + ".wav");
        PAudioClip* second = newClip("project/Audio/second" + tag + ".wav");
        PAudioClip* third = newClip("project/Audio/third" + tag + ".wav");
        addTrack({played});
        GTree* tree = pool->getMediaTree();
        ASSERT_TRUE(pool->addMedia(first));
        GTreeEntry* firstEntry = tree->findEntryByObject(first);
        ASSERT_NE(firstEntry, nullptr);
        // The tree takes a reference of its own for every entry.
        if (c.nested) {
            second->addRef();
            ASSERT_NE(tree->addEntry(firstEntry, second, u"second", -1), nullptr);
        } else {
            ASSERT_TRUE(pool->addMedia(second));
        }
        ASSERT_TRUE(pool->addMedia(third));
        if (c.heldTwice) {
            first->addRef();
            ASSERT_NE(tree->addEntry(pool->getAudioFolder(), first, u"zzz", -1), nullptr);
        }
        EXPECT_TRUE(pool->removeUnusedMedia(nullptr, false, true));
        EXPECT_TRUE(pool->containsMedia(played));
        EXPECT_EQ(tree->findEntryByObject(second), nullptr);
        EXPECT_EQ(tree->findEntryByObject(third), nullptr);
        EXPECT_FALSE(pool->containsMedia(third));
        EXPECT_EQ(tree->findEntryByObject(first), nullptr) << "every entry of it, each listed as unused";
    }
}

// A medium taken out of the pool leaves the tree with every entry it has, and media below its
// entry leave the pool's list with it: the pool lists only what its tree holds, and no medium
// outside the tree points at the pool.
TEST_F(PoolTest, aMediumTakenOutTakesEveryEntryAndTheMediaBelowIt) {
    struct Case {
        const char* behaviour;
        bool nested;    // the second medium's entry lies under the first's
        bool heldTwice; // the first medium has a second entry at the end of Audio
        bool asUnused;  // both leave as unused media instead of the first alone
    };
    const Case cases[] = {
        {"the first held twice", false, true, false},
        {"the second under the first", true, false, false},
        {"the first held twice, both unused", false, true, true},
        {"the second under the first, both unused", true, false, true},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string tag = std::to_string(n++);
        PAudioClip* first = newClip("project/Audio/takenfirst" + tag + ".wav");
        PAudioClip* second = newClip("project/Audio/takensecond" + tag + ".wav");
        GTree* tree = pool->getMediaTree();
        ASSERT_TRUE(pool->addMedia(first));
        ASSERT_TRUE(pool->addMedia(second));
        if (c.nested) {
            ASSERT_TRUE(tree->moveEntry(tree->findEntryByObject(second), tree->findEntryByObject(first)));
        }
        if (c.heldTwice) {
            first->addRef();
            ASSERT_NE(tree->addEntry(pool->getAudioFolder(), first, u"zzz", -1), nullptr);
        }
        EXPECT_TRUE(c.asUnused ? pool->removeUnusedMedia(nullptr, false, true) : pool->removeMedium(first));
        EXPECT_EQ(tree->findEntryByObject(first), nullptr);
        EXPECT_FALSE(pool->containsMedia(first));
        EXPECT_EQ(first->getPool(), nullptr);
        const bool secondStays = !c.nested && !c.asUnused;
        EXPECT_EQ(tree->findEntryByObject(second) != nullptr, secondStays);
        EXPECT_EQ(pool->containsMedia(second), secondStays);
        EXPECT_EQ(second->getPool() == pool, secondStays);
        // A medium the list no longer holds joins again as a new one.
        EXPECT_TRUE(pool->addMedia(first));
        EXPECT_NE(tree->findEntryByObject(first), nullptr);
    }
}

// Deleting files erases only what may go: files of unused media inside the project folder go to
// the trash (the live flag is set); a medium still played stays with its file; files outside the
// folder and links out of it are asked for, and skipped, so their media stay in the pool.
TEST_F(PoolTest, erasingMovesOnlyUnusedFilesInsideTheProjectFolderToTheTrash) {
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("trash-home"));
    PoolLiveFlagScope live(true);
    folder.writeFile("elsewhere/linked.wav", "RIFF");
    ASSERT_EQ(::symlink(folder.nativeOf("elsewhere/linked.wav").c_str(),
                        folder.nativeOf("project/Audio/link.wav").c_str()),
              0);
    struct Case {
        const char* what;
        const char* file;
        bool played;
        bool erased;
        bool staysInPool;
    };
    const Case cases[] = {
        {"an unused take in the Audio folder", "project/Audio/take.wav", false, true, false},
        {"an unused file directly in the project folder", "project/loose.wav", false, true, false},
        {"a file outside the project folder", "elsewhere/outside.wav", false, false, true},
        {"a take an event still plays", "project/Audio/played.wav", true, false, true},
    };
    std::vector<PMediaDescriptor*> erase;
    for (const Case& c : cases) {
        PAudioClip* clip = newClip(c.file);
        if (c.played)
            addTrack({clip});
        else
            pool->addMedia(clip);
        erase.push_back(clip);
    }
    PAudioClip* link = newClip("project/Audio/link.wav", false);
    pool->addMedia(link);
    erase.push_back(link);

    AlertRecorder alerts;
    alerts.setAnswer(2);
    EXPECT_FALSE(pool->deleteMedia(nullptr, erase, PPool::kDeleteFiles)) << "skipped media stayed";
    EXPECT_EQ(alerts.countAlerts(), 1) << "one question for the files outside";
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(folder.exists(cases[i].file), !cases[i].erased);
        EXPECT_EQ(pool->containsMedia(erase[i]), cases[i].staysInPool);
    }
    EXPECT_TRUE(pool->containsMedia(link)) << "the link's medium was skipped too";
    EXPECT_TRUE(folder.exists("elsewhere/linked.wav"))
        << "a link out of the folder is not followed into erasing";
    EXPECT_TRUE(folder.exists("trash-home/Trash/files/take.wav"));
    EXPECT_TRUE(folder.exists("trash-home/Trash/files/loose.wav"));
}

// Deleted files go to the trash with the live flag and are deleted for good without it.
TEST_F(PoolTest, theLiveFlagSendsDeletedFilesToTheTrash) {
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("trash-home"));
    struct Case {
        bool live;
        const char* file;
        const char* trashed;
    };
    const Case cases[] = {
        {true, "project/Audio/live.wav", "trash-home/Trash/files/live.wav"},
        {false, "project/Audio/studio.wav", "trash-home/Trash/files/studio.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PoolLiveFlagScope live(c.live);
        PAudioClip* clip = newClip(c.file);
        pool->addMedia(clip);
        PPool::RemoveReport report;
        EXPECT_TRUE(pool->deleteMedia(nullptr, {clip}, PPool::kDeleteFiles, &report));
        EXPECT_EQ(report.filesTrashed, 1);
        EXPECT_FALSE(folder.exists(c.file));
        EXPECT_EQ(folder.exists(c.trashed), c.live);
        EXPECT_FALSE(pool->containsMedia(clip));
    }
}

TEST_F(PoolTest, removingWithoutTheDeleteBitsOrWithUnknownBitsErasesNothing) {
    PAudioClip* clip = newClip("project/Audio/keep.wav");
    pool->addMedia(clip);
    EXPECT_FALSE(pool->deleteMedia(nullptr, {clip}, 8));
    EXPECT_TRUE(pool->containsMedia(clip));
    EXPECT_TRUE(pool->deleteMedia(nullptr, {clip}, PPool::kKeepFiles));
    EXPECT_FALSE(pool->containsMedia(clip));
    EXPECT_EQ(clip->getPool(), nullptr);
    EXPECT_TRUE(folder.exists("project/Audio/keep.wav"));
}

TEST_F(PoolTest, missingFilesAreFoundAndTheirMediaTakenOut) {
    const String present = poolProgramPath(folder.nativeOf("project/Audio/here.wav"));
    const String absent = poolProgramPath(folder.nativeOf("project/Audio/gone.wav"));
    folder.writeFile("project/Audio/here.wav", "RIFF");
    FNPath herePath(present.text16(), FPath::kFile);
    FNPath gonePath(absent.text16(), FPath::kFile);
    auto* here = new PAudioClip;
    here->PMediaDescriptor::setPath(&herePath);
    auto* gone = new PAudioClip;
    gone->PMediaDescriptor::setPath(&gonePath);
    clips.push_back(here);
    clips.push_back(gone);
    pool->addMedia(here);
    pool->addMedia(gone);
    pool->checkAllMedia();
    EXPECT_TRUE(here->getStateFlags() & PMediaDescriptor::kOnlineChecked);
    pool->removeMissingMedia();
    EXPECT_EQ(pool->containsMedia(here), here->checkFilesExist());
    EXPECT_EQ(pool->containsMedia(gone), gone->checkFilesExist());
}

TEST_F(PoolTest, adoptionLinksTheEventsMediaToThePool) {
    PAudioClip* clip = newClip("project/Audio/a.wav");
    addTrack({clip});
    clip->setPool(nullptr);
    EXPECT_TRUE(pool->checkAllMedia());
    EXPECT_TRUE(pool->containsMedia(clip));
    EXPECT_EQ(clip->getPool(), pool);
    EXPECT_TRUE(clip->getStateFlags() & PMediaDescriptor::kOnlineChecked);
}

TEST_F(PoolTest, theRecordFolderIsTheAudioFolderUntilOneIsSet) {
    FNPath* record = pool->getRecordFolder();
    ASSERT_NE(record, nullptr);
    std::string native;
    ASSERT_TRUE(FNFileSystem::toNativePath(record, native));
    EXPECT_EQ(native.substr(native.find_last_of('/') + 1), "Audio");

    // The record folder's messages (the tree's changes are not of interest here).
    struct Listener : public FObject {
        void update(FUnknown*, int32 message) override {
            if (message == PPool::kRecordFolderChanged || message == PPool::kProjectFolderMoved)
                messages.push_back(message);
        }
        std::vector<int32> messages;
    } listener;
    UpdateHandler::instance(true);
    pool->addDependent(&listener);
    FNPath other(poolProgramPath(folder.nativeOf("elsewhere")).text16(), FPath::kFolder);
    pool->setPhysicalRecordFolder(&other);
    pool->setPhysicalRecordFolder(&other);
    EXPECT_EQ(pool->countRecordFolders(), 1) << "an equal folder is reused";
    EXPECT_TRUE(pool->getRecordFolder()->isEqual(&other));
    EXPECT_EQ(listener.messages,
              (std::vector<int32>{PPool::kRecordFolderChanged, PPool::kRecordFolderChanged}));
    pool->setPhysicalRecordFolder(nullptr);
    ASSERT_TRUE(FNFileSystem::toNativePath(pool->getRecordFolder(), native));
    EXPECT_EQ(native.substr(native.find_last_of('/') + 1), "Audio");
    pool->removeDependent(&listener);

    PoolRootPtr homeless(new MRoot(nullptr));
    EXPECT_EQ(homeless->getPool()->getRecordFolder(), nullptr) << "no folder without a project folder";
}

// A medium of the pool that outlives its project (held by a copy or a command) points at no
// root once the project is gone, also when the pool itself is still held, and a medium taken
// out of the pool before points at neither the pool nor the root from then on.
TEST_F(PoolTest, mediaThatOutliveTheirProjectPointAtNoRoot) {
    struct Case {
        const char* what;
        bool poolHeld;
        bool removedFirst;
    };
    const Case cases[] = {{"the pool goes with the project", false, false},
                          {"the pool is still held", true, false},
                          {"the medium left the pool before", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolRootPtr project(new MRoot(nullptr));
        PPool* projectPool = project->getPool();
        PAudioClip* clip = newClip(std::string("project/Audio/") +
                                   (c.removedFirst ? "removed"
                                    : c.poolHeld   ? "held"
                                                   : "gone") +
                                   ".wav");
        ASSERT_EQ(projectPool->insertMedium(clip), clip);
        EXPECT_EQ(clip->getRoot(), project.get());
        if (c.removedFirst) {
            EXPECT_TRUE(projectPool->removeMedium(clip));
            EXPECT_EQ(clip->getPool(), nullptr);
            EXPECT_EQ(clip->getRoot(), nullptr);
        }
        if (c.poolHeld) projectPool->addRef();
        project.reset();
        EXPECT_EQ(clip->getRoot(), nullptr);
        if (c.poolHeld) {
            EXPECT_EQ(clip->getPool(), projectPool);
            projectPool->release();
        }
        EXPECT_EQ(clip->getPool(), nullptr);
    }
}

// A project saved under a new name, or read from a copied folder, keeps its pool in the folder
// of its file: the takes of the folder it came from are no longer its own to erase, and its
// "Audio" folder is the new one. An explicit record folder stays as it was set.
TEST_F(PoolTest, theProjectPathMovesThePoolFolderToTheFolderOfTheFile) {
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("trash-home"));
    folder.makeFolder("copy");
    folder.makeFolder("copy/Audio");
    // The record folder's messages (the tree's changes are not of interest here).
    struct Listener : public FObject {
        void update(FUnknown*, int32 message) override {
            if (message == PPool::kRecordFolderChanged || message == PPool::kProjectFolderMoved)
                messages.push_back(message);
        }
        std::vector<int32> messages;
    } listener;
    UpdateHandler::instance(true);
    pool->addDependent(&listener);

    PAudioClip* oldTake = newClip("project/Audio/old take.wav");
    PAudioClip* copiedTake = newClip("copy/Audio/copied take.wav");
    pool->addMedia(oldTake);
    pool->addMedia(copiedTake);
    const FNPath file(poolProgramPath(folder.nativeOf("copy/copy.rlpr")).text16(), FPath::kFile);
    pool->setDocumentPath(&file);

    const FNPath copyFolder(poolProgramPath(folder.nativeOf("copy")).text16(), FPath::kFolder);
    ASSERT_NE(root->getWorkingDirectory(), nullptr);
    EXPECT_TRUE(root->getWorkingDirectory()->isEqual(&copyFolder));
    std::string native;
    ASSERT_TRUE(FNFileSystem::toNativePath(pool->getRecordFolder(), native));
    EXPECT_EQ(native, folder.nativeOf("copy/Audio"));
    EXPECT_EQ(listener.messages, std::vector<int32>{PPool::kRecordFolderChanged});

    EXPECT_FALSE(pool->isInsidePoolFolder(*oldTake));
    EXPECT_TRUE(pool->isInsidePoolFolder(*copiedTake));
    EXPECT_FALSE(pool->deleteMedia(nullptr, {oldTake, copiedTake}, PPool::kDeleteFiles))
        << "the other project's take is not deleted unasked";
    EXPECT_TRUE(folder.exists("project/Audio/old take.wav")) << "the other project's take stays";
    EXPECT_TRUE(pool->containsMedia(oldTake));
    EXPECT_FALSE(folder.exists("copy/Audio/copied take.wav"));

    // The same file again, and no file, change nothing and tell nobody.
    pool->setDocumentPath(&file);
    pool->setDocumentPath(nullptr);
    EXPECT_TRUE(root->getWorkingDirectory()->isEqual(&copyFolder));
    EXPECT_EQ(listener.messages.size(), 1u);

    // An explicit record folder is its setter's choice: the move leaves it and tells the
    // dependents that the pool's folder moved (whoever set the folder decides whether it follows).
    const FNPath chosen(poolProgramPath(folder.nativeOf("elsewhere")).text16(), FPath::kFolder);
    pool->setPhysicalRecordFolder(&chosen);
    listener.messages.clear();
    const FNPath back(poolProgramPath(folder.nativeOf("project/project.rlpr")).text16(), FPath::kFile);
    pool->setDocumentPath(&back);
    EXPECT_TRUE(pool->getRecordFolder()->isEqual(&chosen));
    EXPECT_EQ(listener.messages, std::vector<int32>{PPool::kProjectFolderMoved});
    pool->setDocumentPath(&back);
    EXPECT_EQ(listener.messages.size(), 1u) << "the same folder again tells nobody";
    pool->removeDependent(&listener);
}

// The selector's answers, one per run; cancels when none is left.
class QueuedSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        titles.push_back(request.title ? std::u16string(request.title) : std::u16string());
        if (answers.empty()) return 0;
        chosen.add(new FNPath(answers.front().text16(), FPath::kFolder));
        answers.pop_front();
        return 1;
    }
    std::deque<String> answers;
    std::vector<std::u16string> titles;
};

class ProjectFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("locked");
        folder.makeFolder("open");
        ASSERT_EQ(::chmod(folder.nativeOf("locked").c_str(), 0555), 0);
        FShellActions::setFileSelector(&selector);
    }
    void TearDown() override {
        FShellActions::setFileSelector(nullptr);
        ::chmod(folder.nativeOf("locked").c_str(), 0755);
    }
    String path(const char* relative) { return poolProgramPath(folder.nativeOf(relative)); }

    TempFolder folder{"projectfolder"};
    QueuedSelector selector;
    AlertRecorder alerts;
};

TEST_F(ProjectFolderTest, aWriteProtectedFolderIsRefusedUnlessItsProtectionIsLifted) {
    struct Case {
        const char* what;
        int32 answer; // to the question about the write protection
        bool lockedChosen;
    };
    const Case cases[] = {
        {"declined: the selector opens again and the next folder is taken", 2, false},
        {"lifted: the protected folder becomes usable", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(folder.nativeOf("locked").c_str(), 0555);
        selector.answers = {path("locked"), path("open")};
        selector.titles.clear();
        alerts.setAnswer(c.answer);
        const int32 alertsBefore = alerts.countAlerts();
        FNPath start(path("open").text16(), FPath::kFolder);
        FNPath* chosen = selectProjectFolder(&start, nullptr);
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->isEqual(&start)) << "the choice is written back into start";
        const String expected = path(c.lockedChosen ? "locked" : "open");
        FNPath want(expected.text16(), FPath::kFolder);
        EXPECT_TRUE(chosen->isEqual(&want));
        chosen->release();
        EXPECT_EQ(alerts.countAlerts() - alertsBefore, 1);
        EXPECT_EQ(selector.titles.front(), std::u16string(kSetProjectFolderTitle));
        EXPECT_EQ(selector.titles.size(), c.lockedChosen ? 1u : 2u);
    }
}

TEST_F(ProjectFolderTest, cancellingGivesNoFolderAndKeepsTheStart) {
    FNPath start(path("open").text16(), FPath::kFolder);
    EXPECT_EQ(selectProjectFolder(&start, u"Select extraction target folder"), nullptr);
    EXPECT_EQ(selector.titles, (std::vector<std::u16string>{u"Select extraction target folder"}));
    FNPath open(path("open").text16(), FPath::kFolder);
    EXPECT_TRUE(start.isEqual(&open));
}

// A project folder that moved: the files are found under their names in the new folder's record
// folder, else beside the project file; a file found nowhere keeps its path.
TEST_F(PoolTest, connectingFindsMovedFilesInTheRecordFolderAndBesideTheProject) {
    folder.writeFile("project/Audio/take.wav", "RIFF");
    folder.writeFile("project/loose.wav", "RIFF");
    struct Case {
        const char* what;
        const char* oldFile; // where the medium's path points (missing)
        const char* found;   // where it is found, or null
    };
    const Case cases[] = {
        {"a take in the record folder", "elsewhere/old/take.wav", "project/Audio/take.wav"},
        {"a file beside the project", "elsewhere/old/loose.wav", "project/loose.wav"},
        {"a file found nowhere", "elsewhere/old/lost.wav", nullptr},
    };
    std::vector<PAudioClip*> made;
    for (const Case& c : cases) made.push_back(newClip(c.oldFile, false));
    addTrack(made);
    const FNPath projectFile(poolProgramPath(folder.nativeOf("project/project.rlpr")).text16(), FPath::kFile);
    EXPECT_TRUE(pool->connectMedia(&projectFile, 1, 1));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        const char* expected = cases[i].found ? cases[i].found : cases[i].oldFile;
        FNPath want(poolProgramPath(folder.nativeOf(expected)).text16(), FPath::kFile);
        ASSERT_NE(made[i]->getPath(), nullptr);
        EXPECT_TRUE(made[i]->getPath()->isEqual(&want));
        EXPECT_TRUE(made[i]->getAudio()->getFilePath(0)->isEqual(&want));
    }
}

// A project read from a folder it was moved to still names the folder it came from as its working
// directory (and so its record folder) until its path is set: its takes are found in the "Audio"
// folder beside its file all the same.
TEST_F(PoolTest, connectingFindsTheTakesOfAMovedProjectBesideItsFile) {
    folder.makeFolder("moved");
    folder.makeFolder("moved/Audio");
    folder.writeFile("moved/Audio/Kick_01.wav", "RIFF");
    PAudioClip* take = newClip("project/Audio/Kick_01.wav", false);
    addTrack({take});
    const FNPath movedFile(poolProgramPath(folder.nativeOf("moved/project.rlpr")).text16(), FPath::kFile);
    EXPECT_TRUE(pool->connectMedia(&movedFile, 1, 1));
    const FNPath want(poolProgramPath(folder.nativeOf("moved/Audio/Kick_01.wav")).text16(), FPath::kFile);
    ASSERT_NE(take->getAudio()->getFilePath(0), nullptr);
    EXPECT_TRUE(take->getAudio()->getFilePath(0)->isEqual(&want));
    EXPECT_TRUE(take->getStateFlags() & PMediaDescriptor::kOnline);
}

} // namespace
