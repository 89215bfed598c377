// The pool's IMediaPool: both ids, folder lookups by name and index, folder IDs that name no
// folder, arguments that are no media, and a medium whose file could not be deleted (it stays,
// and the interface says so).
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/imediadescriptor.h"
#include "sequencer/model/media/imediapool.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A medium as the interface hands media over.
FUnknown* poolFace(PAudioClip* clip) {
    // The cast goes through the clip's IMediaDescriptor base, so the pool gets a bare FUnknown and
    // has to find the medium behind it by itself. No reference is added here; the clip must
    // outlive the call it is passed to.
    return static_cast<IMediaDescriptor*>(clip);
}

// The pool is reached in two ways: the tests act through media, the interface, and check the
// outcome through pool, the object itself, so an answer is compared with what really changed.
class PoolInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        FNPath working = folder.path("project", FPath::kFolder);
        pool = new PPool(&working);
        void* face = nullptr;
        // The query stores an IMediaPool pointer in face, which is why the cast back from void*
        // must name exactly that type.
        ASSERT_EQ(pool->queryInterface(IMediaPool::iid, &face), kResultOk);
        media = static_cast<IMediaPool*>(face);
    }
    void TearDown() override {
        // The reference taken by the query in SetUp goes back before the pool's own. media is
        // still null when that query failed.
        if (media) media->release();
        // Each clip in the list carries one reference for the test, which keeps the pointer usable
        // even after the pool has deleted or removed the medium.
        for (PAudioClip* clip : clips) clip->release();
        pool->release();
    }
    // A clip over a file written inside the project folder.
    PAudioClip* clipOver(const std::string& relative) {
        // The file must exist before the clip is made over it, because the tests check whether it
        // is still there afterwards. Its content plays no part in them.
        folder.writeFile(relative, "RIFF");
        const String path = FNFileSystem::fromNativePath(folder.nativeOf(relative).c_str());
        return newPoolFakeClip(path.text16(), clips);
    }

    TempFolder folder{"ppoolinterface"};
    PPool* pool = nullptr;
    IMediaPool* media = nullptr;
    std::vector<PAudioClip*> clips;
};

// The ID used by callers and the one used for export must lead to one and the same pointer.
TEST_F(PoolInterfaceTest, bothIdsReachTheSameInterface) {
    void* face = nullptr;
    ASSERT_EQ(pool->queryInterface(IMediaPool::exportIid, &face), kResultOk);
    EXPECT_EQ(face, media);
    // The second query added a reference of its own, which is returned here; the fixture's
    // reference stays for TearDown.
    static_cast<IMediaPool*>(face)->release();
    const TUID stored = IMediaPool::iid;
    // The ID is spelled out byte by byte in its stored order. Comparing it with another constant
    // would not notice a change that both constants shared.
    const uint8 bytes[16] = {0xf6, 0x00, 0xdf, 0x88, 0xa5, 0x1c, 0x51, 0x4c,
                             0xab, 0x1f, 0x92, 0x0d, 0x4d, 0x77, 0x28, 0x09};
    for (int i = 0; i < 16; i++) EXPECT_EQ(stored.bytes[i], bytes[i]) << i;
}

