// Projects the program saved before the pool kept its media tree, in both file forms, with one
// recorded take each: they open with their clips on the take file beside them (the take is found
// again in the "Audio" folder of the folder they were copied to), the recording joins the pool's
// "Audio" folder, and a save writes the media tree.
#include "sequencer/app/project/parrangement.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "tests/app/pprojectfiletesting.h"
#include "tests/support/model/poolprojectfiles.h"

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class PoolFixtureProject : public ProjectFileTest {};

TEST_F(PoolFixtureProject, aSavedProjectOpensFromItsNewFolderWithItsTake) {
    ASSERT_TRUE(AudioClusterClipAudio::install());
    // The project folder keeps its name ("Show") in its new place; a folder of another name
    // would be asked for.
    temp.makeFolder("Moved");
    temp.makeFolder("Moved/Show");
    temp.makeFolder("Moved/Show/Audio");
    temp.writeFile("Moved/Show/Audio/Take 001.wav", poolProjectBytes("Take 001.wav"));
    const FNPath take = temp.path("Moved/Show/Audio/Take 001.wav");
    for (const char* form : {"Show.rlpr", "Show.mpr"}) {
        SCOPED_TRACE(form);
        const std::string bytes = poolProjectBytes(form);
        ASSERT_FALSE(bytes.empty());
        temp.writeFile(std::string("Moved/Show/") + form, bytes);
        PArrangement* document = open(std::string("Moved/Show/") + form);
        ASSERT_NE(document, nullptr) << lastText();
        MRoot* root = document->getRoot();
        PAudioClip* clip = poolProjectFirstClip(root);
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->getAudio(), nullptr);
        ASSERT_NE(clip->getAudio()->getFilePath(0), nullptr);
        EXPECT_TRUE(clip->getAudio()->getFilePath(0)->isEqual(&take))
            << "the take was found in the new folder";
        EXPECT_TRUE(clip->getStateFlags() & PMediaDescriptor::kRecorded);
        PPool* pool = root->getPool();
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(clip->getPool(), pool);
        EXPECT_EQ(pool->countMedia(), 1);
        EXPECT_EQ(pool->getFolderForMedium(clip), pool->getAudioFolder()) << "the recording joined Audio";
        // Saved again, the pool keeps its media tree.
        const std::string again = std::string("Moved/Show/Again.") +
                                  (std::string(form).find("rlpr") != std::string::npos ? "rlpr" : "mpr");
        ASSERT_TRUE(app->writeProject(document, temp.path(again)));
        if (again.find("rlpr") != std::string::npos) {
            EXPECT_NE(temp.readFile(again).find(std::string("name=\"") + PPool::kMediaTreeKey + "\""),
                      std::string::npos);
        }
        app->removeDocument(document);
        document->release();
    }
}

// Opening a saved project moves none of its media: the take its event plays stays in "Audio" and
// is listed once, before and after the update passes that follow. From then on the program's
// edits move it: without its event it rests in the Trash, and it comes back with the event.
TEST_F(PoolFixtureProject, aLoadedProjectMovesNoMediumAndItsLaterEditsDo) {
    ASSERT_TRUE(AudioClusterClipAudio::install());
    temp.makeFolder("Show");
    temp.makeFolder("Show/Audio");
    temp.writeFile("Show/Audio/Take 001.wav", poolProjectBytes("Take 001.wav"));
    for (const char* form : {"Show.rlpr", "Show.mpr"}) {
        SCOPED_TRACE(form);
        temp.writeFile(std::string("Show/") + form, poolProjectBytes(form));
        PArrangement* document = open(std::string("Show/") + form);
        ASSERT_NE(document, nullptr) << lastText();
        MRoot* root = document->getRoot();
        PPool* pool = root->getPool();
        PAudioClip* clip = poolProjectFirstClip(root);
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(clip, nullptr);
        MDataNode* track = root->getDataNode()->getEventAt(0)->getDataNode();
        MEvent* event = track->getEventAt(0);
        // Built: from now on its changes are queued, as after the program's first activation.
        root->setQueueingChanges(true);
        auto where = [&] {
            EXPECT_EQ(pool->countMedia(), 1) << "listed once";
            EXPECT_EQ(clip->getPool(), pool);
            return pool->getFolderForMedium(clip);
        };
        auto deliver = [&] { root->getUpdater()->deliverChanges(); };
        EXPECT_EQ(where(), pool->getAudioFolder()) << "opened";
        deliver();
        EXPECT_EQ(where(), pool->getAudioFolder()) << "after the first update pass";

        event->addRef();
        ASSERT_TRUE(track->removeEvent(event));
        deliver();
        EXPECT_EQ(where(), pool->getTrashFolder()) << "its event removed";
        ASSERT_TRUE(track->addEvent(event));
        event->release();
        deliver();
        EXPECT_EQ(where(), pool->getAudioFolder()) << "its event put back";
        app->removeDocument(document);
        document->release();
    }
}

} // namespace
