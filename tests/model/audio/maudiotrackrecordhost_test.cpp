// Takes recorded into an audio track of a project through the track's own recording host: the
// project as the program makes it (a root with its track list, pool and folder, an audio track
// made by the track kind), the real transport device for cycle, locators and record mode, and a
// stand-in only for the audio file the channel writes. What a take leaves: the events of the
// cycle passes on their lanes, the "Take" regions and origin of the clip in the pool, the edit
// lock of the track while it records, the live overview, and nothing at all after a take that
// wrote no frame.
#include "sequencer/model/audio/maudiotrackrecordhost.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/audio/mtakerecorder.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/model/audio/takerecordertesting.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kHostRate = 44100.0;

int32 hostUndoEntries(GActionProcessor* history) {
    int32 n = 0;
    for (GActionNode* e = history->getCurrent(); e && e != history->getRoot(); e = e->getParent()) ++n;
    return n;
}

// One audio track in a new project whose folder is a temporary one; the transport is the real
// device, its position set where the engine would put it.
class AudioTrackRecordHostTest : public TransportFixture {
protected:
    struct Placed {
        std::string name;
        double start;
        double end;
        double offset;
        int32 lane;
    };
    struct Region {
        std::string name;
        double start;
        double length;
        double origin;
    };

    void SetUp() override {
        TransportFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.ok());
        // As a new project makes it: with its pool, tempo, signature and marker tracks.
        root = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        list->release();
        auto* directory = new FNPath(folder.folder());
        root->setWorkingDirectory(directory);
        directory->release();
        owner = MAudioTrackEvent::create(root, PDeviceConnection("Mixer", 1), u"Audio");
        // The list takes over the reference.
        ASSERT_TRUE(list->addEvent(owner));
        ASSERT_TRUE(root->activate());
        file = new FakeClipAudio(0, float(kHostRate), u"/takes/Audio 01.wav");
        file->writing = true;
        take = new PAudioSegment(file);
        device->setCycle(false);
        device->audioRecordMode->setValue(MTakeRecordHost::kKeepHistory);
    }
    void TearDown() override {
        AudioTrackPreferences::setCreateImagesDuringRecord(false);
        if (take) take->release();
        if (file) file->release();
        if (clip) clip->release();
        if (root) {
            root->deactivate();
            root->release();
        }
        TransportFixture::TearDown();
    }

    MAudioTrack* track() const { return owner->getAudioTrack(); }
    ITakeCollector* collector() const { return track(); }
    MDataNode* node() const { return owner->getDataNode(); }

    void cycleFrom(double left, double right, int32 mode) {
        device->setLocators(left, right);
        device->setCycle(true);
        device->audioRecordMode->setValue(mode);
        ASSERT_TRUE(device->isCycle());
        ASSERT_EQ(device->getAudioRecordMode(), mode);
    }
    // A take from start through two wraps of the cycle from 4 s to 8 s in mode, with 0.5 s of
    // pre-record: begun, then idled through both wraps; stopAt(kCycleStop) ends it 1 s into its
    // third pass.
    void beginCycle(int32 mode, double start) {
        cycleFrom(takerecordertesting::kCycleLeft, takerecordertesting::kCycleRight, mode);
        if (HasFatalFailure()) return;
        begin(start, takerecordertesting::kCycleLead);
    }
    void idleThroughTheWraps() {
        for (double seconds : takerecordertesting::kCycleIdleTimes) idleAt(seconds);
    }
    // Where the transport stands at a transport time: inside the cycle once it has wrapped.
    double positionAt(double seconds) const {
        const double left = device->getLeftLocator();
        const double right = device->getRightLocator();
        if (!device->isCycle() || seconds <= right) return seconds;
        return left + std::fmod(seconds - left, right - left);
    }
    // The transport ran to seconds and the channel wrote everything up to there.
    void runTo(double seconds) {
        device->setTimeAndDisplay(secondsAt(positionAt(seconds)));
        file->frames = int64(std::llround((seconds - take->getStart() + take->getOffset()) * kHostRate));
    }

    // A take that starts at start (transport seconds) with lead seconds of pre-record.
    void begin(double start, double lead) {
        take->setStart(start);
        take->setOffset(lead);
        device->setTimeAndDisplay(secondsAt(start));
        ASSERT_TRUE(collector()->startRecording(take));
        ASSERT_TRUE(collector()->shiftRecording(lead));
        clip = firstClip();
        ASSERT_NE(clip, nullptr);
        clip->addRef();
    }
    void idleAt(double seconds) {
        runTo(seconds);
        collector()->recordRelocated();
    }
    void stopAt(double seconds) {
        runTo(seconds);
        take->setEnd(seconds);
        ASSERT_TRUE(collector()->finishRecording(take));
        root->deliverClosedMacros();
    }

    // The clip over the take's file.
    PAudioClip* firstClip() const {
        PAudioClip* found = nullptr;
        MAccessor* accessor = node()->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* e = accessor->next();)
            if (MAudioEvent* audio = castToMAudioEvent(e))
                if (audio->getClip() && audio->getClip()->getAudio() == file) found = audio->getClip();
        accessor->release();
        return found;
    }
    // The audio events on the track, in seconds.
    std::vector<Placed> placed() const {
        std::vector<Placed> out;
        MAccessor* accessor = node()->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* e = accessor->next();) {
            MAudioEvent* audio = castToMAudioEvent(e);
            if (!audio) continue;
            out.push_back({takerecordertesting::narrow(audio->getDescription().text16()), audio->getStart(),
                           audio->getStart() + audio->getLength() / kHostRate, audio->getOffset() / kHostRate,
                           audio->getLane()});
        }
        accessor->release();
        return out;
    }
    Placed named(const std::string& name) const {
        for (const Placed& p : placed())
            if (p.name == name) return p;
        ADD_FAILURE() << "no event named '" << name << "'";
        return {};
    }
    std::vector<Region> regions() const {
        std::vector<Region> out;
        MAccessor* accessor = clip->newAccessor(MAccessor::kUnlocked);
        for (accessor->first(); MEvent* e = accessor->next();)
            if (e->isTypeOf("MRegionMarker")) {
                auto* region = static_cast<MRegionMarker*>(e);
                out.push_back({takerecordertesting::narrow(region->getName()), region->getStart() / kHostRate,
                               region->getLength() / kHostRate, region->getOrigin()});
            }
        accessor->release();
        return out;
    }
    bool ownerLocked() const { return (owner->getFlags() & MEvent::kRecording) != 0; }

    FakeClipAudioScope audioScope;
    TempFolder folder{"recordhost"};
    MRoot* root = nullptr;
    MAudioTrackEvent* owner = nullptr;
    FakeClipAudio* file = nullptr;
    PAudioSegment* take = nullptr;
    // The take's clip (a reference kept), known once the take started.
    PAudioClip* clip = nullptr;
};

