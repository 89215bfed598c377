// The project setup against the running system: the pan law and gain the mixer gets, when and how
// the device's rate is set, a refused sample size, the transport stopped and started around the
// change and taking the setup's formats and offsets, the setup following the system for the
// active project only, the offer to convert clips at another rate and audio events kept at their
// sample positions after a rate change.
#include "sequencer/app/project/parrangement.h"

#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/support/model/fakeaudioservices.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/timedtestevent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An event without a data node: its times are seconds, and it keeps an end offset.
class SecondsEvent : public TimedTestEvent<> {
public:
    // The copy constructor carries the end offset along with the times of the base class.
    CmObject* clone() const override { return new SecondsEvent(*this); }
    // Overridden together with the setter so that the end offset is kept and a rate change can
    // scale it.
    double getExtraLength() const override { return extra; }
    void setExtraLength(double value) override { extra = value; }

    double extra = 0.0;
};

// The base fixture supplies the document, its setup and the fake system that records what an apply
// sends. This class adds a track with audio events and holds the test's references to the clips.
class SetupApplyTest : public FakeSystemDocumentTest {
protected:
    void TearDown() override {
        // Gives back the references taken by new before the base class takes the document down.
        for (PAudioClip* clip : clips) clip->release();
        FakeSystemDocumentTest::TearDown();
    }

    // One track holding audio events at the given starts (each one second long), and then other
    // when given.
    std::vector<MAudioEvent*> addAudioEvents(std::vector<double> starts, MEvent* other = nullptr) {
        MRoot* root = document->getRoot();
        auto* list = new MTrackList(u"Tracks");
        root->setDataNode(list);
        // Drops the reference from new. The list is used again below, so it lives on through the
        // root's reference; the node is handed to its track in the same way.
        list->release();
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        node->release();
        auto* clip = new PAudioClip;
        // Kept for TearDown, which releases it; all the events of the track share this clip.
        clips.push_back(clip);
        std::vector<MAudioEvent*> events;
        for (double start : starts) {
            auto* event = new MAudioEvent(clip);
            event->setStart(start);
            event->setLength(1.0);
            EXPECT_TRUE(node->addEvent(event));
            // The returned pointers are for looking at the events and carry no reference; the
            // track owns them, and other as well.
            events.push_back(event);
        }
        if (other) {
            EXPECT_TRUE(node->addEvent(other));
        }
        EXPECT_TRUE(list->addEvent(track));
        return events;
    }

    std::vector<PAudioClip*> clips;
};

TEST_F(SetupApplyTest, theMixerGetsThePanLawIndexItsSwitchAndTheMaximumGain) {
    // Codes 1 to 6 map to indexes 0, 1, 1, 2, 3 and 4. Codes 2 and 3 share index 1 and differ in
    // the switch, which is on for 0 and 3. Code 0 and the unknown 7 send no index.
    struct Case {
        int32 code;
        int32 index; // -1: left as it was
        int32 flag;
    } cases[] = {{0, -1, 1}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 2, 0}, {5, 3, 0}, {6, 4, 0}, {7, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Reset for each row, so that an index that was not sent shows up as -1 and not as the one
        // of the row before.
        system.mixerPanLaw = -1;
        setup().panLaw = c.code;
        ASSERT_TRUE(document->applySetup(false, false));
        EXPECT_EQ(system.mixerPanLaw, c.index);
        EXPECT_EQ(system.panLawFlag, c.flag);
    }
    // The mixer gets the factor and not the code: 1 arrives as 4.0 and 0 as 2.0.
    for (int32 volumeMax : {0, 1}) {
        setup().volumeMax = volumeMax;
        document->applySetup(false, false);
        EXPECT_EQ(system.mixerVolumeMax, volumeMax == 1 ? 4.0 : 2.0);
    }
}

