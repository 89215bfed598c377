// Audio clips: the clip keys and their defaults, the events that play a clip, changes of the
// audio, range copies, and both stored forms with the older versions and bad records.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioslices.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/bytes.h"
#include "tests/support/model/earlierclipform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain point event for a clip's own list.
class ClipPointEvent : public MEvent {
public:
    explicit ClipPointEvent(double start) : start(start) {}
    // The constructor takes just the start, so the length is carried over by hand; without that
    // line a cloned event would fall back to a length of 0.0. The caller owns the new object.
    CmObject* clone() const override {
        auto* copy = new ClipPointEvent(start);
        copy->length = length;
        return copy;
    }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    int32 getStackingKind() const override { return kStackByStart; }

    double start;
    double length = 0.0;
};

// Counts the change notices an object sends.
class ClipChangeCounter : public CmObject {
public:
    // Sender and message are ignored, so every notice counts alike. A test has to flush older
    // notices before it attaches the counter, or they may be counted too.
    void update(FUnknown*, int32) override { ++changes; }
    int changes = 0;
};

// A project's rate provider that notes the clip rate factors it is told.
class ClipRateListeningProvider : public ISampleRateProvider {
public:
    explicit ClipRateListeningProvider(double rate) : rate(rate) {}
    double getSampleRate() override { return rate; }
    double getSecondSampleRate() override { return rate; }
    int32 getSampleSize() override { return 24; }
    void onProjectActivated() override {}
    // The factors are kept in order of arrival, so a test can compare the whole list and notice a
    // repeated or unwanted call as well as a wrong value.
    void clipRateChanged(double factor) override { factors.push_back(factor); }

    double rate;
    std::vector<double> factors;
};

// Gives each test a clip over fake audio of 44100 frames at 44100 Hz, one second. TearDown
// releases whatever the clip pointer holds at the end, so a test that swaps the clip must release
// the old one first and leave a valid one behind.
class AudioClipFixture : public testing::Test {
protected:
    void SetUp() override { clip = newClip(44100, 44100.0f); }
    void TearDown() override { clip->release(); }

    // The clip takes its own reference to the audio, so the one from new is dropped here and
    // getAudio() keeps working afterwards. The caller owns the returned clip and has to release
    // it.
    static PAudioClip* newClip(int64 frames, float rate, const char16* path = u"/takes/Audio 01.wav") {
        auto* audio = new FakeClipAudio(frames, rate, path);
        auto* made = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        return made;
    }

