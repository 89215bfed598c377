// The dummy device's unplug file: the device is pulled while a file of the configured name exists
// and plugged back when it is gone, as often as the test likes, at the moment the test chooses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "components/halyx/core/notifythread.h"
#include "components/halyx/dummy/dummyconfig.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/testsig/checker.h"
#include "tests/halyx/unit/dummytesting.h"
#include "tests/support/tempfolder.h"

namespace {

using halyx::Event;
using halyx::dummy::DummyConfig;
using halyx::dummy::DummyDriver;

TEST(DummyUnplugFile, theKeyTakesOnlyAnAbsolutePathWithoutListSeparators) {
    struct Case {
        const char* text;
        bool valid;
        const char* file;
    };
    const Case cases[] = {
        {"unplugfile=/tmp/cable", true, "/tmp/cable"},
        {"unplugfile= /tmp/with space ,in=2", true, "/tmp/with space"},
        {"unplugfile=cable", false, ""},
        {"unplugfile=", false, ""},
        {"unplugfile=/tmp/a(b)", false, ""},
        {"unplugfile=/tmp/a\tb", false, ""},
    };
    for (const Case& c : cases) {
        DummyConfig config;
        std::string error;
        EXPECT_EQ(config.parse(c.text, error), c.valid) << c.text << ": " << error;
        EXPECT_EQ(config.unplugFile, c.file) << c.text;
    }
}

class DummyUnplugFileDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        cable = folder.nativeOf("pulled");
        notify.addDriver(&device);
    }
    void TearDown() override {
        device.stop();
        device.setProcessClient(nullptr);
        notify.removeDriver(&device);
    }
    void pull() {
        const int fd = ::open(cable.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    void plugBack() { ASSERT_EQ(unlink(cable.c_str()), 0); }
    // A device that watches the cable file, opened but not started, and pulled.
    void pullStoppedDevice() {
        std::string error;
        ASSERT_TRUE(device.control().configure("in=1,out=1,block=64,speed=0,unplugfile=" + cable, error))
            << error;
        ASSERT_TRUE(open());
        pull();
        ASSERT_TRUE(notifier.waitFor(Event::kDeviceWasRemoved, 20000));
    }
    bool open() {
        std::string error;
        if (device.open(error)) return true;
        ADD_FAILURE() << error;
        return false;
    }

    TempFolder folder{"dummy-cable"};
    std::string cable;
    halyxtest::RecordingNotifier notifier;
    DummyDriver device;
    halyx::NotifyThread notify{&notifier};
};

// Pulled while running: the capture ends whole (no gap in the identity signal), the device is
// lost and refuses to open; back: it opens, runs again and can be pulled a second time.
TEST_F(DummyUnplugFileDevice, thePresentFilePullsTheDeviceAndItsRemovalBringsItBack) {
    constexpr int32 kBlock = 256;
    std::string error;
    ASSERT_TRUE(
        device.control().configure("in=1,out=1,rate=48000,block=256,speed=1,unplugfile=" + cable, error))
        << error;
    ASSERT_TRUE(open());
    halyxtest::RecordingClient client(device, 0, kBlock * 8000);
    device.setProcessClient(&client);
    ASSERT_TRUE(device.start());
    ASSERT_TRUE(device.control().waitForCycles(20, 20000));
    EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 0) << "pulled without the file";

    pull();
    ASSERT_TRUE(notifier.waitFor(Event::kDeviceWasRemoved, 20000));
    EXPECT_TRUE(device.isLost());
    EXPECT_FALSE(device.isRunning());
    EXPECT_FALSE(device.open(error)) << "an unplugged device opened";
    const int64 captured = client.count.load();
    halyx::testsig::Checker checker(0, 0, 24);
    checker.feed(client.samples.data(), captured);
    // A thread woken too late on a loaded machine loses the periods its buffer could not hold, as
    // a real interface does, and says so; only then may the signal have a gap.
    if (notifier.countOf(Event::kOverloadDetected) == 0) {
        EXPECT_EQ(checker.finish().fault, halyx::testsig::Checker::Fault::kNone) << checker.describe();
        EXPECT_EQ(checker.finish().length, captured);
    } else {
        EXPECT_EQ(checker.finish().fault, halyx::testsig::Checker::Fault::kGap) << checker.describe();
    }

    plugBack();
    ASSERT_TRUE(notifier.waitFor(Event::kRegisteredDeviceArrived, 20000));
    EXPECT_FALSE(device.isLost());
    device.setProcessClient(nullptr);
    ASSERT_TRUE(open());
    halyxtest::RecordingClient again(device, 0, kBlock * 8000);
    device.setProcessClient(&again);
    ASSERT_TRUE(device.start());
    for (int32 i = 0; i < 2000 && again.blocks.load() < 8; ++i) usleep(10000);
    EXPECT_GE(again.blocks.load(), 8) << "the device that came back does not run";
    EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 1) << "pulled again without the file";

    pull();
    for (int32 i = 0; i < 2000 && notifier.countOf(Event::kDeviceWasRemoved) < 2; ++i) usleep(10000);
    EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 2) << "the second pull was not seen";
    plugBack();
}

// A device pulled while it does not run is gone at once, and back at once.
TEST_F(DummyUnplugFileDevice, aStoppedDeviceIsPulledAndBackWithoutRunning) {
    ASSERT_NO_FATAL_FAILURE(pullStoppedDevice());
    EXPECT_FALSE(device.start()) << "an unplugged device started";
    plugBack();
    ASSERT_TRUE(notifier.waitFor(Event::kRegisteredDeviceArrived, 20000));
    ASSERT_TRUE(open());
    EXPECT_TRUE(device.start());
}

// The device stays away as long as the file exists: brought back by other means meanwhile (or
// left present by a thread that stopped before it took the unplug), it is pulled again.
TEST_F(DummyUnplugFileDevice, aDeviceBackWhileTheFileExistsIsPulledAgain) {
    ASSERT_NO_FATAL_FAILURE(pullStoppedDevice());
    device.control().plugBack();
    for (int32 i = 0; i < 2000 && notifier.countOf(Event::kDeviceWasRemoved) < 2; ++i) usleep(10000);
    EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 2) << "back while the file exists";
    EXPECT_TRUE(device.isLost());
}

// A reset that takes a configuration naming the file watches it from then on, as an open does.
TEST_F(DummyUnplugFileDevice, aResetToAConfigurationWithTheFileWatchesIt) {
    std::string error;
    ASSERT_TRUE(device.control().configure("in=1,out=1,block=64,speed=0", error)) << error;
    ASSERT_TRUE(open());
    ASSERT_TRUE(device.control().configure("unplugfile=" + cable, error)) << error;
    ASSERT_TRUE(device.reset(error)) << error;
    pull();
    EXPECT_TRUE(notifier.waitFor(Event::kDeviceWasRemoved, 20000)) << "the file was not watched";
}

} // namespace
