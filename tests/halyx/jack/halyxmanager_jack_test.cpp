#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "tests/halyx/halyxcontract.h"
#include "tests/halyx/halyxlistener.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/support/scopedenv.h"

using namespace halyx;

TEST(HalyxManagerJack, keepsTheContractOnJack) {
    std::unique_ptr<halyxtest::JackServer> server;
    if (!std::getenv("JACK_DEFAULT_SERVER") || !halyxtest::JackServer::defaultServerAnswers()) {
        server = std::make_unique<halyxtest::JackServer>(
            std::vector<std::string>{}, std::vector<std::string>{"-r", "48000", "-p", "256"});
        if (!server->start()) GTEST_SKIP() << "no JACK server";
    }
    auto* manager = new HalyxManager;
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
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
    auto server = std::make_unique<halyxtest::JackServer>(
        std::vector<std::string>{}, std::vector<std::string>{"-r", "48000", "-p", "256"});
    if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
    const std::string name = server->getName();
    // Points the "JACK" driver at this server for the rest of the test.
    ScopedEnv pointAt("JACK_DEFAULT_SERVER", name);
    FMessenger::connectToIdle();
    auto* manager = new HalyxManager;
    auto* listener = new halyxtest::Listener(manager);
    manager->addListener(listener);
    ASSERT_EQ(manager->initialize(nullptr), kResultOk);
    String error;
    IHalyxDevice* device = manager->openDevice("JACK", &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    ASSERT_EQ(manager->start(), 0);
    ASSERT_TRUE(manager->isRunning());

    server->kill();
    ASSERT_TRUE(dispatchUntil(*listener, "deviceWasRemoved", 30000));
    const halyxtest::Listener::Arrival& removed = listener->arrivals.back();
    EXPECT_EQ(removed.thread, std::this_thread::get_id());
    EXPECT_EQ(removed.device, device);
    EXPECT_FALSE(removed.running);
    EXPECT_FALSE(manager->isRunning());

    server.reset();
    halyxtest::JackServer again({}, {"-r", "48000", "-p", "256"}, name);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(dispatchUntil(*listener, "registeredDeviceArrived", 30000));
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