    // Puts an event into the clip's own list through an accessor. The event is handed over to the
    // list and not released here, whereas the accessor is a reference of this method and must be
    // released.
    void addOwnEvent(double start, double length) {
        auto* event = new ClipPointEvent(start);
        event->setLength(length);
        MAccessor* accessor = clip->newAccessor(MAccessor::kUnlocked);
        accessor->insert(event);
        accessor->release();
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so the scope is in
    // force for the whole life of the fixture's clip.
    FakeClipAudioScope audioScope;
    PAudioClip* clip = nullptr;
};

TEST_F(AudioClipFixture, clipKeysAnswerTheirDefaults) {
    // Both start at -1, a value no assertion expects, so a call that left an output unwritten
    // would show up instead of passing as a loop start of 0.
    int64 left = -1, right = -1;
    clip->getLoopPoints(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 44100);
    EXPECT_EQ(clip->getSyncPoint(), 0);
    EXPECT_EQ(clip->getRootKey(), -1);
    EXPECT_FALSE(clip->isTransposeLocked());
    EXPECT_EQ(clip->getQuantizationGrid(), 2);
    EXPECT_DOUBLE_EQ(clip->getQuantizationSwing(), 0.0);
    EXPECT_EQ(clip->getFile(0)->getName(), String(u"Audio 01.wav"));
    EXPECT_EQ(clip->countFiles(), 1);
    EXPECT_TRUE(clip->hasNodeFlag(PAudioClip::kClipNodeFlag));

    // A clip without audio still counts one file but has no frames, so the default loop, which
    // runs to the end of the audio, shrinks to end at 0.
    auto* empty = new PAudioClip;
    EXPECT_EQ(empty->getFrameCount(), 0);
    EXPECT_EQ(empty->countFiles(), 1);
    EXPECT_FALSE(empty->fileExists(-1));
    empty->getLoopPoints(left, right);
    EXPECT_EQ(right, 0);
    // Without audio the root key is unknown, whatever the clip keeps.
    empty->setRootKey(60);
    EXPECT_EQ(empty->getRootKey(), -1);
    empty->release();
}

// The loop lives in the file when the file keeps loops, else in the clip's keys.
TEST_F(AudioClipFixture, theLoopLivesInTheFileWhenTheFileKeepsLoops) {
    struct Case {
        const char* what;
        bool fileKeepsLoops;
        int64 fileStart, fileEnd;
        int64 left, right;
        int64 setLeft, setRight;
        int64 fileAfterStart, fileAfterEnd;
    } cases[] = {
        {"no loops in the file", false, 0, 0, 0, 44100, 10, 20, 0, 0},
        {"a file without a loop", true, 0, 0, 0, 44100, 10, 20, 10, 20},
        {"a file with a loop", true, 5, 50, 5, 50, 7, 70, 7, 70},
    };
    // In the first row the loop 10 to 20 lands in the clip's keys and the audio's fields stay at
    // 0. In the second the file's 0 to 0 counts as no loop, so the clip answers 0 to 44100 until
    // the set call writes 10 and 20 into the file. The third reads 5 to 50 from the file and
    // replaces it with 7 to 70.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PAudioClip* looped = newClip(44100, 44100.0f);
        auto* audio = static_cast<FakeClipAudio*>(looped->getAudio());
        audio->fileKeepsLoops = c.fileKeepsLoops;
        audio->loopStart = c.fileStart;
        audio->loopEnd = c.fileEnd;
        int64 left = -1, right = -1;
        looped->getLoopPoints(left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        looped->setLoopPoints(c.setLeft, c.setRight);
        looped->getLoopPoints(left, right);
        EXPECT_EQ(left, c.setLeft);
        EXPECT_EQ(right, c.setRight);
        EXPECT_EQ(audio->loopStart, c.fileAfterStart);
        EXPECT_EQ(audio->loopEnd, c.fileAfterEnd);
        // The attributes can be null when the clip has none, so the check below treats null as
        // "key not stored". That is the expected result in the rows where the file holds the loop.
        const FAttributes* keys = looped->findAdditional();
        EXPECT_EQ(keys && keys->contains(PAudioClip::kLoopLeftKey), !c.fileKeepsLoops);
        looped->release();
    }
}

TEST_F(AudioClipFixture, neutralKeyValuesRemoveTheirEntries) {
    clip->setQuantization(5, 0.3);
    EXPECT_EQ(clip->getQuantizationGrid(), 5);
    // Grid 0 clears the entry, though a fresh clip without an entry answers 2. The value that
    // removes the key and the default that is answered without it are therefore different numbers.
    clip->setQuantization(0, 0.0);
    EXPECT_FALSE(clip->getAdditional().contains(PAudioClip::kGridKey));
    EXPECT_FALSE(clip->getAdditional().contains(PAudioClip::kSwingKey));
    clip->setSyncPoint(12);
    EXPECT_EQ(clip->getSyncPoint(), 12);
    clip->setSyncPoint(0);
    EXPECT_FALSE(clip->getAdditional().contains(PAudioClip::kSyncPointKey));
    clip->setTransposeLock(true);
    EXPECT_TRUE(clip->isTransposeLocked());
    clip->setTransposeLock(false);
    EXPECT_FALSE(clip->isTransposeLocked());
}

TEST_F(AudioClipFixture, theSyncPointReachesTheFileOnlyWhenPositive) {
    IMediaAttributes* file = clip->getFileAttributes();
    ASSERT_NE(file, nullptr);
    clip->setSyncPoint(300);
    EXPECT_TRUE(clip->writeSyncPointToFile());
    EXPECT_TRUE(file->hasAttribute("AudioSyncpoint"));
    // The write before this left the attribute in the file. Writing a sync point of 0 has to take
    // it out again and still reports success; the call reports failure for the clip without audio
    // below, which has no file to write to.
    clip->setSyncPoint(0);
    EXPECT_TRUE(clip->writeSyncPointToFile());
    EXPECT_FALSE(file->hasAttribute("AudioSyncpoint"));
    auto* empty = new PAudioClip;
    EXPECT_FALSE(empty->writeSyncPointToFile());
    empty->release();
}

TEST_F(AudioClipFixture, theFilesSyncPointRootKeyAndOriginReachTheClip) {
    IMediaAttributes* file = clip->getFileAttributes();
    file->setAttribute("AudioSyncpoint", FTaggedValue(int64(480)), 0);
    file->setAttribute("MusicalRootKey", FTaggedValue(int64(62)), 0);
    static_cast<FakeClipAudio*>(clip->getAudio())->origin = 3600.5;
    clip->readFileAttributes();
    EXPECT_EQ(clip->getSyncPoint(), 480);
    EXPECT_EQ(clip->getRootKey(), 62);
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 3600.5);
    // Text where a number is expected counts as no sync point. The second read must replace the
    // 480 from the first one with 0; a read that skipped unusable values would leave the old one
    // standing.
    file->setAttribute("AudioSyncpoint", FTaggedValue(u"not a number"), 0);
    // A file without origin time gives the clip none.
    static_cast<FakeClipAudio*>(clip->getAudio())->origin = -1.0;
    clip->readFileAttributes();
    EXPECT_EQ(clip->getSyncPoint(), 0);
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 0.0);
}

