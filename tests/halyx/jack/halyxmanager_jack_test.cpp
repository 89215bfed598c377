#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "halyx/halyxcontract.h"
#include "halyx/jack/jackserver.h"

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
