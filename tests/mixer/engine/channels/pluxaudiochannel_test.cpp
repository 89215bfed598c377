/*
 * Checks an audio channel's record name and folder, its input bus, monitoring, copying, muting and
 * freezing, and the service that picks the paths of take files. The channel tests get a fresh
 * channel from one fixture and connect scripted recorder buses to it as the input. The connected
 * bus decides the channel count that the track operator and panner take on, and a file already
 * prepared is renewed to match it. Buses and paths are reference counted, and each test
 * disconnects its bus from the channel before dropping its own reference. The path service tests
 * need no channel and work in temporary folders.
 */
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/mixerdevice/irecordfilepathservice.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds one channel per test, built with the index 3 that the record name cases expect to see as
// "03". The channel lives strictly inside the root's lifetime: it is made after the base set-up
// has the root running and released before the base tear-down may shut it down.
class AudioChannelTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        channel = new PLUXAudioChannel("Audio 1", u"Audio 1", nullptr, 3, true);
    }
    void TearDown() override {
        channel->release();
        ChannelRootTest::TearDown();
    }
    PLUXAudioChannel* channel = nullptr;
};

struct RecordNameCase {
    const char16* name;
    bool indexShown;
    const char* expected;
};

// Illegal characters are replaced one for one, not dropped or merged: the six characters of
// "../../" become six underscores. Dots count as illegal too, so a name can neither climb folders
// nor carry an extension of its own. The name of numbers is cut right after "six", which is its
// 32nd character.
TEST_F(AudioChannelTest, RecordNameIsOneLegalFileNameOfAtMost32Characters) {
    const RecordNameCase cases[] = {
        {u"Vocals", false, "Vocals"},
        {u"a/b\\c:d*e?f\"g<h>i|j", false, "a_b_c_d_e_f_g_h_i_j"},
        // A line break or tab would reach the file system inside the name.
        {u"Line\nBreak\tTab\x7f", false, "Line_Break_Tab_"},
        {u"Next\u0085Line\u009f", false, "Next_Line_"},
        {u"../../etc/passwd", false, "______etc_passwd"},
        {u"take.one.two.three.four.five.six.seven", false, "take_one_two_three_four_five_six"},
        {u"Gtr", true, "03 - Gtr"},
        // The cut never splits a character written as two units.
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\U0001F3B8", false, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const RecordNameCase& c : cases) {
        SCOPED_TRACE(c.expected);
        // One channel serves all the cases, so the flag is set anew each time; left on after the
        // "Gtr" case, it would put the index before the next name.
        channel->getMixerIndexValue()->plugSetEnabled(c.indexShown);
        channel->setRecordName(String(c.name));
        EXPECT_EQ(text8(channel->getRecordName()), c.expected);
    }
}

// A refused path leaves the record folder unset. Null is accepted and clears the folder, which the
// message shows by answering 0 where it answered 1 before.
TEST_F(AudioChannelTest, RecordFolderMustBeAFolder) {
    TempFolder folder("audiochannel");
    ASSERT_TRUE(folder.ok());
    FNPath file = folder.path("take.wav");
    EXPECT_FALSE(channel->setExternalRecordFolder(&file));
    EXPECT_EQ(channel->getExternalRecordFolder(), nullptr);
    FNPath place = folder.folder();
    EXPECT_TRUE(channel->setExternalRecordFolder(&place));
    FMessage has("Has Extern Record Folder");
    EXPECT_EQ(channel->handleMessage(&has), 1);
    EXPECT_TRUE(channel->setExternalRecordFolder(nullptr));
    EXPECT_EQ(channel->handleMessage(&has), 0);
}

TEST_F(AudioChannelTest, TrackReachesTheChannelThroughItsLink) {
    ITrackChannelLink* link = nullptr;
    ASSERT_EQ(channel->queryInterface(ITrackChannelLink::iid, reinterpret_cast<void**>(&link)), kResultOk);
    ASSERT_NE(link, nullptr);
    RecordingCollector collector;
    link->setTakeCollector(&collector);
    EXPECT_EQ(channel->getTakeCollector(), &collector);
    // The collector starts at one reference, its own, so 2 means the channel holds exactly one
    // more. It lives on the stack, so the channel has to give that reference back before the test
    // ends.
    EXPECT_EQ(collector.references, 2u);
    EXPECT_FALSE(link->isStopPending());
    link->setTakeCollector(nullptr);
    EXPECT_EQ(collector.references, 1u);
    link->release();
}