// An origin time set on the clip goes down to its audio (which keeps it in the file); the time
// read from the file is never written back.
TEST_F(AudioClipFixture, anOriginTimeSetOnTheClipGoesToItsFileButAReadOneDoesNot) {
    auto* audio = static_cast<FakeClipAudio*>(clip->getAudio());
    audio->origin = 12.0;
    clip->readFileAttributes();
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 12.0);
    // The fake notes each origin time passed down to it. An empty list after the read shows that
    // the 12.0 was not sent back to the file it came from.
    EXPECT_TRUE(audio->originsGiven.empty());
    clip->setOriginTime(30.5);
    EXPECT_DOUBLE_EQ(clip->getOriginTime(), 30.5);
    EXPECT_EQ(audio->originsGiven, std::vector<double>{30.5});
    auto* empty = new PAudioClip;
    // Without audio there is nothing to pass the time to, but the clip still keeps and answers it.
    empty->setOriginTime(4.0);
    EXPECT_DOUBLE_EQ(empty->getOriginTime(), 4.0);
    empty->release();
}

TEST_F(AudioClipFixture, reSettingThePathKeepsWhatTheClipHolds) {
    addOwnEvent(10.0, 0.0);
    // A copy of the clip's own path. Setting it succeeds and changes nothing, so the event
    // survives, while the different path further down succeeds too but drops the event along with
    // the old audio.
    FNPath same(*clip->getFile(0));
    EXPECT_TRUE(clip->setFilePath(same, 0));
    EXPECT_EQ(clip->getEventCount(), 1);
    FNPath other(u"/takes/Audio 02.wav", FPath::kFile);
    EXPECT_TRUE(clip->setFilePath(other, 0));
    EXPECT_EQ(clip->getEventCount(), 0);
    EXPECT_EQ(clip->getFile(0)->getName(), String(u"Audio 02.wav"));
    auto* empty = new PAudioClip;
    // A clip without audio counts one file, so index 1 lies past the last valid index of 0 and the
    // call is refused.
    EXPECT_FALSE(empty->setFilePath(other, 1));
    empty->release();
}