TEST_F(SetupApplyTest, theDevicesRateIsSetOnlyWhereItDiffersAndReachesTheHardwareOnlyWhenItCan) {
    // A call is recorded as rate, pull factor and whether the hardware is to be set. The last part
    // is 1 when the setup differs from the system's rate, the rate is not locked, and both rate
    // and pull are supported. In the last row the setup equals the system's rate and differs from
    // the device's, so a call comes without the hardware part.
    struct Case {
        const char* name;
        double systemRate;
        double deviceRate;
        bool locked;
        bool pullSupported;
        float setupRate;
        std::vector<std::string> calls;
    } cases[] = {
        {"all equal", 44100.0, 44100.0, false, true, 44100.0f, {}},
        {"hardware differs", 44100.0, 44100.0, false, true, 48000.0f, {"48000/1/1"}},
        {"hardware locked", 44100.0, 44100.0, true, true, 48000.0f, {"48000/1/0"}},
        {"rate not supported", 44100.0, 44100.0, false, true, 22050.0f, {"22050/1/0"}},
        {"pull not supported", 44100.0, 44100.0, false, false, 48000.0f, {"48000/1/0"}},
        {"only the stored rate differs", 48000.0, 44100.0, false, true, 48000.0f, {"48000/1/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls add up and an apply may change the fake's rates, so each row sets its whole
        // starting state.
        system.rateCalls.clear();
        system.systemRate = c.systemRate;
        system.deviceRate = c.deviceRate;
        system.rateLocked = c.locked;
        system.pullSupported = c.pullSupported;
        setup().sampleRate = c.setupRate;
        ASSERT_TRUE(document->applySetup(false, false));
        EXPECT_EQ(system.rateCalls, c.calls);
    }
}

TEST_F(SetupApplyTest, anUnchangedSetupLeavesTheDeviceAlone) {
    // The alert counter is static and shared between tests, so only the difference across the call
    // is meaningful.
    const int32 alerts = UAlertController::countAlerts();
    ASSERT_TRUE(document->applySetup(false, false));
    EXPECT_TRUE(system.rateCalls.empty());
    // The device already has the values of a built-in setup: 24 bits and record file type 1.
    EXPECT_EQ(system.deviceBits, 24);
    EXPECT_EQ(system.recordFileType, 1);
    EXPECT_EQ(UAlertController::countAlerts(), alerts);
}

TEST_F(SetupApplyTest, aRefusedSampleSizeIsReportedAndTheSetupFollowsTheDevice) {
    // The device takes 24 bits and nothing else, so the 32 asked for below is refused.
    system.acceptedBits = {24};
    setup().sampleSize = 32;
    // Cleared after the setup was changed, so that the flag tested at the end comes from the
    // apply.
    document->clearModified();
    const int32 alerts = UAlertController::countAlerts();
    // A refused size does not fail the apply. The user gets one alert, and the setup takes the 24
    // the device still has. That is a change to the project, so the document is marked modified.
    ASSERT_TRUE(document->applySetup(false, false));
    EXPECT_EQ(setup().sampleSize, 24);
    EXPECT_EQ(UAlertController::countAlerts(), alerts + 1);
    EXPECT_EQ(std::string(UAlertController::getLastText().text8()), "Sample size could not be set.");
    EXPECT_TRUE(document->isModified());
}

TEST_F(SetupApplyTest, aRunningTransportStopsAndStartsAgainUnlessTheRateChanged) {
    // From the device, the old rate is the device's: a new setup rate changes it.
    struct Case {
        const char* name;
        float setupRate;
        bool fromDevice;
        int32 starts;
    } cases[] = {{"same rate", 44100.0f, true, 1},
                 {"new rate", 48000.0f, true, 0},
                 {"new rate, setup", 48000.0f, false, 1}};
    // In the second row the rate goes from the device's 44100 to 48000, so the transport stops and
    // stays stopped. The third row sets the same 48000 without fromDevice; no rate change is seen,
    // and the transport starts again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.running = true;
        system.starts = system.stops = 0;
        // Starts each row from 44100. A rate left at 48000 by the row before would hide the change
        // this one is about.
        system.systemRate = system.deviceRate = 44100.0;
        setup().sampleRate = c.setupRate;
        ASSERT_TRUE(document->applySetup(c.fromDevice, false));
        EXPECT_EQ(system.stops, 1);
        EXPECT_EQ(system.starts, c.starts);
    }
}

TEST_F(SetupApplyTest, theTransportTakesTheSetupsFormatsOffsetsAndPosition) {
    setup().frameType = 3;
    setup().timeType = 1;
    setup().start = TTime(gSecondsDomain, 3600.0);
    setup().displayOffset = TTime(gSecondsDomain, 10.0);
    setup().filmPullFactor = PArrangeSetup::kFilmPullDown;
    setup().length = TTime(gSecondsDomain, 900.0);
    // The place the transport has to return to after the change.
    system.position = 42.0;
    ASSERT_TRUE(document->applySetup(true, false));
    EXPECT_EQ(system.frameRate, 3);
    EXPECT_EQ(system.timeFormat, 1);
    EXPECT_EQ(system.startOffset.convertTo(gSecondsDomain), 3600.0);
    EXPECT_EQ(system.displayOffset.convertTo(gSecondsDomain), 10.0);
    EXPECT_EQ(system.filmFactor, PArrangeSetup::kFilmPullDown);
    // One locate, to the position held before the apply.
    EXPECT_EQ(system.locates, std::vector<double>{42.0});
    EXPECT_EQ(document->getRoot()->getLength(), 900.0);
    // The setup's start of 3600 reaches the transport as its start offset; the root itself stays
    // at 0 and takes just the length.
    EXPECT_EQ(document->getRoot()->getStart(), 0.0);

    // Only an apply from the device moves the transport back.
    system.locates.clear();
    ASSERT_TRUE(document->applySetup(false, false));
    EXPECT_TRUE(system.locates.empty());
}

TEST_F(SetupApplyTest, aDocumentWithoutSetupOrRootAppliesNothing) {
    PArrangement bare;
    // Without a setup or root the apply reports false, while the sync reports true, since having
    // nothing to follow is not a failure. The mixer's -1 shows that the apply ended before sending
    // anything.
    EXPECT_FALSE(bare.applySetup(false, false));
    EXPECT_TRUE(bare.syncSetup());
    EXPECT_EQ(system.mixerPanLaw, -1);
}

TEST_F(SetupApplyTest, theSetupFollowsTheRunningSystemOnlyForTheActiveProject) {
    // The system now differs from the setup, but the project is not active yet, so the sync has to
    // leave the setup and the modified flag alone.
    system.frameRate = 2;
    system.timeFormat = 10;
    system.deviceBits = 16;
    document->clearModified();
    ASSERT_TRUE(document->syncSetup());
    EXPECT_EQ(setup().frameType, 5);
    EXPECT_FALSE(document->isModified());

    // Activation applies the setup to the system; then the system changes.
    ASSERT_TRUE(manager->setActiveProject(document->getRoot()));
    // Set again because activation has just overwritten these values with the setup's own.
    system.frameRate = 2;
    system.timeFormat = 10;
    system.deviceBits = 16;
    // In a sync the length goes from the root to the setup, the reverse of an apply.
    document->getRoot()->setLength(1200.0);
    document->clearModified();
    ASSERT_TRUE(document->syncSetup());
    EXPECT_EQ(setup().frameType, 2);
    EXPECT_EQ(setup().timeType, 10);
    EXPECT_EQ(setup().sampleSize, 16);
    EXPECT_EQ(setup().length.convertTo(gSecondsDomain), 1200.0);
    EXPECT_TRUE(document->isModified());

    // Nothing new: nothing marked.
    document->clearModified();
    // The setup matches the system after the first sync. A sync that marked the document
    // regardless would make an untouched project look changed.
    ASSERT_TRUE(document->syncSetup());
    EXPECT_FALSE(document->isModified());
}

TEST_F(SetupApplyTest, afterARateChangeEventsKeepTheirSamplePositionsWhenTheUserSaysSo) {
    // Audio events are in their clip's sample domain and are moved only; an event in seconds is
    // resized as a whole.
    auto* timed = new SecondsEvent;
    std::vector<MAudioEvent*> events = addAudioEvents({1.0, 3.0}, timed);
    setup().sampleRate = 48000.0f;
    // Old rate over new, 0.91875. An event at 1 second sits at sample 44100, and at 48000 that
    // sample is reached after 0.91875 seconds; the one at 3 seconds moves to 2.75625.
    const double r = 44100.0 / 48000.0;
    // One row per way through the change: asked and declined, asked and accepted with an undo
    // step, and live mode, which neither asks nor leaves a step.
    struct Case {
        const char* name;
        bool live;
        int32 answer; // 2: "Yes"
        int32 questions;
        double ratio;     // what positions, lengths and offsets were multiplied by
        const char* undo; // the undo step's title, null for none
    } cases[] = {
        {"declined", false, 1, 1, 1.0, nullptr},
        {"kept", false, 2, 1, r, "Adjust Event Positions"},
        {"live", true, 1, 0, r, nullptr},
    };
    GActionProcessorBase* history = document->getRoot()->getActionProcessor();
    ASSERT_NE(history, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that a step found after the change belongs to this row.
        history->clear();
        // The previous row may have moved the events, and scaling them again would multiply the
        // ratio twice.
        events[0]->setStart(1.0);
        events[1]->setStart(3.0);
        timed->start = 2.0;
        timed->length = 1.0;
        timed->offset = 0.5;
        timed->extra = 0.25;
        PArrangement::setLiveMode(c.live);
        // Set beforehand, as the alert returns it without waiting. The live row sets the declining
        // answer 1 and its events still move, which shows that the answer plays no part there.
        UAlertController::setAnswer(c.answer);
        const int32 alerts = UAlertController::countAlerts();
        // The arguments are the old rate and the old pull factor; the new ones are read from the
        // setup.
        document->changeSampleRate(44100.0, 1.0);
        EXPECT_EQ(UAlertController::countAlerts(), alerts + c.questions);
        EXPECT_DOUBLE_EQ(events[0]->getStart(), 1.0 * c.ratio);
        EXPECT_DOUBLE_EQ(events[1]->getStart(), 3.0 * c.ratio);
        // The length lies in the clip's sample domain, so it stays at 1.0 while the start moves.
        EXPECT_DOUBLE_EQ(events[0]->getLength(), 1.0);
        // For the event in seconds all four values scale: the start goes from 2.0 to 1.8375 and
        // the offset from 0.5 to 0.459375.
        EXPECT_DOUBLE_EQ(timed->start, 2.0 * c.ratio);
        EXPECT_DOUBLE_EQ(timed->length, 1.0 * c.ratio);
        EXPECT_DOUBLE_EQ(timed->offset, 0.5 * c.ratio);
        EXPECT_DOUBLE_EQ(timed->extra, 0.25 * c.ratio);
        GAction* step = history->getUndoAction();
        if (c.undo) {
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(std::string(step->getTitle().text8()), c.undo);
        } else {
            EXPECT_EQ(step, nullptr);
        }
        // The live mode is static, so leaving it on would change the tests that follow.
        PArrangement::setLiveMode(false);
    }
}

TEST_F(SetupApplyTest, aPullFactorChangeAloneStillMovesTheEventsAndAProjectWithoutEventsAsksNothing) {
    // Without events there is nothing to keep.
    const int32 before = UAlertController::countAlerts();
    // The rate stays at 44100 and the pull factor alone changes, from 1.0 to 1.001.
    setup().pullFactor = 1.001;
    document->changeSampleRate(44100.0, 1.0);
    EXPECT_EQ(UAlertController::countAlerts(), before);

    std::vector<MAudioEvent*> events = addAudioEvents({2.0});
    UAlertController::setAnswer(2);
    document->changeSampleRate(44100.0, 1.0);
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    // The pull factor multiplies the effective rate, so the ratio is 44100 / (44100 * 1.001) and
    // the event moves from 2.0 to about 1.998 seconds.
    EXPECT_DOUBLE_EQ(events[0]->getStart(), 2.0 / 1.001);
}

// After a rate change outside the live mode the pool's clips at another rate may be conformed to
// the new rate: "Convert" conforms them (and asks the pool's own question), "No" and the live
// mode leave them. A clip without a file offers nothing.
TEST_F(SetupApplyTest, afterARateChangeTheClipsAtTheOldRateMayBeConverted) {
    // The sound file is made by an outside program, so the test fails at once where that is not
    // installed.
    ASSERT_TRUE(toolInstalled("sox"));
    TempFolder folder{"setupconvert"};
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("Audio");
    MRoot* root = document->getRoot();
    auto* working = new FNPath(folder.folder());
    root->setWorkingDirectory(working);
    working->release();
    const std::string take = folder.nativeOf("Audio/take.wav");
    // Makes a tenth of a second of a mono 16-bit sine at 44100, the old rate of the change below.
    ASSERT_EQ(
        runTool({"sox", "-n", "-r", "44100", "-b", "16", "-c", "1", take, "synth", "0.1", "sine", "440"})
            .exitCode,
        0);
    AudioClusterClipAudio::install();
    auto* path = new FNPath(folder.path("Audio/take.wav"));
    auto* clip = new PAudioClip(static_cast<FObject*>(path));
    path->release();
    clips.push_back(clip);
    // The clip has to deliver audio from its file, or it would be passed over like the empty clip
    // and the test would prove nothing.
    ASSERT_NE(clip->getAudio(), nullptr);
    ASSERT_TRUE(root->getPool()->addMedia(clip));
    // In the pool as well but without a file, so the converting row expects one conversion and not
    // two.
    auto* empty = new PAudioClip;
    clips.push_back(empty);
    ASSERT_TRUE(root->getPool()->addMedia(empty));
    // Records the conversions asked for, so the test can look at the request itself.
    FakeAudioServices services;
    setup().sampleRate = 48000.0f;
    // The document has no events, so the questions counted here concern the clips alone. The
    // converting row has two, the offer and the pool's own, and the preset answer 1 serves both.
    struct Case {
        const char* name;
        bool live;
        int32 answer; // 1: "Convert" (and "Keep" for the pool's question), 2: "No"
        int32 questions;
        size_t conversions;
    } cases[] = {
        {"declined", false, 2, 1, 0},
        {"live", true, 1, 0, 0},
        {"converted", false, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PArrangement::setLiveMode(c.live);
        UAlertController::setAnswer(c.answer);
        const int32 alerts = UAlertController::countAlerts();
        document->changeSampleRate(44100.0, 1.0);
        EXPECT_EQ(UAlertController::countAlerts(), alerts + c.questions);
        // The recorded conversions are not cleared between rows, so this counts all of them so
        // far. That works because the one converting row comes last.
        ASSERT_EQ(services.getConversions().size(), c.conversions);
        PArrangement::setLiveMode(false);
    }
    // The assertion in the last row ends the test unless there is exactly one conversion, so the
    // first entry exists here.
    EXPECT_EQ(services.getConversions()[0].source, take);
    EXPECT_EQ(services.getConversions()[0].format.sampleRate, 48000.0);
    EXPECT_EQ(services.getConversions()[0].format.bitDepth, -1) << "a rate change leaves the depth";
}

} // namespace