TEST_F(AudioChannelTest, WithoutRecorderBusTheChannelCannotRecordOrMonitor) {
    EXPECT_FALSE(channel->prepareRecordFile());
    EXPECT_FALSE(channel->startRecording(0.0, nullptr));
    // The request succeeds without a bus because this channel has a track operator. It is made
    // here so that the checks after the disconnection can see monitoring fall back to off.
    EXPECT_TRUE(channel->setMonitoring(true));
    auto* ring = new ScriptedRing(1);
    channel->setInputBusOperator(ring);
    EXPECT_EQ(channel->getRecorderBus(), ring);
    channel->setInputBusOperator(nullptr);
    EXPECT_EQ(channel->getRecorderBus(), nullptr);
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kInputMonitoring, 0u);
    EXPECT_EQ(channel->getMonitorMode(), 0);
    ring->release();
}

// The file is prepared for a mono bus and then the bus is swapped for a stereo one. No second
// prepareRecordFile() is called: the channel must still have a file afterwards, and a take must
// start on it.
TEST_F(AudioChannelTest, ReconnectingTheInputRenewsAPreparedFile) {
    TempFolder folder("audiochannel");
    ASSERT_TRUE(folder.ok());
    WaveFileHandler::registerWaveFiles();
    FNPath place = folder.folder();
    channel->setExternalRecordFolder(&place);
    auto* mono = new ScriptedRing(1);
    auto* stereo = new ScriptedRing(2);
    channel->setInputBusOperator(mono);
    ASSERT_TRUE(channel->prepareRecordFile());
    channel->setInputBusOperator(stereo);
    ASSERT_TRUE(channel->hasRecordFile());
    // The new file follows the bus: a stereo take starts.
    stereo->count = 10;
    EXPECT_TRUE(channel->startRecording(0.0, nullptr));
    channel->stopRecording(0.0);
    channel->setInputBusOperator(nullptr);
    mono->release();
    stereo->release();
}

//------------------------------------------------------------------------------------------------
// The least record-file path service

TEST(RecordFilePathService, NeverReturnsThePathOfAnExistingFile) {
    // The wanted name is already taken on disk, so the service has to choose another one in the
    // same folder. Reading the old file back at the end shows that it was not overwritten or
    // emptied either.
    TempFolder folder("recordpath");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("Take.wav", "keep me");
    FNPath place = folder.folder();
    FNPath* first = recordFilePathService()->makeRecordFilePath(String(u"Take"), &place);
    ASSERT_NE(first, nullptr);
    std::string native;
    ASSERT_TRUE(FNFileSystem::toNativePath(first, native));
    EXPECT_NE(native, folder.nativeOf("Take.wav"));
    // rfind() from position 0 can only match at the very start, so this asks whether the path
    // begins with the folder.
    EXPECT_EQ(native.rfind(folder.native + "/", 0), 0u) << native;
    EXPECT_EQ(native.substr(native.size() - 4), ".wav");
    EXPECT_EQ(folder.readFile("Take.wav"), "keep me");
    first->release();
}

TEST(RecordFilePathService, NameStaysInsideTheFolder) {
    TempFolder folder("recordpath");
    ASSERT_TRUE(folder.ok());
    FNPath place = folder.folder();
    // The names try to climb out of the folder, to reach a subfolder with either kind of
    // separator, and to be empty. Each must still give a path, the empty one included.
    for (const char16* name : {u"../escape", u"..", u"sub/dir\\name", u""}) {
        FNPath* path = recordFilePathService()->makeRecordFilePath(String(name), &place);
        ASSERT_NE(path, nullptr);
        std::string native;
        ASSERT_TRUE(FNFileSystem::toNativePath(path, native));
        // What follows the folder and its slash; a slash left in it would mean a subfolder.
        const std::string leaf = native.substr(folder.native.size() + 1);
        EXPECT_EQ(native.rfind(folder.native + "/", 0), 0u) << native;
        EXPECT_EQ(leaf.find('/'), std::string::npos) << native;
        EXPECT_NE(leaf, "..wav");
        path->release();
    }
}

TEST(RecordFilePathService, MissingFolderIsMadeAndNoFolderGivesNoPath) {
    TempFolder folder("recordpath");
    ASSERT_TRUE(folder.ok());
    FNPath place = folder.path("Audio", FPath::kFolder);
    FNPath* path = recordFilePathService()->makeRecordFilePath(String(u"Take"), &place);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(folder.exists("Audio"));
    path->release();
    // Without a channel folder and without an audio device there is nowhere to record to.
    if (!PluxDeck::instance()) {
        EXPECT_EQ(recordFilePathService()->makeRecordFilePath(String(u"Take"), nullptr), nullptr);
    }
}

