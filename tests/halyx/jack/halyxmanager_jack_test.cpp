#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "components/halyx/core/notification.h"
#include "components/halyx/jack/jackdriver.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "tests/halyx/halyxcontract.h"
#include "tests/halyx/halyxlistener.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/support/scopedenv.h"

using namespace halyx;

// Each case on a private server of its own, the driver's client named after the process, so that
// cases running side by side never meet on one server nor share a client's name.
TEST(HalyxManagerJack, keepsTheContractOnJack) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    halyxtest::JackServer server({}, {"-r", "48000", "-p", "256"});
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    manager->getJackDriver()->setClientName(halyxtest::ownClientName("Halyx"));
    halyxtest::runContract(*manager, {"JACK", 1, "JACK Server", false, false, false});
    manager->terminate();
    manager->release();
}

namespace {

// Runs the main thread's idle step until the message arrived; false after the time-out, which
// is generous because a loaded machine may take many seconds to restart a JACK server.
bool dispatchUntil(halyxtest::Listener& listener, const std::string& id, int32 timeoutMs) {
    for (int32 t = 0; t < timeoutMs; t += 10) {
        dispatchPostedMessages();
        for (const auto& a : listener.arrivals) {
            if (a.id == id) return true;
        }
        usleep(10000);
    }
    return false;
}

} // namespace

// The whole path under JACK: the server dies, the listener hears "deviceWasRemoved" on the
// main thread with the handle and isRunning() false; the server comes back under its name and
// "registeredDeviceArrived" follows, after which the device opens again.
TEST(HalyxManagerJack, deliversServerLossAndReturnOnTheMainThread) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    auto server = std::make_unique<halyxtest::JackServer>(
        std::vector<std::string>{}, std::vector<std::string>{"-r", "48000", "-p", "256"});
    if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
    // The server's start pointed the "JACK" driver at it; serverEnv puts the variable back.
    const std::string name = server->getName();
    FMessenger::connectToIdle();
    auto* manager = new HalyxManager;
    auto* listener = new halyxtest::Listener(manager);
    manager->addListener(listener);
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    manager->getJackDriver()->setClientName(halyxtest::ownClientName("Halyx"));
    String error;
    IHalyxDevice* device = manager->openDevice("JACK", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    ASSERT_EQ(manager->start(), 0);
    ASSERT_TRUE(manager->isRunning());

    server->kill();
    ASSERT_TRUE(dispatchUntil(*listener, halyx::kDeviceWasRemovedMessage, 30000));
    const halyxtest::Listener::Arrival& removed = listener->arrivals.back();
    EXPECT_EQ(removed.thread, std::this_thread::get_id());
    EXPECT_EQ(removed.device, device);
    EXPECT_FALSE(removed.running);
    EXPECT_FALSE(manager->isRunning());

    server.reset();
    halyxtest::JackServer again({}, {"-r", "48000", "-p", "256"}, name);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(dispatchUntil(*listener, halyx::kRegisteredDeviceArrivedMessage, 30000));
    EXPECT_EQ(listener->arrivals.back().thread, std::this_thread::get_id());
    IHalyxDevice* back = manager->openDevice("JACK", &error);
    ASSERT_NE(back, nullptr) << utf8(error);
    EXPECT_EQ(manager->start(), 0);
    EXPECT_EQ(manager->stop(false), 0);
    EXPECT_EQ(manager->closeDevice(back), 0);
    manager->terminate();
    manager->release();
    listener->release();
}
