// What the live application's start leaves switched in the transport device, the mixer and the
// edit layers: the timecode flags and source, the MIDI Time Code switch reached through the
// transport device (and let go when the application goes), the channels' link mode and the edit
// controllers' live mode.
#include "sequencer/app/application/peditcontrollermode.h"
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <filesystem>
#include <string>

namespace {

constexpr const char8* kTransportGroup = "Transport";
constexpr const char8* kSourceKey = "TimecodeSource";

std::string storedSource() {
    const char8* stored = FDefaultPool::instance()->getString8(kTransportGroup, kSourceKey);
    return stored ? stored : "";
}

// The live application over the transport device the studio's start-up would have made.
class LivePostStartTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        LiveApplicationTest::SetUp();
        device = new TransportDevice;
        ASSERT_EQ(TransportDevice::getInstance(), device);
    }
    void TearDown() override {
        app->setMainController(nullptr);
        LiveApplicationTest::TearDown();
        app = nullptr;
        device->release();
    }

    FakePlatformWindowFactory platformWindows;
    TransportDevice* device = nullptr;
};

TEST_F(LivePostStartTest, theTransportAdoptsFrameRatesKeepsTakesAndFollowsNoSource) {
    // Bits of the word the post-start does not name stay as they were; a stored source that the
    // studio does not hold is replaced by none as well as one it does.
    struct Case {
        const char* name;
        int32 flagsBefore;
        bool sourceInStudio;
    } cases[] = {
        {"standing code held, source missing", ITransportDevice::kTimecodeHoldsWhileStanding, false},
        {"other bits, source in the studio", 0x10 | ITransportDevice::kTimecodeKeepsTake, true},
    };
    TMtcReader* reader = new TMtcReader;
    ASSERT_TRUE(PStudio::instance()->addDevice(reader, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->setTimecodeFlags(c.flagsBefore);
        if (c.sourceInStudio) {
            device->setSyncSource(reader);
            ASSERT_EQ(storedSource(), reader->getName());
        } else {
            device->setSyncSource(nullptr);
            FDefaultPool::instance()->setString8(kTransportGroup, kSourceKey, "Studio Sync");
        }
        app->applyTransportSwitches();
        const int32 flags = device->getTimecodeFlags();
        EXPECT_EQ(flags & ~0x7, c.flagsBefore & ~0x7);
        EXPECT_NE(flags & ITransportDevice::kTimecodeAdoptsFrameRate, 0);
        EXPECT_NE(flags & ITransportDevice::kTimecodeKeepsTake, 0);
        EXPECT_EQ(flags & ITransportDevice::kTimecodeHoldsWhileStanding, 0);
        EXPECT_EQ(device->getSyncSource(), nullptr);
        EXPECT_EQ(storedSource(), "None");
    }
    PStudio::instance()->removeDevice(reader);
}

TEST_F(LivePostStartTest, theMtcSwitchIsReachedThroughTheTransportUntilTheApplicationGoes) {
    app->postStartup();
    RLMtcController* mtc = app->getMtcController();
    ASSERT_NE(mtc, nullptr);
    UValue* enable = device->findValue(RLMtcController::kEnableName);
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(enable, mtc->findValue(RLMtcController::kEnableName));
    EXPECT_EQ(storedSource(), "None");
    EXPECT_EQ(PMixerValueSynchronizer::instance()->getLinkMode(), PMixerValueSynchronizer::kLinkSelected);

    // The device asks its providers without holding them: the controller's interface must be gone
    // from it once the application (and with it the controller) went.
    app->setMainController(nullptr);
    LiveApplicationTest::TearDown();
    EXPECT_EQ(device->findValue(RLMtcController::kEnableName), nullptr);
    EXPECT_EQ(PMixerValueSynchronizer::instance()->getLinkMode(), PMixerValueSynchronizer::kLinkGroups);
    app = new TestLiveApplication;
}

TEST_F(LivePostStartTest, theEditControllersAreInLiveModeWhileTheApplicationLives) {
    EXPECT_FALSE(EditControllerMode::isLive());
    ASSERT_TRUE(app->startup());
    EXPECT_TRUE(EditControllerMode::isLive());
    app->setMainController(nullptr);
    LiveApplicationTest::TearDown();
    EXPECT_FALSE(EditControllerMode::isLive());
    app = new TestLiveApplication;
}

// The live program's main window opens while nothing animates; the finished start-up then
// switches the controller's animations on.
TEST_F(LivePostStartTest, theAnimationsGoOnOnceTheStartUpHasFinished) {
    UController* controller = app->getController();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(app->startup());
    EXPECT_FALSE(controller->animationsEnabled) << "on before the start-up finished";
    // The finish makes the program's folder the current one; the other tests run in the build's.
    const std::filesystem::path folder = std::filesystem::current_path();
    app->finishStartup();
    std::filesystem::current_path(folder);
    UWindow* window = UDesktop::instance()->getMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(controller->animationsEnabled);
    // The window's views go while the mixer they show still lives, as when the program quits.
    window->close();
    deliverPosted();
}

// The application's start-up gives the model the program's project file type, so a project is
// called by its file's name without ".rlpr" (the name its windows and take folders show); the
// type goes with the application.
TEST_F(LivePostStartTest, aProjectIsCalledByItsFileNameWithoutTheProgramsExtension) {
    ASSERT_TRUE(app->startup());
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->getRoot(), nullptr);
    EXPECT_EQ(std::string(String(document->getRoot()->getName()).text8()), "Gig");
}

// What a channel's restore reports about a project it reads (sends it had to drop) reaches the
// application's warnings, which a read shows under "On loading:"; the application takes its
// hook with it when it goes.
TEST_F(LivePostStartTest, aChannelsLoadMessageJoinsTheApplicationsWarnings) {
    PLUXChannel::LoadMessageHook hook = PLUXChannel::getLoadMessageHook();
    ASSERT_NE(hook, nullptr);
    const int32 before = app->countWarnings();
    hook(String(u"Sends for channel 'Kick' have been discarded."));
    EXPECT_EQ(app->countWarnings(), before + 1);
    app->setMainController(nullptr);
    LiveApplicationTest::TearDown();
    EXPECT_EQ(PLUXChannel::getLoadMessageHook(), nullptr);
    app = new TestLiveApplication;
}

} // namespace
