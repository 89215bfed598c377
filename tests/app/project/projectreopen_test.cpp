// A saved live project read again: the root read from its file is activated as a new project is,
// so its tracks get their connections (and with them their mixer channels). The root's own
// activation mark is live state: saved while the project is active, it must not come back from
// the file and make the read root look active already.
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "tests/app/live/livestarttesting.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/pmarrickliveapplicationtesting.h"

#include <string>
#include <vector>

namespace {

class ProjectReopenTest : public LiveApplicationTest {
protected:
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope systemScope{system};
};

TEST_F(ProjectReopenTest, aSavedProjectOpenedAgainIsActivatedAsANewOneIs) {
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->getRoot(), nullptr);
    ASSERT_TRUE(document->getRoot()->isActive());
    FNPath file(*document->getPath());
    // Saved while active, as the program saves.
    ASSERT_TRUE(app->saveDocument(document, nullptr));
    app->removeDocument(document);
    deliverPosted();

    GDocument* opened = app->openDocument(&file, 0);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->isTypeOf("PArrangement"));
    MRoot* root = static_cast<PArrangement*>(opened)->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(MProject::instance()->getActiveProject(), root);
    EXPECT_TRUE(root->isActive());
    EXPECT_TRUE(root->wasActivatedOnce()) << "the read root's activation returned before its tracks";
}

// On the dummy device (eight inputs): a new project's default tracks, its root saved in the
// project file's form while active, and the root read from it made the active project: every
// audio track gets its mixer channel again.
class ReopenOnDevice : public porthandlertest::LiveStartTest {
protected:
    void SetUp() override {
        PortHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDeck(8, 2);
        if (HasFatalFailure()) return;
        openProjects();
    }
    void TearDown() override {
        for (MRoot* root : {reread, made}) {
            if (!root) continue;
            if (projects) projects->removeProject(root);
            root->release();
        }
        dropProjects();
        stopProgram();
    }

    static std::string write(MRoot* root) {
        FMemoryStream stream;
        FXmlRootArchive writer(&stream, 1);
        writer.addRootReference(PSequencerApplication::kChunkProjectRoot, root);
        EXPECT_TRUE(writer.write("Project"));
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    }
    static MRoot* read(const std::string& xml) {
        FMemoryStream stream;
        stream.writeRaw(xml.data(), int64(xml.size()));
        stream.rewind();
        FXmlRootArchive reader(&stream, 0);
        if (!reader.read("Project")) return nullptr;
        return static_cast<MRoot*>(
            reader.getRootReference(PSequencerApplication::kChunkProjectRoot, "MRoot"));
    }

    std::vector<MAudioTrackEvent*> reopen();
    static std::string expectedName(size_t k);

    MRoot* made = nullptr;
    MRoot* reread = nullptr;
};

// The project with its default tracks (the first renamed "Kick") saved, closed and read again as
// the active project; the read root's audio tracks.
std::vector<MAudioTrackEvent*> ReopenOnDevice::reopen() {
    made = porthandlertest::newProjectRoot();
    projects->addProject(made);
    EXPECT_TRUE(projects->setActiveProject(made));
    EXPECT_EQ(handler->createDefaultTracks(made), 8);
    EXPECT_TRUE(settle());
    EXPECT_EQ(mixer->countAudioChannels(), 8);
    RLAudioPortHandler::collectAudioTracks(made).front()->setName(u"Kick");
    const std::string xml = write(made);

    // The project closes, as before another one opens.
    EXPECT_TRUE(projects->removeProject(made));
    made->release();
    made = nullptr;
    EXPECT_TRUE(settle());
    EXPECT_EQ(mixer->countAudioChannels(), 0);

    reread = read(xml);
    if (!reread) return {};
    projects->addProject(reread);
    EXPECT_TRUE(projects->setActiveProject(reread));
    EXPECT_TRUE(settle());
    return RLAudioPortHandler::collectAudioTracks(reread);
}

std::string ReopenOnDevice::expectedName(size_t k) {
    return k == 0 ? std::string("Kick") : "Track 00" + std::string(1, char('1' + k));
}

TEST_F(ReopenOnDevice, theTracksOfARootReadFromItsFileGetTheirMixerChannels) {
    const std::vector<MAudioTrackEvent*> tracks = reopen();
    ASSERT_EQ(tracks.size(), 8u);
    EXPECT_EQ(mixer->countAudioChannels(), 8);
    // Each channel is named like its track again.
    for (size_t k = 0; k < tracks.size(); ++k) {
        PDeviceNode* channel = tracks[k]->getAudioTrack()->getConnectedObject();
        ASSERT_NE(channel, nullptr) << k;
        EXPECT_EQ(std::string(String(tracks[k]->getName()).text8()), expectedName(k));
        EXPECT_EQ(std::string(String(channel->getTitle()).text8()), expectedName(k)) << k;
    }
}

// The take files are named after the channels' record names: the channel's stored name restored
// with its settings renews its record name too (else a reopened project's takes are "Audio 1_02"...).
TEST_F(ReopenOnDevice, theReopenedChannelsRecordUnderTheirTracksNames) {
    const std::vector<MAudioTrackEvent*> tracks = reopen();
    ASSERT_EQ(tracks.size(), 8u);
    for (size_t k = 0; k < tracks.size(); ++k) {
        PDeviceNode* channel = tracks[k]->getAudioTrack()->getConnectedObject();
        ASSERT_NE(channel, nullptr) << k;
        ASSERT_TRUE(channel->isTypeOf("PLUXAudioChannel")) << k;
        EXPECT_EQ(std::string(static_cast<PLUXAudioChannel*>(channel)->getRecordName().text8()),
                  expectedName(k))
            << k;
    }
}

} // namespace
