// The tests' private JACK server itself. JACK keeps the names of its running servers in one
// registry per machine, eight at most, and a server killed by SIGKILL cannot take its name out:
// the helper must give the entry back, or after a few test runs that kill servers no server
// starts on the machine any more and every JACK test skips.
#include <gtest/gtest.h>

#include <memory>

#include "tests/halyx/jack/jackserver.h"
#include "tests/support/scopedenv.h"

using halyxtest::JackServer;

// More killed servers, one after the other, than the registry has places: the last one still
// starts, and so does a server after them.
TEST(JackServer, killedServersLeaveNoEntryInTheServerRegistry) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    {
        JackServer probe({}, {"-r", "48000", "-p", "256"});
        if (!probe.start()) GTEST_SKIP() << "jackd cannot be started";
    }
    constexpr int kMoreThanTheRegistryHolds = 9;
    for (int i = 0; i < kMoreThanTheRegistryHolds; ++i) {
        auto server = std::make_unique<JackServer>(std::vector<std::string>{},
                                                   std::vector<std::string>{"-r", "48000", "-p", "256"});
        ASSERT_TRUE(server->start()) << "server " << i;
        EXPECT_TRUE(JackServer::defaultServerAnswers());
        server->kill();
        EXPECT_FALSE(JackServer::defaultServerAnswers());
    }
    JackServer after({}, {"-r", "48000", "-p", "256"});
    EXPECT_TRUE(after.start());
}
