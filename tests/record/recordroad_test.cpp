// The recording road end to end on eight channels of the dummy driver at 96 kHz, speed 4, into
// 24-bit Broadcast Wave with a second of pre-record (the fixture is recordroadfixture.h).
//
// Each channel's take must be one file in the project's "Audio" folder holding the pre-record
// plus (t2 - t1) x rate frames rounded up, every sample the identity code of its capture channel
// (no gap, duplicate or swap), every file starting on the same frame, and the outside readers
// must read its channels, rate and frames. With a project whose audio tracks got their channels
// from the multitrack device, each take becomes one event on its track, and undoing "Record"
// removes them.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

using namespace recordroad;

namespace {

constexpr double kRoadTakeSeconds = kSanitizedBuild ? 2.0 : 10.0;

class EightTrackRoad : public RecordRoad {
protected:
    EightTrackRoad() {
        road.tracks = 8;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }
};

// The same road with the project's tracks connected as the program connects them: each track
// gets its channel from the multitrack device.
class EightTrackRoadOnTracks : public EightTrackRoad {
protected:
    EightTrackRoadOnTracks() { road.channelsFromTracks = true; }
};

} // namespace

// Eight mono takes from t1 to t2 through the real devices: each file whole, aligned with the
// others, and read alike by the outside readers.
TEST_F(EightTrackRoad, everyChannelRecordsOneWholeTakeOfItsCaptureChannel) {
    ASSERT_EQ(deck->getRecordFileType(),
              WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
    Take take;
    recordTake(kRoadTakeSeconds, take);
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}

// A project with one mono audio track on each channel, which the track got from the multitrack
// device: the take becomes one event on each track, recorded as one "Record" step of the
// project's undo history, whose undo removes them.
TEST_F(EightTrackRoadOnTracks, everyTakeBecomesOneEventOnItsTrackAndUndoRemovesThem) {
    makeProject();
    if (HasFatalFailure()) return;
    Take take;
    recordTake(kRoadTakeSeconds, take);
    if (HasFatalFailure()) return;
    project->deliverClosedMacros();
    // Each event plays its channel's take file from t1 on, the pre-record its offset.
    const std::vector<MAudioEvent*> events = expectTakeEvents(take);
    ASSERT_EQ(int32(events.size()), road.tracks);
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(take.paths[size_t(k)].rfind(folder.nativeOf("Audio/"), 0), 0u)
            << "in the project's Audio folder";
        EXPECT_NEAR(events[size_t(k)]->getLength(), (take.t2 - take.t1) * road.rate, 1e-6);
    }
    expectRecordUndoEntry(true);
}

// With "Create Audio Images During Record" each take's waveform overview is built while it
// records: its file lies in the images folder of the project's record folder, stays with the
// take's clip, and is complete for the finished take file.
TEST_F(EightTrackRoadOnTracks, withTheImagesPreferenceEveryTakeHasACompleteOverview) {
    AudioTrackPreferences::setCreateImagesDuringRecord(true);
    makeProject();
    if (HasFatalFailure()) return;
    // The project lives in the folder its takes go to, as a saved project does.
    auto* projectFolder = new FNPath(folder.folder());
    project->setWorkingDirectory(projectFolder);
    projectFolder->release();
    Take take;
    recordTake(kRoadTakeSeconds, take);
    AudioTrackPreferences::setCreateImagesDuringRecord(false);
    if (HasFatalFailure()) return;
    const std::vector<MAudioEvent*> events = expectTakeEvents(take);
    ASSERT_EQ(int32(events.size()), road.tracks);
    const FNPath images(PAudioClip::kImagesFolderName, *project->getPool()->getRecordFolder(),
                        FPath::kFolder);
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        PAudioClip* clip = events[size_t(k)]->getClip();
        ASSERT_NE(clip, nullptr);
        FNPath* overview = clip->getOverviewPath();
        ASSERT_NE(overview, nullptr) << "the clip keeps its overview file";
        EXPECT_TRUE(overview->isInside(images));
        auto* audio = dynamic_cast<AudioClusterClipAudio*>(clip->getAudio());
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->getCluster(), nullptr);
        AudioFile* file = audio->getCluster()->getAudioFileAt(0);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(AudioImageFile::isValidImageFile(*overview, *file, nullptr)) << "complete for the take";
    }
}