// Cycle from 4 s to 8 s; the take starts at 2 s with 0.5 s of pre-record, passes the right
// locator twice and stops 1 s into its third pass.
TEST_F(AudioTrackRecordHostTest, withHistoryEachCyclePassBecomesAnEventOnALaneOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(beginCycle(MTakeRecordHost::kKeepHistory, 2.0));
    EXPECT_TRUE(ownerLocked()) << "the track is locked while it records";
    idleThroughTheWraps();
    EXPECT_EQ(placed().size(), 4u) << "the event of the third pass follows the transport";
    stopAt(takerecordertesting::kCycleStop);

    const auto events = placed();
    ASSERT_EQ(events.size(), 3u) << "the short last pass is dropped";
    const Placed first = named("Take 1");
    const Placed second = named("Take 2");
    EXPECT_DOUBLE_EQ(first.start, 4.0);
    EXPECT_NEAR(first.end, 8.0, 1e-9);
    EXPECT_NEAR(first.offset, 2.5, 1e-9);
    EXPECT_DOUBLE_EQ(second.start, 4.0);
    EXPECT_NEAR(second.end, 8.0, 1e-9);
    EXPECT_NEAR(second.offset, 6.5, 1e-9);
    EXPECT_NE(first.lane, second.lane) << "each pass on a lane of its own";
    int32 lead = -1;
    for (const Placed& p : events)
        if (p.name.empty()) {
            lead = p.lane;
            EXPECT_DOUBLE_EQ(p.start, 2.0);
            EXPECT_NEAR(p.end, 4.0, 1e-9);
            EXPECT_NEAR(p.offset, 0.5, 1e-9);
        }
    EXPECT_EQ(lead, 0) << "the part before the left locator stays on the base lane";

    const auto marks = regions();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].name, "Take 1");
    EXPECT_NEAR(marks[0].start, 2.5, 1e-9);
    EXPECT_NEAR(marks[0].length, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(marks[0].origin, 4.0);
    EXPECT_EQ(marks[1].name, "Take 2");
    EXPECT_NEAR(marks[1].start, 6.5, 1e-9);
    EXPECT_EQ(marks[2].name, "Take 3 (incomplete)");
    EXPECT_NEAR(marks[2].length, 1.0, 1e-9);

    EXPECT_FALSE(ownerLocked()) << "the lock goes with the recording";
    EXPECT_EQ(hostUndoEntries(root->getActionProcessor()), 1);
    EXPECT_TRUE(root->getActionProcessor()->undo());
    EXPECT_TRUE(placed().empty()) << "one undo takes the whole recording back";
}