// The tree grows to Audio > Takes > Inner, which is deep enough to tell a search of the direct
// subfolders from one of the whole branch.
TEST_F(PoolInterfaceTest, foldersAreFoundByNameIndexAndID) {
    struct NameCase {
        const char8* name;
        tresult result;
        int32 id;
    };
    // Names match regardless of case: "AUDIO" finds the folder the pool calls Audio. An unknown
    // name and a null one answer kResultFalse, not an error, with the ID reading 0.
    for (const NameCase& c : {NameCase{"AUDIO", kResultOk, PPool::kAudioFolderID},
                              NameCase{"trash", kResultOk, PPool::kTrashFolderID},
                              NameCase{"video", kResultFalse, 0}, NameCase{nullptr, kResultFalse, 0}}) {
        SCOPED_TRACE(c.name ? c.name : "null");
        int32 id = 0;
        EXPECT_EQ(media->getFolderID(c.name, id), c.result);
        EXPECT_EQ(id, c.id);
    }
    int32 takes = 0, inner = 0, found = 0, at = 0;
    ASSERT_EQ(media->addFolder(PPool::kAudioFolderID, u"Takes", takes), kResultOk);
    // The ID that came back for Takes serves as the parent here, so Inner lies two levels below
    // Audio.
    ASSERT_EQ(media->addFolder(takes, u"Inner", inner), kResultOk);
    EXPECT_EQ(media->findFolderByName(PPool::kAudioFolderID, u"Inner", found), kResultOk);
    EXPECT_EQ(found, inner) << "found depth first below the parent";
    // The search stays below the parent it is given: Inner exists, but not under Trash.
    EXPECT_EQ(media->findFolderByName(PPool::kTrashFolderID, u"Inner", found), kResultFalse);
    // Audio has a single direct subfolder, so index 1 can only be reached by counting nested
    // folders too: 0 is Takes, 1 is Inner, and 2 is past the end.
    EXPECT_EQ(media->getFolderAt(PPool::kAudioFolderID, 1, at), kResultOk);
    EXPECT_EQ(at, inner);
    EXPECT_EQ(media->getFolderAt(PPool::kAudioFolderID, 2, at), kResultFalse);
    // Renaming keeps the ID, so inner goes on naming the folder in the calls that follow.
    EXPECT_EQ(media->renameFolder(inner, u"Second"), kResultOk);
    EXPECT_EQ(String(media->getFolderName(inner)), String(u"Second"));
    EXPECT_EQ(media->checkFolder(inner), kResultOk);
    // A record folder has to lie inside Audio. Inner is accepted, Trash is refused, and Audio
    // itself is accepted but leaves no separate entry.
    EXPECT_EQ(media->setRecordFolder(inner), kResultOk);
    EXPECT_EQ(pool->getRecordFolderEntry(), pool->findFolder(inner));
    EXPECT_EQ(media->setRecordFolder(PPool::kTrashFolderID), kResultFalse) << "not inside Audio";
    EXPECT_EQ(media->setRecordFolder(PPool::kAudioFolderID), kResultOk);
    EXPECT_EQ(pool->getRecordFolderEntry(), nullptr) << "the Audio folder itself clears the entry";

    // A folder ID that names no entry.
    const int32 none = 999;
    int32 out = 0;
    // Calls that look into a folder or change it treat an unknown ID as an invalid argument, which
    // differs from the kResultFalse for a search that found nothing.
    EXPECT_EQ(media->findFolderByName(none, u"x", out), kInvalidArgument);
    EXPECT_EQ(media->getFolderAt(none, 0, out), kInvalidArgument);
    EXPECT_EQ(media->renameFolder(none, u"x"), kInvalidArgument);
    EXPECT_EQ(media->addFolder(none, u"x", out), kInvalidArgument);
    EXPECT_EQ(media->setRecordFolder(none), kInvalidArgument);
    EXPECT_EQ(media->setFolderExpanded(none, true), kInvalidArgument);
    // These two are the exceptions: checkFolder is itself the question whether the ID is valid and
    // so answers kResultFalse, and getFolderName has no result code and answers null.
    EXPECT_EQ(media->checkFolder(none), kResultFalse);
    EXPECT_EQ(media->getFolderName(none), nullptr);
}

// One clip goes from outside the pool to Takes, then to Audio and then to Trash, and at the end
// the pool still counts it.
TEST_F(PoolInterfaceTest, mediaMoveBetweenFoldersAndOnlyMediaAreAccepted) {
    PAudioClip* clip = clipOver("project/take.wav");
    int32 takes = 0, id = 0;
    ASSERT_EQ(media->addFolder(PPool::kAudioFolderID, u"Takes", takes), kResultOk);
    // The clip has not been added to the pool before; inserting it in a folder lists it as well.
    EXPECT_EQ(media->insertMediumInFolder(poolFace(clip), takes), kResultOk);
    EXPECT_EQ(media->findMediumFolderID(poolFace(clip), id), kResultOk);
    EXPECT_EQ(id, takes);
    // The type name is matched regardless of case, as "Audio" here and "audio" in getMediumAt
    // show. A type without media counts 0.
    EXPECT_EQ(media->countMedia("Audio"), 1);
    EXPECT_EQ(media->countMedia("video"), 0);
    // Pointers to different bases of one object can differ in address, so both sides are brought
    // to CmObject before they are compared.
    EXPECT_EQ(castToCmObject(media->getMediumAt(0, "audio")), static_cast<CmObject*>(clip));
    EXPECT_EQ(media->moveMediumToFolder(poolFace(clip), PPool::kAudioFolderID), kResultOk);
    EXPECT_EQ(media->moveMediumToFolder(poolFace(clip), PPool::kAudioFolderID), kResultOk) << "already there";
    EXPECT_EQ(media->moveMediumToFolder(poolFace(clip), 999), kInvalidArgument);
    EXPECT_EQ(media->moveMediumToTrash(poolFace(clip)), kResultOk);
    EXPECT_EQ(media->isMediumInTrash(poolFace(clip)), kResultOk);

    // A path can be passed as an FUnknown but describes no medium. It lives on the stack, so a
    // call that refuses it must not keep it.
    FNPath notAMedium(u"/x/", FPath::kFolder);
    EXPECT_EQ(media->moveMediumToTrash(&notAMedium), kInvalidArgument);
    EXPECT_EQ(media->insertMediumInFolder(&notAMedium, 0), kInvalidArgument);
    EXPECT_EQ(media->deleteMedium(&notAMedium), kInvalidArgument);
    // Without a window there is no selection to ask about, so the answer is kResultFailed and not
    // the kResultFalse that would mean "not selected".
    EXPECT_EQ(media->isMediumSelected(poolFace(clip)), kResultFailed) << "no pool window";
    // The clip in the Trash still counts as a medium of the pool, and the refused path added
    // nothing.
    EXPECT_EQ(pool->countMedia(), 1);
    FUnknown* audio = nullptr;
    // The test makes the project folder but no Audio folder inside it, so finding one on disk
    // shows that the pool made it. The path comes with a reference for the caller.
    EXPECT_EQ(media->getAudioFolderPath(audio), kResultOk);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(folder.exists("project/Audio"));
    audio->release();
}

