// The program's start-up by hand, for the tests that drive a take or a project as the program
// does: the application's transport made before the devices and its clock started after them,
// the take file handlers and the clip audio installed, the multitrack device over the dummy
// device, the port handler's mono busses and a new project's default tracks with their channels.
// The fixtures built on it call startProgram() (or start the devices alone) from their SetUp and
// stopProgram() last in their TearDown.
#pragma once

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/app/live/rlaudioporthandlertesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace porthandlertest {

// An empty project root with its track list, as New Project makes it.
inline MRoot* newProjectRoot() {
    auto* root = new MRoot(nullptr);
    auto* list = new MTrackList(u"Tracks");
    root->setDataNode(list);
    list->release();
    return root;
}

class LiveStartTest : public PortHandlerTest {
protected:
    // The transport, the fixture's own set-up, the file handlers and the track class, the
    // multitrack device over eight inputs and two outputs, and the transport's clock.
    void startProgram() {
        // The application makes its transport before the studio starts the devices.
        engine = std::make_unique<TGTransport>();
        PortHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
        ASSERT_TRUE(Wave64FileHandler::registerWave64Files());
        // The program's start-up procedure that lets a take's clip play the take's file.
        ASSERT_TRUE(AudioClusterClipAudio::install());
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDeck(8, 2);
        if (HasFatalFailure()) return;
        // The post-start: the transport's clock once the devices run.
        ASSERT_TRUE(engine->startClock());
        clockStarted = true;
    }

    // The multitrack device records into the folder at `native`, made when `make` asks for it.
    void recordInto(const std::string& native, bool make) {
        auto* audio = new FNPath(FNFileSystem::fromNativePath(native.c_str()).text16(), FPath::kFolder);
        const bool made = !make || FNFileSystem::instance()->createFolder(audio);
        const bool set = made && deck->setRecordFolder(audio);
        audio->release();
        ASSERT_TRUE(set);
    }

    // startProgram(), the takes recorded into a new folder "Audio" of the fixture's own.
    void startRecordingIntoAudio() {
        startProgram();
        if (HasFatalFailure()) return;
        recordInto(stateFolder->nativeOf("Audio"), true);
    }

    // The transport stopped and idle, then idle steps until the recorder is done.
    void stopTransport(const std::function<bool()>& busy) {
        engine->stop();
        engine->waitUntilIdle();
        idleFor(busy);
    }

    // The tracks let go of their channels.
    void disconnectTracks() {
        for (MAudioTrackEvent* track : tracks) {
            track->getAudioTrack()->deactivate();
            track->getAudioTrack()->setConnectedObject(nullptr);
        }
    }

    // The active slot emptied, `root` forgotten, its `owner` released, then the project list.
    template <class Owner> void closeProjects(MRoot* root, Owner* owner) {
        if (projects) {
            projects->setActiveProject(nullptr);
            if (root) projects->forgetRoot(root);
        }
        if (owner) owner->release();
        dropProjects();
    }
    void dropProjects() {
        if (projects) {
            MProject::setInstance(nullptr);
            projects->release();
        }
    }

    // The multitrack device, the fixture and the transport's clock gone.
    void stopProgram() {
        if (deck) deck->deactivate();
        PortHandlerTest::TearDown();
        if (engine && clockStarted) engine->stopClock();
        engine.reset();
    }

    // Idle steps as the program's idle timer gives them (posted messages, the mixer's, the
    // multitrack device's and the recorder's idle passes, then idleExtras()) while busy answers
    // true; false when it still does after a minute, which only a fault explains.
    bool idleFor(const std::function<bool()>& busy) {
        for (int32 t = 0; t <= 60000; t += 5) {
            idleStep();
            FMessage message(UController::kIdleMessage);
            deck->handleMessage(&message);
            if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->handleMessage(&message);
            idleExtras();
            if (!busy()) return true;
            usleep(5000);
        }
        return false;
    }
    // What a fixture's idle step does beyond the device layer's.
    virtual void idleExtras() {}

    // A new project in the active slot with the handler's default tracks, as New Project makes it.
    void makeNewProject() {
        openProjects();
        if (HasFatalFailure()) return;
        project = newProjectRoot();
        activateWithDefaultTracks(project);
    }

    // Easy Record: every track armed, located to the end (0 in a new project), record on, the
    // transport started.
    void easyRecord() {
        mixer->setAllRecordEnable(true);
        ASSERT_TRUE(idleFor([&] { return filesPending(); })) << "every armed channel prepares its file";
        ASSERT_TRUE(engine->locate(TTime(gSecondsDomain, 0.0)));
        ASSERT_TRUE(engine->requestRecordOn());
        ASSERT_TRUE(engine->start());
    }

    // Whether a channel is not armed yet or has no take file prepared.
    bool filesPending() const {
        for (PLUXAudioChannel* c : channels)
            if (c->getRecordEnable() <= 0 || !c->hasRecordFile()) return true;
        return false;
    }
    // Whether a channel or the transport does not record yet.
    bool takesPending() const {
        for (PLUXAudioChannel* c : channels)
            if (!c->isRecording()) return true;
        return !engine->isRecording();
    }

    bool anyRecording() const {
        for (PLUXAudioChannel* c : channels)
            if (c->isRecording()) return true;
        return false;
    }

    // The port handler's mono busses made and the project list installed, as the program has
    // them before New Project.
    void openProjects() {
        ASSERT_TRUE(handler->updateBusses(true));
        ASSERT_TRUE(settle());
        projects = new MProject;
        MProject::setInstance(projects);
    }

    // `root` made the active project with the handler's default tracks, each on its channel.
    void activateWithDefaultTracks(MRoot* root) {
        projects->addProject(root);
        ASSERT_TRUE(projects->setActiveProject(root));
        ASSERT_EQ(handler->createDefaultTracks(root), 8);
        ASSERT_TRUE(settle());
        tracks = RLAudioPortHandler::collectAudioTracks(root);
        ASSERT_EQ(tracks.size(), 8u);
        for (MAudioTrackEvent* track : tracks) {
            PDeviceNode* node = track->getAudioTrack()->getConnectedObject();
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(node->isTypeOf("PLUXAudioChannel"));
            channels.push_back(static_cast<PLUXAudioChannel*>(node));
        }
    }

    std::unique_ptr<TGTransport> engine;
    bool clockStarted = false;
    MProject* projects = nullptr;
    MRoot* project = nullptr; // the one makeNewProject() made
    std::vector<MAudioTrackEvent*> tracks;
    std::vector<PLUXAudioChannel*> channels;
};

} // namespace porthandlertest