// A track made as the program makes it has no lane node: the passes recorded on lanes of their
// own all play, none held back as an inactive lane.
TEST_F(AudioTrackRecordHostTest, everyPassOnItsLanePlaysOnATrackWithoutLaneNode) {
    ASSERT_NO_FATAL_FAILURE(beginCycle(MTakeRecordHost::kKeepHistory, 2.0));
    idleThroughTheWraps();
    stopAt(takerecordertesting::kCycleStop);
    ASSERT_EQ(owner->getLaneNode(), nullptr);
    struct Heard {
        double start, offset;
        bool operator<(const Heard& o) const {
            return start < o.start || (start == o.start && offset < o.offset);
        }
    };
    std::vector<Heard> recorded;
    std::vector<int32> lanes;
    MAccessor* accessor = node()->newAccessor(MAccessor::kUnlocked);
    for (accessor->first(); MEvent* e = accessor->next();)
        if (MAudioEvent* audio = castToMAudioEvent(e); audio && !audio->isMuted()) {
            recorded.push_back({audio->getStart(), audio->getOffset() / kHostRate});
            if (std::find(lanes.begin(), lanes.end(), audio->getLane()) == lanes.end())
                lanes.push_back(audio->getLane());
        }
    accessor->release();
    ASSERT_GE(lanes.size(), 2u) << "the passes lie on lanes of their own";
    track()->rebuildPlayData();
    std::vector<Heard> played;
    for (PEvent* e = track()->getQueue().first(); e; e = e->nextEvent())
        played.push_back({e->getStart(), e->getOffset()});
    std::sort(recorded.begin(), recorded.end());
    std::sort(played.begin(), played.end());
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_NEAR(played[i].start, recorded[i].start, 1e-9) << i;
        EXPECT_NEAR(played[i].offset, recorded[i].offset, 1e-9) << i;
    }
}