// A path of the same text (split otherwise into folder and name) re-reads the file only for a clip
// that no project restored and whose file is missing; a clip restored from a project keeps what
// it holds.
TEST_F(AudioClipFixture, theSameFileUnderAnotherPathReadsAgainOnlyWhenItIsMissing) {
    struct Case {
        bool inProject;
        bool missing;
        bool readsAgain;
    };
    const Case cases[] = {
        {false, false, false}, {false, true, true}, {true, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        // The fixture's clip is replaced in each round: the old one goes first, and the last one
        // made is left for TearDown to release.
        clip->release();
        clip = newClip(44100, 44100.0f, u"/takes/sub/Audio 01.wav");
        // The archived flag marks a clip as restored from a project. Setting it by hand saves a
        // full store and restore in each row.
        clip->setStateFlag(PMediaDescriptor::kArchived, c.inProject);
        static_cast<FakeClipAudio*>(clip->getAudio())->missing = c.missing;
        addOwnEvent(10.0, 0.0);
        const FNPath takes(u"/takes", FPath::kFolder);
        const FNPath sameText(u"sub\\Audio 01.wav", takes, FPath::kFile);
        // The two paths must differ as objects. If they were equal, setFilePath would find nothing
        // to change, and the rows that expect the file to be left alone would pass without testing
        // the comparison by text.
        ASSERT_FALSE(sameText.isEqual(clip->getFile(0)));
        EXPECT_TRUE(clip->setFilePath(sameText, 0));
        // The event added above serves as the probe: reading the file again empties the clip's own
        // list, so 0 events mean it was read and 1 means it was left alone. Just the row that is
        // both missing and outside a project gives 0.
        EXPECT_EQ(clip->getEventCount(), c.readsAgain ? 0 : 1) << c.inProject << c.missing;
    }
}

TEST_F(AudioClipFixture, onlyASliceListWithSlicesIsKept) {
    auto* empty = new PAudioSlices;
    // Neither list is released by this test after being handed to setSlices, including the empty
    // one that the clip does not keep.
    clip->setSlices(empty);
    EXPECT_EQ(clip->getSlices(), nullptr);
    auto* sliced = new PAudioSlices;
    sliced->slices.resize(2);
    clip->setSlices(sliced);
    EXPECT_EQ(clip->getSlices(), sliced);
    // The list reaches the file, and a clip over that file without a list of its own reads it.
    auto* audio = static_cast<FakeClipAudio*>(clip->getAudio());
    ASSERT_NE(audio->fileSlices, nullptr);
    EXPECT_EQ(audio->fileSlices->slices.size(), 2u);
    auto* fromFile = new PAudioClip(static_cast<PClipAudio*>(audio));
    ASSERT_NE(fromFile->getSlices(), nullptr);
    EXPECT_EQ(fromFile->getSlices()->slices.size(), 2u);
    // Two calls must answer the same pointer: the list read from the file is kept by the clip and
    // not built anew for every caller.
    EXPECT_EQ(fromFile->getSlices(), fromFile->getSlices());
    fromFile->release();
    auto* tree = new FAttributes;
    EXPECT_TRUE(clip->storeAttributes(*tree));
    auto* restored = new PAudioClip;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    ASSERT_NE(restored->getSlices(), nullptr);
    EXPECT_EQ(restored->getSlices()->slices.size(), 2u);
    EXPECT_EQ(restored->getSlices(), restored->getSlices());
    restored->release();
    tree->release();
    clip->setSlices(nullptr);
    // The audio was given a list above, and a clip without its own list reads the one in the file.
    // After setting null the getter must still answer null, so clearing may not fall back on the
    // list stored earlier.
    EXPECT_EQ(clip->getSlices(), nullptr);
}

TEST_F(AudioClipFixture, theDirtyRangeOnlyWidens) {
    // The range grows to enclose what is added: 150 to 180 lies inside 100 to 200 and changes
    // nothing, then 50 to 300 moves both ends outwards. Nothing but clearDirty takes the range
    // away in this test.
    clip->addDirtyRange(100, 200);
    clip->addDirtyRange(150, 180);
    clip->addDirtyRange(50, 300);
    int64 left = 0, right = 0;
    ASSERT_TRUE(clip->getDirtyRange(left, right));
    EXPECT_EQ(left, 50);
    EXPECT_EQ(right, 300);
    clip->clearDirty();
    EXPECT_FALSE(clip->getDirtyRange(left, right));
}

TEST_F(AudioClipFixture, theDirtyEventIsTheOnlyEventThatChangedTheClip) {
    auto* first = new MAudioEvent(clip);
    auto* second = new MAudioEvent(clip);
    clip->eventChanged(first, false);
    clip->eventChanged(first, false);
    EXPECT_EQ(clip->getDirtyEvent(), first);
    clip->eventChanged(second, false);
    EXPECT_EQ(clip->getDirtyEvent(), nullptr);
    // Once two different events have changed the clip, the answer stays null until clearDirty. Had
    // the second event simply reset the pointer, this third change would make the first event the
    // dirty one again, hiding that another event was involved.
    clip->eventChanged(first, false);
    EXPECT_EQ(clip->getDirtyEvent(), nullptr);
    clip->clearDirty();
    clip->eventChanged(second, false);
    // An event that leaves the clip is forgotten, never left behind as a stale pointer.
    second->release();
    EXPECT_EQ(clip->getDirtyEvent(), nullptr);
    first->release();

    // So is an event of the clip's own list once the list lets it go (the node reports the
    // removal as a change of that event).
    clip->clearDirty();
    addOwnEvent(100.0, 10.0);
    MEvent* own = clip->getEventAt(0);
    clip->eventChanged(own, false);
    EXPECT_EQ(clip->getDirtyEvent(), own);
    auto* other = new FakeClipAudio(10, 44100.0f, u"/takes/other.wav");
    // Audio set without keeping the times empties the clip's list, which lets the own event go.
    // From here on the local pointer to it may be stale, so the checks below ask the clip and do
    // not touch it.
    EXPECT_TRUE(clip->setCluster(other, false));
    other->release();
    EXPECT_EQ(clip->getEventCount(), 0);
    EXPECT_EQ(clip->getDirtyEvent(), nullptr);
}

TEST_F(AudioClipFixture, keepingTimesAcrossARateChangeScalesTheClipsEvents) {
    addOwnEvent(44100.0, 441.0);
    auto* event = new MAudioEvent(clip);
    event->setLength(4410.0);
    auto* faster = new FakeClipAudio(48000, 48000.0f, u"/takes/Audio 01 48k.wav");
    // With kept times all positions are scaled by 48000 / 44100, so they mean the same moment at
    // the new rate: start 44100 becomes 48000, length 441 becomes 480, and the length 4410 of the
    // audio event that plays the clip becomes 4800.
    EXPECT_TRUE(clip->setCluster(faster, true));
    faster->release();
    ASSERT_EQ(clip->getEventCount(), 1);
    EXPECT_DOUBLE_EQ(clip->getEventAt(0)->getStart(), 48000.0);
    EXPECT_DOUBLE_EQ(clip->getEventAt(0)->getLength(), 480.0);
    EXPECT_NEAR(event->getLength(), 4800.0, 1e-9);
    EXPECT_EQ(clip->getFile(0)->getName(), String(u"Audio 01 48k.wav"));

    auto* other = new FakeClipAudio(10, 48000.0f, u"/takes/other.wav");
    EXPECT_TRUE(clip->setCluster(other, false));
    // The audio the clip already holds is no change, so the second call with the same object
    // answers false.
    EXPECT_FALSE(clip->setCluster(other, false));
    other->release();
    EXPECT_EQ(clip->getEventCount(), 0);
    event->release();
}

// Audio of another rate under kept times: the project hears the factor once; new audio of the
// same rate, or audio that drops the times, tells it nothing.
TEST_F(AudioClipFixture, theProjectIsToldTheFactorOfAClipRateChange) {
    ClipRateListeningProvider provider(44100.0);
    auto* root = new MRoot;
    root->setSampleRateProvider(&provider);
    clip->setRoot(root);
    struct Case {
        float rate;
        bool keepTimes;
        std::vector<double> heard;
    };
    // The rows build on each other, since each factor is the new rate over the rate the row before
    // left behind: 88200 / 44100 is 2.0, then the same rate is silent, then the drop to 44100
    // without kept times is silent too, and 22050 / 44100 is 0.5. Reordering rows changes the
    // expected factors.
    const Case cases[] = {
        {88200.0f, true, {2.0}}, {88200.0f, true, {}}, {44100.0f, false, {}}, {22050.0f, true, {0.5}}};
    int32 step = 0;
    for (const Case& c : cases) {
        provider.factors.clear();
        auto* audio = new FakeClipAudio(44100, c.rate, step % 2 ? u"/takes/b.wav" : u"/takes/a.wav");
        EXPECT_TRUE(clip->setCluster(audio, c.keepTimes));
        audio->release();
        EXPECT_EQ(provider.factors, c.heard) << step++;
    }
    // The provider is a local object that the root was pointed at, so the clip leaves the project
    // and the root is released while the provider still exists.
    clip->setRoot(nullptr);
    root->release();
}

// A finished take in a project of another rate (a film pull-down) keeps the rate its file was
// recorded at; the online state is checked again.
TEST_F(AudioClipFixture, aFinishedTakeKeepsTheRateItWasRecordedAt) {
    clip->release();
    clip = newClip(48000, 48000.0f);
    IMediaAttributes* file = clip->getFileAttributes();
    ASSERT_NE(file, nullptr);
    // The stored key of a file's sample rate.
    file->setAttribute("AudioSampleRate", FTaggedValue(48000.0), 0);
    const int32 keys = file->countAttributes();
    // About 47952.05 Hz, close to but not equal to the file's 48000, so a take that was given the
    // project's rate would fail the exact comparison below.
    ClipRateListeningProvider provider(48000.0 * 1000.0 / 1001.0);
    auto* root = new MRoot;
    root->setSampleRateProvider(&provider);
    clip->setRoot(root);
    // Set beforehand so that there is something to clear: the message has to remove this flag for
    // the online state to be checked again.
    clip->setStateFlag(PMediaDescriptor::kOnlineChecked, true);

    FMessage finished("PostRecord");
    EXPECT_EQ(clip->handleMessage(&finished), 1);
    EXPECT_FALSE(clip->getStateFlags() & PMediaDescriptor::kOnlineChecked);
    FTaggedValue rate;
    ASSERT_EQ(file->getAttribute("AudioSampleRate", rate), 0);
    EXPECT_EQ(rate.getKind(), FTaggedValue::kFloat);
    EXPECT_DOUBLE_EQ(rate.value.floatValue, 48000.0);
    // An unchanged count shows that handling the message neither added a key nor removed one; the
    // rate is still held under the same key as a float.
    EXPECT_EQ(file->countAttributes(), keys);
    EXPECT_EQ(clip->getSampleRate(), 48000.0f);
    clip->setRoot(nullptr);
    root->release();
}

TEST_F(AudioClipFixture, aWholeCopyIsAnEqualClipAndAPartialCopyHoldsTheRange) {
    // Both copies join the clip's project (and so count samples at its rate).
    auto* root = new MRoot;
    clip->setRoot(root);
    clip->setQuantization(9, 0.5);
    // A length of -1 stands for everything up to the end. The copy equals the clip but has its own
    // audio object, so replacing frames in one does not go through the audio of the other.
    PAudioClip* whole = clip->copyRange(0, -1, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->isEqual(clip));
    EXPECT_NE(whole->getAudio(), clip->getAudio());
    EXPECT_EQ(whole->getRoot(), root);
    // The copy was added to the clip's project, so it is taken out before its release while the
    // root is still alive. The partial copy and the clip itself are treated the same way.
    whole->setRoot(nullptr);
    whole->release();

    PAudioClip* part = clip->copyRange(100, 1000, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getFrameCount(), 1000);
    // The clip was given grid 9, yet the part answers 7. The number is not a plain copy of what
    // was set, so a change to how grids are stored or answered shows up here.
    EXPECT_EQ(part->getQuantizationGrid(), 7);
    EXPECT_FALSE(part->getStateFlags() & PMediaDescriptor::kNewFile);
    EXPECT_EQ(part->getRoot(), root);
    part->setRoot(nullptr);
    part->release();
    clip->setRoot(nullptr);
    root->release();

    auto* source = new FakeClipAudio(5, 44100.0f, u"/takes/given.wav");
    PAudioClip* given = clip->copyRange(0, 5, source);
    source->release();
    ASSERT_NE(given, nullptr);
    // Audio passed in by the caller marks the copy as a new file, unlike the part above, which was
    // made without any and does not carry the flag.
    EXPECT_TRUE(given->getStateFlags() & PMediaDescriptor::kNewFile);
    given->release();
}

// A copy over the whole audio, also onto new audio, holds copies of the clip's own events (and
// its origin); a copy of a part holds none of them.
TEST_F(AudioClipFixture, aWholeCopyHoldsCopiesOfTheClipsOwnEvents) {
    addOwnEvent(441.0, 10.0);
    clip->setOriginTime(3.5);
    struct Case {
        int64 start;
        int64 length;
        bool newAudio;
        int32 events;
    };
    // The third row names the full length, 44100, instead of -1 and still counts as a whole copy.
    // The last one covers frames 100 to 1100 and therefore gets no events.
    const Case cases[] = {{0, -1, false, 1}, {0, -1, true, 1}, {0, 44100, true, 1}, {100, 1000, false, 0}};
    for (const Case& c : cases) {
        auto* source = c.newAudio ? new FakeClipAudio(44100, 44100.0f, u"/takes/given.wav") : nullptr;
        PAudioClip* copy = clip->copyRange(c.start, c.length, source);
        if (source) source->release();
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->getEventCount(), c.events) << c.start << " " << c.newAudio;
        if (c.events == 1) {
            MEvent* event = copy->getEventAt(0);
            // The copy must hold another object whose parent is the copy itself. Together with the
            // count of the clip's own events at the end, this shows that events are cloned and not
            // moved.
            EXPECT_NE(event, clip->getEventAt(0));
            EXPECT_EQ(event->getParentNode(), copy);
            EXPECT_DOUBLE_EQ(event->getStart(), 441.0);
            EXPECT_DOUBLE_EQ(event->getLength(), 10.0);
            EXPECT_DOUBLE_EQ(copy->getOriginTime(), 3.5);
        }
        copy->release();
    }
    EXPECT_EQ(clip->getEventCount(), 1);
}

