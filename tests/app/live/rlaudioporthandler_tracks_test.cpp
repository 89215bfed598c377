// The default track set-up: a new project gets one mono audio track per mono input bus, and
// "adjustTrackCount" brings a project back to it in one undo step, asking before any track that
// holds events goes (mono or not), and saying so when nothing needs to change.
#include "tests/app/live/rlaudioporthandlertesting.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/support/timedtestevent.h"

using namespace porthandlertest;

namespace {

// An event a track holds: what makes its removal a loss of data.
class TakeEvent : public TimedTestEvent<> {
public:
    TakeEvent() : TimedTestEvent<>(1.0, 2.0) {}
    CmObject* clone() const override { return new TakeEvent(*this); }
};

class DefaultTracks : public PortHandlerTest {
protected:
    void SetUp() override {
        PortHandlerTest::SetUp();
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDevices(2, 2);
    }
    void TearDown() override {
        closeProject();
        UAlertController::setAnswer(0);
        PortHandlerTest::TearDown();
    }

    void openProject() {
        closeProject();
        project = new MRoot(nullptr);
        list = new MTrackList(u"Tracks");
        project->setDataNode(list);
        list->release();
    }
    void closeProject() {
        if (project) project->release();
        project = nullptr;
        list = nullptr;
    }
    // A track of `channels` channels on the multitrack device, holding one event when asked.
    MAudioTrackEvent* addTrack(int32 channels, bool withEvent) {
        auto* setup = new FAttributes;
        setup->setObject("speakerArr",
                         new ASpeakerArrangement(channels == 1 ? ASpeakerArrangement::kMono
                                                               : ASpeakerArrangement::kStereo),
                         true);
        PDeviceConnection connection(PluxDeck::kDeviceName, PluxDeck::kAudioChannel);
        connection.setObject(setup);
        setup->release();
        MAudioTrackEvent* track = MAudioTrackEvent::create(project, connection, u"Audio");
        EXPECT_NE(track, nullptr);
        if (!track) return nullptr;
        EXPECT_TRUE(list->addEvent(track));
        if (withEvent) {
            EXPECT_TRUE(track->getDataNode()->addEvent(new TakeEvent));
        }
        return track;
    }
    std::vector<std::string> trackNames() const {
        std::vector<std::string> names;
        for (MAudioTrackEvent* track : RLAudioPortHandler::collectAudioTracks(project))
            names.emplace_back(String(track->getName()).text8());
        return names;
    }
    static std::string trackName(int32 number) {
        char text[16];
        snprintf(text, sizeof text, "Track %03d", number);
        return text;
    }
    int32 undoEntries() const {
        GActionProcessor* history = project->getActionProcessor();
        int32 n = 0;
        for (GActionNode* e = history ? history->getCurrent() : nullptr; e && e != history->getRoot();
             e = e->getParent())
            ++n;
        return n;
    }

