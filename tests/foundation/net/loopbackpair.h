// Shared pieces of the socket and stream tests: a stand-in resolver that never asks DNS, and a
// connected pair of streams over 127.0.0.1 (a server on a port the system picks, a client that
// opened a connection to it, and the server's end of that connection).
#pragma once

#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/net/nserver.h"
#include "sequencer/foundation/net/nsocket.h"
#include "sequencer/foundation/net/nstream.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstring>

// Knows "peer.test" (127.0.0.1) forward and every 127.0.0.0/8 address backward as "loopback.test";
// everything else fails. Counts its calls.
struct FakeResolver {
    static inline std::atomic<int32> calls{0};

    static bool resolve(NNameQuery& query) {
        calls++;
        if (query.reverse) {
            if (!isLoopbackAddress(query.address)) return false;
            std::snprintf(query.name, sizeof(query.name), "loopback.test");
            return true;
        }
        if (!query.host || std::strcmp(query.host, "peer.test") != 0) return false;
        query.address = htonl(INADDR_LOOPBACK);
        return true;
    }
};

// Installs the fake resolver for the life of the object and puts the previous one back.
class ScopedFakeResolver {
public:
    ScopedFakeResolver() : previous(setNameResolver(&FakeResolver::resolve)) { FakeResolver::calls = 0; }
    ~ScopedFakeResolver() { setNameResolver(previous); }
    ScopedFakeResolver(const ScopedFakeResolver&) = delete;
    ScopedFakeResolver& operator=(const ScopedFakeResolver&) = delete;

private:
    NResolverFunction previous;
};

inline uint32 loopback() {
    return htonl(INADDR_LOOPBACK);
}

// Every test of these suites runs with the fake resolver, so that nothing waits on DNS, and
// leaves the process-wide flags as it found them even when an assertion ends it early.
class NetTest : public ::testing::Test {
protected:
    ~NetTest() override {
        setSocketsReady(true);
        setReverseLookupsEnabled(true);
    }

    ScopedFakeResolver resolver;
};

class LoopbackPair : public NetTest {
protected:
    void SetUp() override {
        server.setBindAddress(loopback());
        ASSERT_TRUE(server.listen(4));
        port = server.getPort();
        ASSERT_GT(port, 0);
        client = new NStream;
        ASSERT_TRUE(client->open("127.0.0.1", port, 6));
        // The connection waits in the backlog, so accept returns at once.
        accepted = server.accept();
        ASSERT_NE(accepted, nullptr);
    }
    void TearDown() override {
        if (client) client->release();
        if (accepted) accepted->release();
    }

    // Sends bytes from the server's end, then ends the connection from there.
    void deliverAndClose(const void* bytes, int64 length) {
        ASSERT_EQ(accepted->writeRaw(bytes, length), length);
        accepted->close();
    }

    NServer server;
    int32 port = 0;
    NStream* client = nullptr;
    NStream* accepted = nullptr;
};