TEST_F(AudioClipFixture, replaceNoticesWithoutFramesChangeNothing) {
    // Nodes without a project deliver their notices with the next deferred delivery.
    UpdateHandler* handler = UpdateHandler::instance(true);
    // Sends out what the setup left waiting before the counter is attached, so the counts below
    // come from this test's calls alone.
    handler->deliverDeferedChanges(nullptr);
    ClipChangeCounter counter;
    clip->addDependent(&counter);
    EXPECT_FALSE(clip->framesShifted(10, 0));
    EXPECT_FALSE(clip->framesReplaced(10, 0));
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(counter.changes, 0);
    // Zero is the case without effect; a negative count is a real shift backwards. It answers true
    // and leads to one notice, delivered before the next call so that the two changes cannot
    // merge.
    EXPECT_TRUE(clip->framesShifted(10, -5));
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(clip->framesReplaced(10, 5));
    handler->deliverDeferedChanges(nullptr);
    EXPECT_EQ(counter.changes, 2);
    // The counter lives on the stack while the clip lives until TearDown, so it must be detached
    // before the test returns, or a later notice would reach a destroyed object.
    clip->removeDependent(&counter);
}

TEST_F(AudioClipFixture, bothStoredFormsKeepTheAudioAndTheKeys) {
    clip->setSyncPoint(77);
    clip->setQuantization(4, 0.25);
    static_cast<FakeClipAudio*>(clip->getAudio())->uid = String(u"UID-1");

    CmObject* read = readArchiveBytes(archiveBytes(clip), "PAudioClip");
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<PAudioClip*>(read);
    EXPECT_EQ(back->getFrameCount(), 44100);
    EXPECT_EQ(back->getSyncPoint(), 77);
    EXPECT_EQ(back->getQuantizationGrid(), 4);
    EXPECT_EQ(String(back->getAudio()->getFileUID(0)), String(u"UID-1"));
    // The UID came back through the audio, so the key must not linger among the additional
    // attributes, neither in the clip that was read nor in the one that was stored.
    EXPECT_FALSE(back->getAdditional().contains(PAudioClip::kUniqueIdsKey));
    EXPECT_FALSE(clip->getAdditional().contains(PAudioClip::kUniqueIdsKey));
    EXPECT_TRUE(back->getStateFlags() & PMediaDescriptor::kArchived);
    back->release();

    auto* tree = new FAttributes;
    EXPECT_TRUE(clip->storeAttributes(*tree));
    auto* restored = new PAudioClip;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_EQ(restored->getFrameCount(), 44100);
    EXPECT_EQ(restored->getSyncPoint(), 77);
    EXPECT_EQ(String(restored->getAudio()->getFileUID(0)), String(u"UID-1"));
    restored->release();
    // The audio's entry is the one a clip cannot be restored without: with the rest of the tree
    // intact, the restore still has to answer false.
    tree->remove(PAudioClip::kClusterKey);
    auto* withoutAudio = new PAudioClip;
    EXPECT_FALSE(withoutAudio->restoreAttributes(*tree));
    withoutAudio->release();
    tree->release();
}