TEST_F(AudioTrackRecordHostTest, inReplaceModeOneEventShowsTheLastCompletePassOverWhatWasThere) {
    // An event already on the track under the recorded range is cut away.
    auto* older = new FakeClipAudio(int64(20 * kHostRate), float(kHostRate), u"/takes/older.wav");
    auto* olderClip = new PAudioClip(static_cast<PClipAudio*>(older));
    older->release();
    auto* earlier = new MAudioEvent(olderClip);
    olderClip->release();
    earlier->setStart(3.0);
    earlier->setLength(10.0 * kHostRate);
    earlier->setDescription(u"earlier");
    MAccessor* accessor = node()->newAccessor(MAccessor::kUnlocked);
    ASSERT_TRUE(accessor->insert(earlier));
    accessor->release();

    ASSERT_NO_FATAL_FAILURE(beginCycle(MTakeRecordHost::kReplace, 5.0));
    idleThroughTheWraps();
    stopAt(takerecordertesting::kCycleStop);

    std::vector<Placed> recorded;
    for (const Placed& p : placed())
        if (p.name != "earlier") recorded.push_back(p);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].name, "Take 2");
    EXPECT_DOUBLE_EQ(recorded[0].start, 4.0);
    EXPECT_NEAR(recorded[0].end, 8.0, 1e-9);
    // The file begins at 4.5 s: the second pass fills 3.5 s to 7.5 s of it.
    EXPECT_NEAR(recorded[0].offset, 3.5, 1e-9);
    const auto marks = regions();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].name, "Take 1");
    EXPECT_EQ(marks[1].name, "Take 2");
    EXPECT_EQ(marks[2].name, "Take 3 (incomplete)");
    // The earlier event keeps what lies outside the recorded range, from 5 s to 8 s.
    int32 remnants = 0;
    for (const Placed& p : placed()) {
        if (p.name != "earlier") continue;
        remnants++;
        EXPECT_TRUE(p.end <= 5.0 + 1e-9 || p.start >= 8.0 - 1e-9) << p.start << ".." << p.end;
    }
    EXPECT_EQ(remnants, 2);
}

// The clip of a take is a new recording in the project's pool, its origin the project time of
// the file's first frame.
TEST_F(AudioTrackRecordHostTest, theTakesClipIsANewRecordingInThePoolWithItsOrigin) {
    begin(10.0, 0.5);
    EXPECT_NE(clip->getStateFlags() & PMediaDescriptor::kRecorded, 0);
    EXPECT_TRUE(root->getPool()->containsMedia(clip)) << "the clip is in the pool while it records";
    idleAt(12.0);
    stopAt(14.0);
    EXPECT_TRUE(root->getPool()->containsMedia(clip));
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 9.5);
    const auto events = placed();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].start, 10.0);
    EXPECT_NEAR(events[0].end, 14.0, 1e-9);
}

