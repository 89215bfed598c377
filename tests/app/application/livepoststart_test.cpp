// What the live application's start leaves switched in the transport device, the mixer and the
// edit layers: the timecode flags and source, the MIDI Time Code switch reached through the
// transport device (and let go when the application goes), the channels' link mode and the edit
// controllers' live mode.
#include "sequencer/app/application/peditcontrollermode.h"
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/ui/fakeplatformwindow.h"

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
    EXPECT_EQ(PMixerValueSynchronizer::instance().getLinkMode(), PMixerValueSynchronizer::kLinkSelected);

    // The device asks its providers without holding them: the controller's interface must be gone
    // from it once the application (and with it the controller) went.
    app->setMainController(nullptr);
    LiveApplicationTest::TearDown();
    EXPECT_EQ(device->findValue(RLMtcController::kEnableName), nullptr);
    EXPECT_EQ(PMixerValueSynchronizer::instance().getLinkMode(), PMixerValueSynchronizer::kLinkGroups);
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

} // namespace