namespace {

// The bytes with the data length of className's first record changed by delta (its class record:
// the name with its terminator, the int16 version, then the int32 length).
std::string fixRecordLength(std::string bytes, const char8* className, int32 delta) {
    const std::string name = std::string(className) + '\0';
    const size_t at = bytes.find(name);
    if (at == std::string::npos) return bytes;
    const size_t field = at + name.size() + 2;
    uint32 length = 0;
    // The length is stored with its low byte first, so it is read from the last byte down and
    // written back from the first up. A length of 300 is 2C 01 00 00; with a delta of -2 it
    // becomes 298, or 2A 01 00 00. The cast to uint8 keeps bytes from 80 upwards from being
    // sign-extended into the higher bits.
    for (int i = 3; i >= 0; --i) length = (length << 8) | uint8(bytes[field + i]);
    length = uint32(int32(length) + delta);
    for (int i = 0; i < 4; ++i) bytes[field + i] = char((length >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(AudioClipFixture, anEarlierRecordsHistoryCountMustBeZero) {
    // Version 5 kept only the history's count where the history's own form (int16 ownership,
    // int32 count) now follows the audio object, before the null overview path.
    std::string current = archiveBytes(clip);
    FMemoryStream own;
    own.writeInt16(1);
    own.writeInt32(0);
    own.writeInt32(0);
    const std::string tail = streamBytes(own);
    // The record must really end in these ten bytes, or the replacement below would overwrite
    // something else. If the clip's form ever gains a field at the end, the test stops here and
    // not with a puzzling read failure.
    ASSERT_EQ(current.substr(current.size() - tail.size()), tail);
    for (int32 count : {0, 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        FMemoryStream counted;
        counted.writeInt32(count);
        counted.writeInt32(0);
        std::string bytes = current;
        bytes.replace(bytes.size() - tail.size(), tail.size(), streamBytes(counted));
        // The version makes the reader expect a bare count. Ten bytes of tail have become eight,
        // so the record's length has to shrink by two as well. Count 0 is then read, while 1 and
        // the largest int32 are refused.
        bytes = withClassVersion(bytes, "PAudioClip", PAudioClip::kLastCountedHistoryVersion);
        // The record's data shrink by the two bytes of the ownership.
        CmObject* read = readArchiveBytes(fixRecordLength(bytes, "PAudioClip", -2), "PAudioClip");
        EXPECT_EQ(read != nullptr, count == 0);
        if (read) read->release();
    }
}

namespace {

// The values every stored layout keeps, and a sync point, which lives among the additional
// attributes.
void giveClipStoredValues(PAudioClip& clip) {
    clip.setHistoryNumber(2);
    clip.setOriginTime(1.5);
    clip.setAssetOID(u"asset-9");
    clip.setSyncPoint(77);
    clip.markRecorded();
}

std::string earlierClipBytes(EarlierClipLayout layout) {
    auto* audio = new FakeClipAudio(44100, 44100.0f, u"/takes/Audio 01.wav");
    auto* clip = new EarlierLayoutClip(static_cast<PClipAudio*>(audio), layout);
    audio->release();
    giveClipStoredValues(*clip);
    const std::string bytes = earlierClipRecord(*clip);
    clip->release();
    return bytes;
}

// The clip read from bytes with restoreBits in the restore-mode word; null when the read failed.
PAudioClip* readEarlierClipRecord(const std::string& bytes, int32 restoreBits) {
    // The bits have to be in force before the archive starts reading, since they choose the
    // layout, and they end with this scope so that the next case starts without them.
    CopyModeScope scope(CopyModeFlags::restoreMode, restoreBits);
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("PAudioClip");
    // The reader can hand back an object even though its status reports an error, and the object
    // may be of another class. Either counts as a failure: it is released here, and the cast below
    // sees just a clip or null.
    if (object && (reader.getStatus() != 0 || !object->isTypeOf("PAudioClip"))) {
        object->release();
        object = nullptr;
    }
    return static_cast<PAudioClip*>(object);
}

} // namespace

TEST_F(AudioClipFixture, eachStoredLayoutOfAClipRecordIsReadByTheFileItComesFrom) {
    giveClipStoredValues(*clip);
    const std::string current = archiveBytes(clip);
    const int32 ownPlatform = CopyModeFlags::kEarlierLinuxLayout;
    const struct {
        const char* what;
        std::string bytes;
        int32 restoreBits;
        bool entries;  // the additional attributes were stored and read
        bool recorded; // the layout keeps the state flags
    } cases[] = {
        {"this program's earlier clip, attributes as one tree", earlierClipBytes(EarlierClipLayout::kOwnTree),
         ownPlatform, true, true},
        {"this program's earlier clip, counted entries", earlierClipBytes(EarlierClipLayout::kOwnCounted),
         ownPlatform, true, true},
        {"a later clip with the descriptor's earliest version in a file of this platform",
         withRecordedClassVersion(earlierClipBytes(EarlierClipLayout::kOwnTree), "PAudioClip",
                                  PAudioClip::kClassVersion),
         ownPlatform, true, true},
        {"the current form", current, 0, true, false},
        {"the current form in a file of this platform", current, ownPlatform, true, false},
        {"a clip of another platform in the older layout",
         earlierClipBytes(EarlierClipLayout::kOlderWithoutEntries), 0, false, false},
    };
    // Every layout must give the same path, name, length, history number, origin and asset. The
    // sync point, an additional attribute, and the recorded flag depend on the layout, so they
    // follow the table's two columns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PAudioClip* read = readEarlierClipRecord(c.bytes, c.restoreBits);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->getPath(), nullptr);
        EXPECT_EQ(read->getPath()->getName(), String(u"Audio 01.wav"));
        // The name shows the history number plus one: 2 becomes "(3)".
        EXPECT_EQ(read->getName(), String(u"Audio 01 (3)"));
        EXPECT_EQ(read->getFrameCount(), 44100);
        EXPECT_EQ(read->getHistoryNumber(), 2);
        EXPECT_EQ(read->getOriginTime(), 1.5);
        EXPECT_EQ(read->getAssetOID(), String(u"asset-9"));
        EXPECT_EQ(read->getSyncPoint(), c.entries ? 77 : 0);
        EXPECT_EQ(read->hasStateFlag(PMediaDescriptor::kRecorded), c.recorded);
        EXPECT_TRUE(read->hasStateFlag(PMediaDescriptor::kArchived));
        read->release();
    }
}

TEST_F(AudioClipFixture, aCutClipRecordOfAnyLayoutFailsCleanly) {
    const struct {
        const char* what;
        std::string bytes;
        int32 restoreBits;
    } cases[] = {
        {"earlier tree", earlierClipBytes(EarlierClipLayout::kOwnTree), CopyModeFlags::kEarlierLinuxLayout},
        {"earlier counted", earlierClipBytes(EarlierClipLayout::kOwnCounted),
         CopyModeFlags::kEarlierLinuxLayout},
        {"older layout", earlierClipBytes(EarlierClipLayout::kOlderWithoutEntries), 0},
        {"current form", archiveBytes(clip), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The uncut record is read first. Only if that works does a null for the shorter ones mean
        // that the cut was noticed, and not that the bytes or the restore bits were wrong from the
        // start.
        PAudioClip* whole = readEarlierClipRecord(c.bytes, c.restoreBits);
        EXPECT_NE(whole, nullptr);
        if (whole) whole->release();
        // Tries each prefix, from no bytes at all to one byte short of the full record. Even a
        // missing last byte must give null, not a partly filled clip.
        for (size_t length = 0; length < c.bytes.size(); ++length) {
            PAudioClip* read = readEarlierClipRecord(c.bytes.substr(0, length), c.restoreBits);
            EXPECT_EQ(read, nullptr) << "cut at " << length;
            if (read) read->release();
        }
    }
}

TEST_F(AudioClipFixture, aLegacyClipWithOneMarkerTakesItsStartAsSyncPoint) {
    // Only "MMarkerEvent" counts; the stand-in here has another class.
    addOwnEvent(300.0, 0.0);
    auto* tree = new FAttributes;
    clip->setSyncPoint(5);
    EXPECT_TRUE(clip->storeAttributes(*tree));
    auto* restored = new PAudioClip;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    // The stored 5 has to come back and not 300, the start of the one event in the clip's list,
    // because that event is of another class than the marker's.
    EXPECT_EQ(restored->getSyncPoint(), 5);
    restored->release();
    tree->release();
}

TEST_F(AudioClipFixture, theClipIdAnswersTheClip) {
    void* answered = nullptr;
    ASSERT_EQ(clip->queryInterface(PAudioClip::clipIid, &answered), kResultOk);
    EXPECT_EQ(castToAudioClip(static_cast<FObject*>(answered)), clip);
    // Balances the reference that queryInterface added for the answered pointer; the fixture's own
    // reference is released in TearDown.
    clip->release();
}

} // namespace