// The take's clip is listed once, whatever update passes run while it records, and rests in the
// pool's Trash while its recording is undone.
TEST_F(AudioTrackRecordHostTest, theTakesClipJoinsThePoolOnceAndRestsInTheTrashWhileItsRecordingIsUndone) {
    PPool* pool = root->getPool();
    ASSERT_NE(pool, nullptr);
    auto deliver = [this] { root->getUpdater()->deliverChanges(); };
    auto inTrash = [&] { return pool->getFolderForMedium(clip) == pool->getTrashFolder(); };
    begin(10.0, 0.5);
    deliver();
    idleAt(12.0);
    deliver();
    EXPECT_EQ(pool->countMedia(), 1) << "while it records";
    EXPECT_FALSE(inTrash());
    stopAt(14.0);
    deliver();
    EXPECT_EQ(pool->countMedia(), 1);
    EXPECT_FALSE(inTrash());
    struct Step {
        const char* what;
        bool (GActionProcessor::*run)();
        bool trashed;
    };
    const Step steps[] = {
        {"undone", &GActionProcessor::undo, true},
        {"redone", &GActionProcessor::redo, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE((root->getActionProcessor()->*step.run)());
        deliver();
        EXPECT_EQ(pool->countMedia(), 1);
        EXPECT_EQ(clip->getPool(), pool);
        EXPECT_EQ(inTrash(), step.trashed);
    }
}

// What the track's owner event hears while the take grows: the range the event newly covers.
TEST_F(AudioTrackRecordHostTest, theTrackHearsWhichRangeTheTakeNewlyCovers) {
    begin(10.0, 0.0);
    idleAt(11.0);
    owner->clearLoopRange();
    idleAt(12.5);
    double from = 0.0, to = 0.0;
    ASSERT_TRUE(owner->getLoopRange(from, to));
    EXPECT_NEAR(from, 11.0, 1e-9);
    EXPECT_NEAR(to, 12.5, 1e-9);
    stopAt(13.0);
}

// With "Create Audio Images During Record" the clip's overview is built while recording: the
// frames the channel hands over reach it, its growth reaches the track and the clip, and its
// file stays with the clip. Without the preference nothing is built.
TEST_F(AudioTrackRecordHostTest, theOverviewIsBuiltWhileRecordingWhenThePreferenceAsks) {
    struct Case {
        const char* name;
        bool preference;
    } cases[] = {{"asked", true}, {"not asked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioTrackPreferences::setCreateImagesDuringRecord(c.preference);
        file->liveOverviews = true;
        if (file->liveOverview) file->liveOverview->release();
        file->liveOverview = nullptr;
        if (clip) clip->release();
        clip = nullptr;

        begin(10.0, 0.5);
        MTakeRecorder& recorder = track()->getRecorder();
        EXPECT_EQ((recorder.getRecordFlags() & MTakeRecorder::kBuildOverview) != 0, c.preference);
        ASSERT_EQ(file->liveOverview != nullptr, c.preference);
        std::vector<float> samples(size_t(kHostRate), 0.25f);
        runTo(11.5);
        EXPECT_TRUE(collector()->recordedAudio(samples.data(), int32(samples.size())));
        owner->clearLoopRange();
        const uint32 updatesBefore = clip->getUpdateFlags();
        collector()->recordRelocated();
        if (c.preference) {
            EXPECT_EQ(file->liveOverview->fed, int64(samples.size()));
            double from = 0.0, to = 0.0;
            ASSERT_TRUE(owner->getLoopRange(from, to));
            // The file's first second: 9.5 s to 10.5 s, redrawn from the take's start on.
            EXPECT_NEAR(from, 10.0, 1e-9);
            EXPECT_GE(to, 11.5 - 1e-9);
            EXPECT_NE(updatesBefore & PAudioClip::kUpdateOverview, uint32(PAudioClip::kUpdateOverview));
            EXPECT_EQ(clip->getUpdateFlags() & PAudioClip::kUpdateOverview,
                      uint32(PAudioClip::kUpdateOverview))
                << "the clip's views redraw the grown overview";
            // The overview lies in the images folder of the pool's record folder.
            ASSERT_NE(file->liveOverview->getPath(), nullptr);
            FNPath images(PAudioClip::kImagesFolderName, *root->getPool()->getRecordFolder(), FPath::kFolder);
            const FNPath expected(u"take.peak", images, FPath::kFile);
            EXPECT_TRUE(file->liveOverview->getPath()->isEqual(&expected));
            EXPECT_TRUE(nativeFileSystem().exists(&images));
        }
        stopAt(12.0);
        if (c.preference) {
            EXPECT_TRUE(file->liveOverview->finished);
            EXPECT_EQ(clip->getOverviewPath(), file->liveOverview->getPath());
        } else {
            EXPECT_EQ(clip->getOverviewPath(), nullptr);
        }
        root->getActionProcessor()->undo();
    }
}

// A take that wrote no frame leaves nothing: no event, no undo entry, no clip in the pool, no
// file, no overview, and the clip is no longer waiting for the project's update pass.
TEST_F(AudioTrackRecordHostTest, aTakeWithoutFramesLeavesNothingInTheProject) {
    AudioTrackPreferences::setCreateImagesDuringRecord(true);
    file->liveOverviews = true;
    begin(3.0, 0.0);
    ASSERT_NE(file->liveOverview, nullptr);
    // The clip changed while recording and waits for the update pass.
    clip->updateState(PAudioClip::kUpdateState);
    ASSERT_TRUE(clip->hasNodeFlag(MRootUpdater::kNodeQueued));
    device->setTimeAndDisplay(secondsAt(4.0));
    take->setEnd(4.0);
    ASSERT_TRUE(collector()->finishRecording(take));
    root->deliverClosedMacros();

    EXPECT_TRUE(placed().empty());
    EXPECT_EQ(hostUndoEntries(root->getActionProcessor()), 0);
    EXPECT_FALSE(root->getPool()->containsMedia(clip));
    EXPECT_FALSE(clip->hasNodeFlag(MRootUpdater::kNodeQueued));
    EXPECT_EQ(clip->getPath(), nullptr) << "its files are deleted";
    EXPECT_TRUE(file->liveOverview->discarded);
    EXPECT_FALSE(ownerLocked());
}

} // namespace