    MRoot* project = nullptr;
    MTrackList* list = nullptr;
};

// The cases of the restore: busses, the mono tracks and the non-mono tracks there are, which mono
// track holds an event, whether a non-mono one does, the answer to the question, and what follows.
TEST_F(DefaultTracks, adjustTrackCountRestoresOneMonoTrackPerInputBusInOneUndoStep) {
    struct Case {
        const char* name;
        int32 busses;
        int32 mono;
        int32 stereo;
        int32 eventOnMono; // index among the mono tracks, -1 none
        bool eventOnStereo;
        int32 answer; // 1 "Remove", 2 "Cancel"
        bool asked;
        int32 tracksAfter;
        bool performed;
        std::string notification;
    };
    const Case cases[] = {
        {"missing tracks are added", 16, 10, 0, -1, false, 1, false, 16, true, "6 Tracks Added"},
        {"surplus with events, removed", 16, 20, 0, 17, false, 1, true, 16, true, "4 Tracks Removed"},
        {"surplus with events, cancelled", 16, 20, 0, 17, false, 2, true, 20, false, ""},
        {"surplus without events", 16, 18, 0, -1, false, 2, false, 16, true, "2 Tracks Removed"},
        {"an empty stereo track goes silently", 16, 16, 1, -1, false, 2, false, 16, true, "1 Tracks Removed"},
        {"a stereo track with events asks", 16, 16, 1, -1, true, 1, true, 16, true, "1 Tracks Removed"},
        {"a stereo track with events stays on cancel", 16, 16, 1, -1, true, 2, true, 17, false, ""},
        {"a stereo track and missing tracks", 16, 15, 1, -1, false, 2, false, 16, true, "1 Tracks Added"},
    };
    addMonoInputs(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openProject();
        std::vector<MAudioTrackEvent*> mono;
        for (int32 i = 0; i < c.mono; ++i) mono.push_back(addTrack(1, i == c.eventOnMono));
        for (int32 i = 0; i < c.stereo; ++i) addTrack(2, c.eventOnStereo);
        ASSERT_EQ(int32(handler->collectMonoInputBusses().size()), c.busses);
        UAlertController::setAnswer(c.answer);
        const int32 alertsBefore = UAlertController::countAlerts();
        ui.notifications.clear();
        ui.durations.clear();

        EXPECT_EQ(handler->adjustTrackCount(project), c.performed);

        EXPECT_EQ(UAlertController::countAlerts() - alertsBefore, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(std::string(UAlertController::getLastText().text8()),
                      RLAudioPortHandler::kDataLossQuestion);
        }
        EXPECT_EQ(int32(RLAudioPortHandler::collectAudioTracks(project).size()), c.tracksAfter);
        EXPECT_EQ(undoEntries(), c.performed ? 1 : 0);
        if (c.performed) {
            ASSERT_EQ(ui.notifications.size(), 1u);
            EXPECT_EQ(ui.notifications[0], c.notification);
            EXPECT_EQ(ui.durations[0], RLAudioPortHandler::kCountNotificationMs);
            EXPECT_TRUE(handler->tracksMatchBusses(project));
            // The mono tracks that stay are the first ones, in their order.
            const std::vector<MAudioTrackEvent*> after = RLAudioPortHandler::collectAudioTracks(project);
            for (size_t k = 0; k < mono.size() && k < after.size() && int32(k) < c.busses; ++k)
                EXPECT_EQ(after[k], mono[k]) << k;
            // One undo step takes all of it back.
            ASSERT_TRUE(project->getActionProcessor()->undo());
            EXPECT_EQ(int32(RLAudioPortHandler::collectAudioTracks(project).size()), c.mono + c.stereo);
        } else {
            EXPECT_TRUE(ui.notifications.empty());
        }
    }
}

// Added tracks are numbered after the mono tracks there are: ten tracks and sixteen busses give
// Track 011 to Track 016 at the end.
TEST_F(DefaultTracks, addedTracksAreNumberedAfterTheExistingOnes) {
    addMonoInputs(16);
    openProject();
    for (int32 i = 0; i < 10; ++i) addTrack(1, false);
    ASSERT_TRUE(handler->adjustTrackCount(project));
    const std::vector<std::string> names = trackNames();
    ASSERT_EQ(names.size(), 16u);
    for (int32 i = 10; i < 16; ++i) EXPECT_EQ(names[size_t(i)], trackName(i + 1));
    for (MAudioTrackEvent* track : RLAudioPortHandler::collectAudioTracks(project))
        EXPECT_EQ(RLAudioPortHandler::channelCountOf(track), 1);
}

// Tracks added to match the busses wait for their automatic colours ('AuCo') when a mode other
// than the default is chosen; the tracks there were do not.
TEST_F(DefaultTracks, addedTracksWaitForTheirAutomaticColours) {
    struct Case {
        const char* name;
        int32 mode;
        bool marked;
    };
    const Case cases[] = {
        {"the default colour", MTrackEventColorController::kUseDefaultColor, false},
        {"the previous track's colour", MTrackEventColorController::kUsePreviousColor, true},
        {"a random colour", MTrackEventColorController::kUseRandomColor, true},
    };
    addMonoInputs(4);
    const int32 modeBefore = MTrackEventColorController::getAutoColorMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrackEventColorController::setAutoColorMode(c.mode);
        openProject();
        for (int32 i = 0; i < 2; ++i) addTrack(1, false);
        ASSERT_TRUE(handler->adjustTrackCount(project));
        const std::vector<MAudioTrackEvent*> tracks = RLAudioPortHandler::collectAudioTracks(project);
        ASSERT_EQ(tracks.size(), 4u);
        for (size_t k = 0; k < tracks.size(); ++k) {
            const FIntIDAttribute* mark = tracks[k]->findAttribute(MTrackEventColorController::kAutoColorId);
            const bool waits = mark && mark->isInteger() && mark->getInt() == 1;
            EXPECT_EQ(waits, c.marked && k >= 2) << k;
        }
    }
    MTrackEventColorController::setAutoColorMode(modeBefore);
}