// deleteMedium answers 0 only for a medium that went with its files; one whose file could not
// be deleted stays in the pool and is answered 1.
TEST_F(PoolInterfaceTest, aMediumWhoseFileStaysIsNotReportedDeleted) {
    // A plain file stands where a directory would be needed. Nothing can be created below it, so a
    // trash folder at "no-trash/home" fails on any run.
    folder.writeFile("no-trash", "a file where the trash folder would be");
    folder.makeFolder("trash-home");
    struct Case {
        const char* what;
        std::string dataHome;
        tresult result;
        bool stays;
    };
    const Case cases[] = {
        {"the trash takes the file", folder.nativeOf("trash-home"), kResultOk, false},
        {"no trash can be made", folder.nativeOf("no-trash/home"), kResultFalse, true},
    };
    // The live flag is static and outlives this pool. Its former value is kept and put back at the
    // end so that other tests find it unchanged.
    const bool live = PPool::getLiveFlag();
    PPool::setLiveFlag(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // XDG_DATA_HOME is where the desktop's trash folder lives on Linux, so changing it decides
        // whether a file can be moved there. The setting lasts for one pass of the loop.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        // The counter gives each case its own file, take0.wav and then take1.wav, so no case finds
        // what another left behind.
        const std::string file = "project/take" + std::to_string(n++) + ".wav";
        PAudioClip* clip = clipOver(file);
        ASSERT_TRUE(pool->addMedia(clip));
        // The answer, the pool's listing and the file on disk have to agree. With a working trash
        // all three say gone; without one the answer is kResultFalse and both the entry and the
        // file remain.
        EXPECT_EQ(media->deleteMedium(poolFace(clip)), c.result);
        EXPECT_EQ(pool->containsMedia(clip), c.stays);
        EXPECT_EQ(folder.exists(file), c.stays);
    }
    PPool::setLiveFlag(live);
}

// "Empty Trash": disabled with an empty Trash; asks before it erases unless the live flag is set;
// a medium whose file could not be deleted keeps its Trash entry.
TEST_F(PoolInterfaceTest, emptyingTheTrashAsksAndKeepsWhatStayed) {
    folder.makeFolder("trash-home");
    folder.writeFile("no-trash", "a file where the trash folder would be");
    AlertRecorder alerts;
    // The question whether a command can run has three answers: 1 for yes, -1 for a known command
    // that is disabled now, and 0 for a command the pool does not know.
    EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kEmptyTrashCommand), -1);
    EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, "No Such Command"), 0);
    EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kConformFilesCommand), -1);
    struct Case {
        const char* what;
        bool live;
        int32 answer;
        std::string dataHome;
        // All alerts raised by the command are counted here, the report of a failure as well as
        // the question.
        int32 questions;
        bool fileStays;
        bool entryStays;
    };
    // Answer 1 erases and 2 cancels. In the third case the answer is 2 and the file still goes,
    // which shows that nobody was asked. In the fourth the live flag suppresses the question, so
    // the one alert counted is the report about the file that stayed.
    const Case cases[] = {
        {"cancelled", false, 2, folder.nativeOf("trash-home"), 1, true, true},
        {"erased after the question", false, 1, folder.nativeOf("trash-home"), 1, false, false},
        {"the live flag asks nothing", true, 2, folder.nativeOf("trash-home"), 0, false, false},
        {"a file that could not go is reported", true, 1, folder.nativeOf("no-trash/home"), 1, true, true},
    };
    const bool live = PPool::getLiveFlag();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PPool::setLiveFlag(c.live);
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const std::string file = "project/trashed" + std::to_string(n++) + ".wav";
        PAudioClip* clip = clipOver(file);
        ASSERT_TRUE(pool->addMedia(clip));
        ASSERT_TRUE(pool->moveMediumToTrash(clip));
        // With a medium in the Trash the command that answered -1 above is enabled.
        EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kEmptyTrashCommand), 1);
        alerts.setAnswer(c.answer);
        const int32 before = alerts.countAlerts();
        // The 1 says that the pool handled the command, not that anything was erased: a cancelled
        // run answers the same.
        EXPECT_EQ(sendPoolCommand(*pool, GAction::kInterpretMessage, PPool::kEmptyTrashCommand), 1);
        EXPECT_EQ(alerts.countAlerts() - before, c.questions);
        EXPECT_EQ(folder.exists(file), c.fileStays);
        EXPECT_EQ(pool->isMediumInTrash(clip), c.entryStays);
        // An entry that stayed is taken out by hand. Otherwise the next case would start with two
        // media in the Trash and its alerts and files would not be its own.
        if (c.entryStays) pool->removeMedium(clip);
    }
    PPool::setLiveFlag(live);
}

} // namespace