// A copy takes the settings, never the live record file: the copy going must leave the
// original's file and take alone.
TEST_F(AudioChannelTest, CopyCarriesSettingsButNoRecordFile) {
    TempFolder folder("audiochannel");
    ASSERT_TRUE(folder.ok());
    WaveFileHandler::registerWaveFiles();
    FNPath place = folder.folder();
    channel->setExternalRecordFolder(&place);
    channel->setRecordName(String(u"Bass"));
    auto* ring = new ScriptedRing(1);
    channel->setInputBusOperator(ring);
    ASSERT_TRUE(channel->prepareRecordFile());
    String path;
    ASSERT_TRUE(channel->getRecordFilePath(path));

    auto* copy = static_cast<PLUXAudioChannel*>(channel->clone());
    EXPECT_FALSE(copy->hasRecordFile());
    EXPECT_EQ(text8(copy->getRecordName()), text8(channel->getRecordName()));
    ASSERT_NE(copy->getExternalRecordFolder(), nullptr);
    // The two pointers must differ: the copy has a path object of its own, so changing or
    // releasing one channel's folder cannot touch the other's.
    EXPECT_NE(copy->getExternalRecordFolder(), channel->getExternalRecordFolder());
    // The copy goes first, so that the checks below see what its destruction left of the
    // original's file.
    copy->release();

    EXPECT_TRUE(channel->hasRecordFile());
    const std::string native = text8(path);
    EXPECT_TRUE(folder.exists(native.substr(folder.native.size() + 1)));
    EXPECT_TRUE(channel->discardRecordFile(false));
    channel->setInputBusOperator(nullptr);
    ring->release();
}

// In track mode 2 a channel the engine mutes cannot record, whatever made the engine mute it;
// in the other modes muting does not matter.
TEST_F(AudioChannelTest, MutedChannelCannotRecordOnlyInTrackMode2) {
    PluxProcessChannel* unit = channel->getProcessChannel();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->isActive());
    const struct {
        int32 trackMode;
        bool engineMuted;
        bool canRecord;
    } cases[] = {{0, false, true}, {0, true, true}, {2, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        // Packs both inputs into one number for the failure message: mode 2 with the engine muting
        // reads 21.
        SCOPED_TRACE(c.trackMode * 10 + c.engineMuted);
        channel->setTrackMode(c.trackMode);
        unit->setMuted(c.engineMuted);
        EXPECT_EQ(channel->canRecord(), c.canRecord);
    }
    unit->setMuted(false);
    channel->setTrackMode(0);
}

// A frozen channel (it holds a freeze player) cannot record; thawed it can again.
TEST_F(AudioChannelTest, FrozenChannelCannotRecord) {
    ASSERT_TRUE(channel->canRecord());
    auto* player = new PluxOpFreezePlayer(String(u"Freeze"));
    FAttributes frozen;
    // The player reaches the channel the way a stored one does, as an object among the settings
    // under this key.
    frozen.setObject("ChannelFreezePlayer", player, true);
    channel->restoreSettings(frozen, PLUXChannel::kRestoreExisting, 0);
    ASSERT_EQ(channel->getFreezePlayer(), static_cast<PluxOperator*>(player));
    EXPECT_FALSE(channel->canRecord());
    FAttributes thawed;
    // These settings hold no player at all; restoring them with kRestoreProject must take away the
    // one the channel has, not keep it.
    channel->restoreSettings(thawed, PLUXChannel::kRestoreProject, 0);
    ASSERT_EQ(channel->getFreezePlayer(), nullptr);
    EXPECT_TRUE(channel->canRecord());
}

// The panner pans what the track plays: it takes the track operator's arrangement whenever the
// input changes it.
TEST_F(AudioChannelTest, PannerTakesTheTracksArrangement) {
    ASSERT_NE(channel->getPanner(), nullptr);
    ASSERT_NE(channel->getTrackOperator(), nullptr);
    // Each count differs from the one before, going down as well as up, so an arrangement kept
    // from the previous bus would show.
    for (const int32 channels : {2, 1, 6}) {
        SCOPED_TRACE(channels);
        auto* ring = new ScriptedRing(channels);
        channel->setInputBusOperator(ring);
        EXPECT_EQ(channel->getTrackOperator()->getOutputArrangement(0)->getSpeakerCount(), channels);
        EXPECT_EQ(channel->getPanner()->getSpeakerCount(), channels);
        channel->setInputBusOperator(nullptr);
        ring->release();
    }
}

// An engine rebuild gives the track operator back the monitoring the monitor mode asks for.
TEST_F(AudioChannelTest, EngineRebuildRestoresInputMonitoring) {
    auto* ring = new ScriptedRing(1);
    channel->setInputBusOperator(ring);
    PluxOpTrack* track = channel->getTrackOperator();
    ASSERT_NE(track, nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(channel->setMonitoring(on));
        // The rebuilt engine lost the operator's state.
        track->setMonitoring(!on);
        // The operator now says the opposite of what the channel was asked for. With on true, the
        // monitor mode is 1 and the operator is off; reapplying must follow the mode and turn the
        // operator on again, leaving the mode at 1.
        channel->reapplyEngineState();
        EXPECT_EQ(track->isMonitoringWanted(), on);
        EXPECT_EQ(channel->getMonitorMode(), on ? 1 : 0);
    }
    channel->setInputBusOperator(nullptr);
    ring->release();
}

} // namespace