// Tracks that already match: the long notification, no undo step, no question.
TEST_F(DefaultTracks, matchingTracksChangeNothingAndSaySo) {
    addMonoInputs(4);
    openProject();
    for (int32 i = 0; i < 4; ++i) addTrack(1, true);
    const int32 alertsBefore = UAlertController::countAlerts();
    EXPECT_FALSE(handler->adjustTrackCount(project));
    EXPECT_EQ(UAlertController::countAlerts(), alertsBefore);
    EXPECT_EQ(undoEntries(), 0);
    ASSERT_EQ(ui.notifications.size(), 1u);
    EXPECT_EQ(ui.notifications[0], RLAudioPortHandler::kMatchingText);
    EXPECT_EQ(ui.durations[0], RLAudioPortHandler::kMatchingNotificationMs);
}

// Five hundred surplus tracks go in one undo step, and one undo brings them all back in order.
TEST_F(DefaultTracks, fiveHundredTracksGoAndComeBackInOneUndoStep) {
    openProject();
    std::vector<MAudioTrackEvent*> made;
    for (int32 i = 0; i < 500; ++i) made.push_back(addTrack(1, false));
    ASSERT_TRUE(handler->collectMonoInputBusses().empty());
    ASSERT_TRUE(handler->adjustTrackCount(project));
    EXPECT_TRUE(RLAudioPortHandler::collectAudioTracks(project).empty());
    EXPECT_EQ(undoEntries(), 1);
    EXPECT_EQ(std::string(project->getActionProcessor()->getUndoAction()->getTitle().text8()),
              RLAudioPortHandler::kUndoTitle);
    ASSERT_EQ(ui.notifications.size(), 1u);
    EXPECT_EQ(ui.notifications[0], "500 Tracks Removed");
    ASSERT_TRUE(project->getActionProcessor()->undo());
    EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(project), made);
}

// A new project: one mono track per mono input bus, "Track 001" on, outside the undo history;
// the progress shows from 101 tracks on; the engine, the mixer's rebuilding flag and the
// project's notifications come back as they were.
TEST_F(DefaultTracks, createDefaultTracksMakesOneMonoTrackPerInputBus) {
    struct Case {
        int32 busses;
        bool progress;
    };
    PluxProcessRoot* root = PluxProcessRoot::instance();
    int32 made = 0;
    for (const Case& c : {Case{8, false}, Case{100, false}, Case{120, true}}) {
        SCOPED_TRACE(c.busses);
        addMonoInputs(c.busses - made);
        made = c.busses;
        ASSERT_TRUE(settle());
        openProject();
        ui = RecordingUI();
        mixer->setBusy(false);
        const bool updatesBefore = project->areUpdatesEnabled();
        const int32 suspendedBefore = root->getSuspendCount();

        EXPECT_EQ(handler->createDefaultTracks(project), c.busses);

        const std::vector<std::string> names = trackNames();
        ASSERT_EQ(int32(names.size()), c.busses);
        for (int32 i = 0; i < c.busses; ++i) EXPECT_EQ(names[size_t(i)], trackName(i + 1)) << i;
        EXPECT_EQ(handler->countMonoAudioTracks(project), c.busses);
        EXPECT_TRUE(handler->tracksMatchBusses(project));
        EXPECT_EQ(undoEntries(), 0) << "a new project's tracks are not an edit";
        EXPECT_EQ(ui.progressTitles.size(), c.progress ? 1u : 0u);
        if (c.progress) {
            EXPECT_EQ(ui.progressTitles[0], RLAudioPortHandler::kCreatingTracksText);
            EXPECT_EQ(ui.progressRange, c.busses);
            EXPECT_EQ(ui.progressValue, c.busses);
            ASSERT_EQ(ui.progressTexts.size(), 1u);
            EXPECT_EQ(ui.progressTexts[0], RLAudioPortHandler::kUpdatingEngineText);
            EXPECT_EQ(ui.progressEnded, 1);
        }
        EXPECT_FALSE(mixer->isBusy());
        EXPECT_EQ(project->areUpdatesEnabled(), updatesBefore);
        EXPECT_EQ(root->getSuspendCount(), suspendedBefore);
        EXPECT_FALSE(ui.busy) << "the busy cursor goes again";
    }
}

} // namespace
