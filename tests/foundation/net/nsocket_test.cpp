/*
 * Tests the socket, server, resolver and host information classes with real kernel sockets on the
 * loopback interface, while a fake resolver answers the names. Most connection tests follow one
 * path: a listener binds port 0, the port the system picked is read back, a client connects to it,
 * and accept returns a new object that the test must release. Calls that block run in a std::async
 * task while the test thread closes the object they use. The resolver function, its call counter,
 * the reverse lookup switch and the sockets-ready flag are shared by all tests here, so a test
 * resets the counter before reading it and puts the others back after changing them.
 */
#include "sequencer/foundation/net/nhostinfo.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/net/nserver.h"
#include "sequencer/foundation/net/nsocket.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "tests/foundation/net/loopbackpair.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Upper limit for work on another thread. A passing test goes on as soon as the task is ready, so
// the length costs no time.
constexpr auto kSocketGenerous = 20s;

// A text that does not parse marks the test as failed but does not stop it, because EXPECT_TRUE
// lets the function go on and return a value.
uint32 address(const char* dotted) {
    uint32 result = 0;
    EXPECT_TRUE(parseDottedAddress(dotted, result)) << dotted;
    return result;
}

// A TCP socket listening on 127.0.0.1 at a port the system picks.
struct Listener {
    NSocket socket;
    uint16 port = 0;
    // The checks are EXPECT and not ASSERT because ASSERT contains a return statement with a
    // value, which a constructor does not allow. The order is fixed: port 0 lets the system pick
    // at bind time, so the number can only be read back afterwards.
    Listener() {
        EXPECT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
        EXPECT_EQ(socket.bindAddress(loopback(), 0), kNetOk);
        // The kernel completes handshakes into this queue by itself, so a test can connect first
        // and accept later on the same thread.
        EXPECT_EQ(socket.listen(4), kNetOk);
        uint32 local = 0;
        EXPECT_EQ(socket.getLocalAddress(local, &port), kNetOk);
    }
};

using NSocketTest = NetTest;

TEST(NetAddress, dottedTextsParseOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        bool ok;
        const char* back;
    };
    // Leading zeros do not switch to octal: 010 reads as 10, not 8, and is formatted back without
    // the zero. A part of four digits is refused even when its value fits, as 0004 shows.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"},
        {"010.1.2.3", true, "10.1.2.3"},
        {"256.0.0.1", false, nullptr},
        {"1.2.3", false, nullptr},
        {"1.2.3.4.5", false, nullptr},
        {"1.2.3.4 ", false, nullptr},
        {"", false, nullptr},
        {"1..2.3", false, nullptr},
        {"a.b.c.d", false, nullptr},
        {"1.2.3.0004", false, nullptr},
        {"-1.2.3.4", false, nullptr},
        {"peer.test", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32 value = 0;
        EXPECT_EQ(parseDottedAddress(c.text, value), c.ok);
        if (!c.ok) continue;
        char8 text[16];
        EXPECT_EQ(std::string(formatAddress(value, text)), c.back);
    }
    uint32 value = 0;
    EXPECT_FALSE(parseDottedAddress(nullptr, value));
}

TEST_F(NSocketTest, connectUsesDottedAddressesDirectlyAndNamesThroughTheResolver) {
    Listener listener;
    struct Case {
        const char* host;
        int32 status;
        bool asksResolver;
    };
    const Case cases[] = {
        {"127.0.0.1", kNetOk, false},
        {"peer.test", kNetOk, true},
        {"no.such.host", kNetConnectFailed, true},
        {"", kNetConnectFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // The counter is shared, so each row starts it again; otherwise the call made for
        // peer.test would also count for the rows after it.
        FakeResolver::calls = 0;
        NSocket socket;
        ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
        EXPECT_EQ(socket.connect(AF_INET, c.host, listener.port), c.status);
        EXPECT_EQ(FakeResolver::calls > 0, c.asksResolver);
        // After a failed connect nothing is queued on the listener, so accept is skipped for those
        // rows.
        NSocket* accepted = c.status == kNetOk ? listener.socket.accept(nullptr, nullptr, false) : nullptr;
        EXPECT_EQ(accepted != nullptr, c.status == kNetOk);
        if (accepted) accepted->release();
    }
}

TEST_F(NSocketTest, operationsWithoutAHandleReportNoSocket) {
    NSocket socket;
    EXPECT_FALSE(socket.isValid());
    uint32 value = 0;
    // Starts at 7 so that the check for 0 below proves that the failing getLocalAddress clears the
    // port.
    uint16 port = 7;
    EXPECT_EQ(socket.connect(AF_INET, "127.0.0.1", 1), kNetNoSocket);
    EXPECT_EQ(socket.bind(0), kNetNoSocket);
    EXPECT_EQ(socket.listen(1), kNetNoSocket);
    EXPECT_EQ(socket.getLocalAddress(value, &port), kNetAddressFailed);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(socket.accept(nullptr, nullptr, true), nullptr);
    EXPECT_FALSE(socket.wait(NSocket::kWaitRead, -1));
    // Without a handle the mode is only recorded, and applied by create.
    EXPECT_EQ(socket.setNonBlocking(true), 0);
    EXPECT_TRUE(socket.isNonBlocking());
    EXPECT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    EXPECT_TRUE(socket.isNonBlocking());
    EXPECT_EQ(socket.getProtocol(), 6);
}

TEST_F(NSocketTest, waitWithMinusOneOnlyPolls) {
    Listener listener;
    NSocket client;
    ASSERT_EQ(client.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    ASSERT_EQ(client.connect(AF_INET, "127.0.0.1", listener.port), kNetOk);
    NSocket* accepted = listener.socket.accept(nullptr, nullptr, false);
    ASSERT_NE(accepted, nullptr);
    // The connection is open but no data has been sent, so it is ready for writing and not for
    // reading. A limit of -1 returns that answer at once.
    EXPECT_FALSE(client.wait(NSocket::kWaitRead, -1));
    EXPECT_TRUE(client.wait(NSocket::kWaitWrite, -1));
    EXPECT_EQ(accepted->send("abc", 3), 3);
    // send returns once the bytes are handed to the kernel, so the client waits with a real limit
    // before it asks how many have arrived.
    EXPECT_TRUE(client.wait(NSocket::kWaitRead, 20000));
    uint32 waiting = 0;
    EXPECT_EQ(client.bytesAvailable(waiting), 0);
    EXPECT_EQ(waiting, 3u);
    // Left uninitialised on purpose of the check below: three bytes fill indexes 0 to 2, and index
    // 3 is zero only because receive wrote it.
    char buffer[8];
    EXPECT_EQ(client.receive(buffer, sizeof(buffer)), 3);
    EXPECT_EQ(buffer[3], 0) << "receive clears the buffer first";
    accepted->release();
}

TEST_F(NSocketTest, acceptEndsSoonAfterCloseFromAnotherThread) {
    // With its last argument true, accept has to wait in both modes, so both need to be ended by
    // close.
    for (const bool nonBlocking : {true, false}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking, wait true" : "blocking");
        Listener listener;
        listener.socket.setNonBlocking(nonBlocking);
        auto waiting =
            std::async(std::launch::async, [&] { return listener.socket.accept(nullptr, nullptr, true); });
        // Gives the task time to enter accept. If the task is late and close comes first, the
        // result is the same, since accept on a closed socket also returns null.
        std::this_thread::sleep_for(50ms);
        listener.socket.close();
        ASSERT_EQ(waiting.wait_for(kSocketGenerous), std::future_status::ready);
        EXPECT_EQ(waiting.get(), nullptr);
        EXPECT_TRUE(listener.socket.isClosed());
    }
}

TEST_F(NSocketTest, aNonBlockingAcceptWithoutWaitReturnsAtOnce) {
    Listener listener;
    listener.socket.setNonBlocking(true);
    // The queue is empty and the last argument forbids waiting, so null here means no connection
    // yet and not a broken listener; the same socket accepts one below.
    EXPECT_EQ(listener.socket.accept(nullptr, nullptr, false), nullptr);
    NSocket client;
    ASSERT_EQ(client.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    ASSERT_EQ(client.connect(AF_INET, "127.0.0.1", listener.port), kNetOk);
    uint32 peer = 0;
    uint16 peerPort = 0;
    // Makes sure the connection is in the queue, because an accept that does not wait would return
    // null if it came too early.
    ASSERT_TRUE(listener.socket.wait(NSocket::kWaitRead, 20000));
    NSocket* accepted = listener.socket.accept(&peer, &peerPort, false);
    ASSERT_NE(accepted, nullptr);
    // The accepted socket takes over the non-blocking mode of its listener.
    EXPECT_TRUE(accepted->isNonBlocking());
    EXPECT_EQ(peer, loopback());
    uint32 local = 0;
    uint16 clientPort = 0;
    ASSERT_EQ(client.getLocalAddress(local, &clientPort), kNetOk);
    // The peer port reported by accept is the port the system gave the client's own end.
    EXPECT_EQ(peerPort, clientPort);
    accepted->release();
}

TEST_F(NSocketTest, aConnectThatCannotCompleteEndsByTimeOrByClose) {
    // A listener that never accepts: once its queue is full, further handshakes get no answer.
    NSocket listener;
    ASSERT_EQ(listener.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    ASSERT_EQ(listener.bindAddress(loopback(), 0), kNetOk);
    // On Linux a backlog of 0 still holds a completed connection, so the first connects can
    // succeed before the queue is full.
    ASSERT_EQ(listener.listen(0), kNetOk);
    uint32 local = 0;
    uint16 port = 0;
    ASSERT_EQ(listener.getLocalAddress(local, &port), kNetOk);
    std::vector<NSocket*> clients;
    int32 status = kNetOk;
    // Stops at the first connect that does not complete. The clients are kept in the vector until
    // the end, so the queue stays full for the second half of the test.
    for (int32 i = 0; i < 16 && status == kNetOk; i++) {
        auto* client = new NSocket;
        clients.push_back(client);
        ASSERT_EQ(client->create(AF_INET, SOCK_STREAM, 6), kNetOk);
        status = client->connectAddress(loopback(), port, 300);
    }
    EXPECT_EQ(status, kNetTimedOut);

    auto* waiting = new NSocket;
    clients.push_back(waiting);
    ASSERT_EQ(waiting->create(AF_INET, SOCK_STREAM, 6), kNetOk);
    // No time limit is passed here, so the close below is what ends the attempt.
    auto connecting =
        std::async(std::launch::async, [&] { return waiting->connectAddress(loopback(), port); });
    std::this_thread::sleep_for(50ms);
    waiting->close();
    ASSERT_EQ(connecting.wait_for(kSocketGenerous), std::future_status::ready);
    // Failed either way: the wait was woken, or the close came before the connect began.
    const int32 ended = connecting.get();
    EXPECT_TRUE(ended == kNetConnectFailed || ended == kNetNoSocket) << ended;
    // Released only after get has returned, because the task uses the waiting socket until then.
    for (NSocket* client : clients) client->release();
}

TEST_F(NSocketTest, closeTwiceClosesTheHandleOnce) {
    NSocket socket;
    ASSERT_EQ(socket.create(AF_INET, SOCK_DGRAM, 0), kNetOk);
    EXPECT_GE(socket.getHandle(), 0);
    socket.close();
    EXPECT_FALSE(socket.isValid());
    // The freed number is handed to the next descriptor; a second close must leave it alone.
    const int32 reused = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reused, 0);
    socket.close();
    // F_GETFD gives -1 for a closed descriptor, so another result shows that the second close did
    // not touch the reused number.
    EXPECT_NE(fcntl(reused, F_GETFD), -1);
    ::close(reused);
    // Closed is final: a new handle still reports closed, so accept returns at once.
    ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    EXPECT_TRUE(socket.isClosed());
    EXPECT_EQ(socket.accept(nullptr, nullptr, true), nullptr);
}

// True once thread tid of this process sits in poll(), read from /proc/self/task/<tid>/syscall.
bool blockedInPoll(pid_t tid) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    // The file starts with the system call number while the thread is blocked in one. For a
    // running thread it holds the word running, the extraction fails and the answer is false.
    long number = -1;
    if (!(file >> number)) return false;
#ifdef SYS_poll
    // Some architectures have no poll system call, and there the C library's poll goes through
    // ppoll, which the line below covers.
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

TEST_F(NSocketTest, aNewHandleNeverReplacesOneThatAWaitStillUses) {
    NSocket socket;
    ASSERT_EQ(socket.create(AF_INET, SOCK_DGRAM, 0), kNetOk);
    const int32 inUse = socket.getHandle();
    // Zero means that the task has not yet published its thread id.
    std::atomic<pid_t> waiter{0};
    auto waiting = std::async(std::launch::async, [&] {
        // The kernel's thread id is needed because it names the directory under /proc/self/task; a
        // std::thread::id would not match it.
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        // A limit of 0 waits without end, unlike -1, which only polls. The close further down is
        // what ends this wait.
        return socket.wait(NSocket::kWaitRead, 0);
    });
    const auto until = std::chrono::steady_clock::now() + kSocketGenerous;
    // Watches for the real blocked state instead of sleeping a fixed time, since the create below
    // tests the rule only while the wait is inside poll.
    while (!(waiter && blockedInPoll(waiter)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(waiter && blockedInPoll(waiter)) << "the wait never began";
    // Closing the waited-on handle here would hand its number to the next descriptor while the
    // wait still polls it.
    EXPECT_EQ(socket.create(AF_INET, SOCK_DGRAM, 0), kNetNoSocket);
    EXPECT_EQ(socket.getHandle(), inUse);
    EXPECT_NE(fcntl(inUse, F_GETFD), -1);
    socket.close();
    ASSERT_EQ(waiting.wait_for(kSocketGenerous), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(socket.isValid());
}

TEST_F(NSocketTest, aPortInUseFailsTheBind) {
    Listener listener;
    NSocket second;
    ASSERT_EQ(second.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    EXPECT_EQ(second.bindAddress(loopback(), listener.port), kNetBindFailed);
    // 70000 is above the highest port, 65535. Cut to 16 bits it would become 4464 and could bind
    // the wrong port, so it has to be refused.
    EXPECT_EQ(second.bindAddress(loopback(), 70000), kNetBindFailed);

    NServer server(listener.port, 6);
    server.setBindAddress(loopback());
    // A failed listen leaves the server without a valid socket and still in the binding state, and
    // accept then returns null instead of waiting.
    EXPECT_FALSE(server.listen(4));
    EXPECT_FALSE(server.getSocket().isValid());
    EXPECT_EQ(server.getState(), NServer::kBinding);
    EXPECT_EQ(server.accept(), nullptr);
}

TEST_F(NSocketTest, bufferSizesAndOptionsAnswerZeroOrOne) {
    NSocket socket;
    // The setters answer 0 for success and 1 for failure, here because there is no handle yet. The
    // size getters answer 0 in that case.
    EXPECT_EQ(socket.setNoDelay(true), 1);
    EXPECT_EQ(socket.getReceiveBufferSize(), 0);
    ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    EXPECT_EQ(socket.setNoDelay(true), 0);
    EXPECT_EQ(socket.setReceiveBufferSize(65536), 0);
    EXPECT_EQ(socket.setSendBufferSize(65536), 0);
    // Checked only as above zero because the kernel may adjust the requested size; Linux doubles
    // it.
    EXPECT_GT(socket.getReceiveBufferSize(), 0);
    EXPECT_GT(socket.getSendBufferSize(), 0);
}

// --- the loopback-only policy ---

TEST_F(NSocketTest, loopbackOnlyRefusesOutsideDestinationsAndBindsLoopback) {
    ScopedEnv policy("SEQ_NET_LOOPBACK_ONLY", "1");
    DiagLogCapture log;
    ASSERT_TRUE(isLoopbackOnly());
    EXPECT_EQ(anyLocalAddress(), loopback());
    struct Case {
        const char* destination;
        bool allowed;
    };
    for (const Case& c :
         {Case{"127.0.0.1", true}, Case{"127.255.0.9", true}, Case{"10.0.0.1", false},
          Case{"192.168.1.1", false}, Case{"255.255.255.255", false}, Case{"0.0.0.0", false}}) {
        SCOPED_TRACE(c.destination);
        // Cleared for each row, so that a logged address can only come from this call. A refusal
        // logs the destination and an allowed one does not.
        log.clear();
        EXPECT_EQ(isDestinationAllowed(address(c.destination), "connect"), c.allowed);
        EXPECT_EQ(log.contains(c.destination), !c.allowed);
    }
    // Nothing leaves the machine: the connect is refused before it starts.
    NSocket socket;
    ASSERT_EQ(socket.create(AF_INET, SOCK_STREAM, 6), kNetOk);
    log.clear();
    EXPECT_EQ(socket.connect(AF_INET, "10.0.0.1", 80), kNetRefused);
    EXPECT_TRUE(log.contains("10.0.0.1"));
    NSocket datagram;
    ASSERT_EQ(datagram.create(AF_INET, SOCK_DGRAM, 0), kNetOk);
    // A datagram has no connect step where the policy could act, so sendTo has to check the
    // destination itself.
    EXPECT_EQ(datagram.sendTo("x", 1, address("10.0.0.1"), 9), kNetRefused);

    // "All local addresses" becomes 127.0.0.1, also for a server.
    NServer server;
    ASSERT_TRUE(server.listen(1));
    uint32 bound = 0;
    ASSERT_EQ(server.getSocket().getLocalAddress(bound, nullptr), kNetOk);
    EXPECT_EQ(bound, loopback());
    NSocket other;
    ASSERT_EQ(other.create(AF_INET, SOCK_DGRAM, 0), kNetOk);
    // The policy also covers binding, and reports kNetRefused where a port in use reports
    // kNetBindFailed.
    EXPECT_EQ(other.bindAddress(address("10.0.0.1"), 0), kNetRefused);
}

TEST_F(NSocketTest, withoutThePolicyEveryDestinationIsAllowed) {
    // The cast gives all entries the type const char*; with a bare nullptr the list would have no
    // common type to deduce. The null entry stands for an unset variable.
    for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        ScopedEnv policy("SEQ_NET_LOOPBACK_ONLY", value);
        DiagLogCapture log;
        EXPECT_FALSE(isLoopbackOnly());
        EXPECT_EQ(anyLocalAddress(), htonl(INADDR_ANY));
        EXPECT_TRUE(isDestinationAllowed(address("10.0.0.1"), "connect"));
        EXPECT_TRUE(log.lines().empty());
    }
}

// --- the resolver ---

TEST_F(NSocketTest, theResolverCanBeReplacedAndPutBack) {
    // setNameResolver returns the function it replaces. Null is stored like any other value, as
    // the next exchange shows by returning it, and the fake must be back before the lookups below.
    NResolverFunction previous = setNameResolver(nullptr);
    EXPECT_EQ(previous, &FakeResolver::resolve);
    EXPECT_EQ(setNameResolver(previous), nullptr);
    uint32 value = 0;
    FakeResolver::calls = 0;
    EXPECT_TRUE(resolveHostToAddress("peer.test", 6, value));
    EXPECT_EQ(value, loopback());
    EXPECT_TRUE(resolveHostToAddress("127.0.0.7", 6, value));
    EXPECT_EQ(value, address("127.0.0.7"));
    EXPECT_EQ(FakeResolver::calls.load(), 1);
    String name;
    EXPECT_TRUE(resolveAddressToName(address("127.0.0.3"), name));
    EXPECT_EQ(std::string(name.text8()), "loopback.test");
    EXPECT_FALSE(resolveAddressToName(address("10.0.0.1"), name));
}

// --- the server ---

TEST_F(NSocketTest, aServerHandsOutConnectionsAndEndsAcceptOnClose) {
    NServer server;
    EXPECT_EQ(server.getState(), NServer::kCreated);
    server.setBindAddress(loopback());
    ASSERT_TRUE(server.listen(4));
    EXPECT_EQ(server.getState(), NServer::kListening);
    // No port was given, so the real number is known only once listen has bound the socket.
    const int32 port = server.getPort();
    ASSERT_GT(port, 0);
    auto* client = new NStream;
    ASSERT_TRUE(client->open("127.0.0.1", port, 6));
    NStream* accepted = server.accept();
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->getState(), 0);
    EXPECT_EQ(accepted->getPeerPortNumber(), client->getLocalPortNumber());
    accepted->release();
    client->release();

    auto waiting = std::async(std::launch::async, [&] { return server.accept(); });
    // As with a plain socket, the pause lets the task reach accept before close ends it.
    std::this_thread::sleep_for(50ms);
    server.close();
    ASSERT_EQ(waiting.wait_for(kSocketGenerous), std::future_status::ready);
    EXPECT_EQ(waiting.get(), nullptr);
    EXPECT_EQ(server.getState(), NServer::kClosed);
}

TEST_F(NSocketTest, serverNamesComeFromTheReverseLookupOnce) {
    struct Case {
        bool lookups;
        const char* hostName;
        const char* address;
    };
    for (const Case& c : {Case{true, "loopback.test", "127.0.0.1"}, Case{false, "", ""}}) {
        SCOPED_TRACE(c.lookups ? "lookups on" : "lookups off");
        setReverseLookupsEnabled(c.lookups);
        NServer server;
        server.setBindAddress(loopback());
        ASSERT_TRUE(server.listen(1));
        // Reset after listen, so that only the two getters below are counted. At most one call is
        // allowed for both, so the second getter must reuse the result of the first.
        FakeResolver::calls = 0;
        EXPECT_EQ(std::string(server.getHostName().text8()), c.hostName);
        EXPECT_EQ(std::string(server.getAddress().text8()), c.address);
        EXPECT_LE(FakeResolver::calls.load(), 1);
    }
    // The switch outlives the test, and the last row left it off.
    setReverseLookupsEnabled(true);
}

TEST_F(NSocketTest, registeredSocketClassesAreCreatedByName) {
    FUnknown* socket = ClassFactory::instance()->createInstance("NSocket");
    ASSERT_NE(socket, nullptr);
    // A socket made by name has no handle until create is called, whereas the server below already
    // has a valid one in its created state.
    EXPECT_FALSE(static_cast<NSocket*>(castToCmObject(socket))->isValid());
    socket->release();
    FUnknown* server = ClassFactory::instance()->createInstance("NServer");
    ASSERT_NE(server, nullptr);
    auto* made = static_cast<NServer*>(castToCmObject(server));
    EXPECT_EQ(made->getState(), NServer::kCreated);
    EXPECT_TRUE(made->getSocket().isValid());
    server->release();
}

// --- local host information ---

TEST_F(NSocketTest, hostInfoAnswersTheSameAddressesEachTime) {
    FUnknown* made = ClassFactory::instance()->createInstance(IHostInfo::iid);
    ASSERT_NE(made, nullptr);
    auto* info = static_cast<IHostInfo*>(made);
    // One slot more than the maximum, so that a full list still ends with a null entry.
    char8* first[IHostInfo::kMaxAddresses + 1] = {};
    char8* name = nullptr;
    ASSERT_EQ(info->getAddresses(first, &name), kResultOk);
    ASSERT_NE(name, nullptr);
    // The last byte is kept out of the call and stays zero, because gethostname need not terminate
    // a name that it cuts short.
    char8 own[128] = {};
    ASSERT_EQ(gethostname(own, sizeof(own) - 1), 0);
    EXPECT_EQ(std::string(name), own);
    std::vector<std::string> texts;
    // Copies the texts, so the comparison at the end does not depend on what the second call does
    // to the first call's pointers.
    for (int32 i = 0; i <= IHostInfo::kMaxAddresses && first[i]; i++) texts.emplace_back(first[i]);
    ASSERT_FALSE(texts.empty()) << "at least the loopback interface is up";
    EXPECT_LE(texts.size(), static_cast<size_t>(IHostInfo::kMaxAddresses));
    bool seenLoopback = false;
    for (const std::string& text : texts) {
        uint32 value = 0;
        EXPECT_TRUE(parseDottedAddress(text.c_str(), value)) << text;
        // Loopback addresses come after every other one.
        if (isLoopbackAddress(value))
            seenLoopback = true;
        else
            EXPECT_FALSE(seenLoopback) << text << " after a loopback address";
    }
    char8* second[IHostInfo::kMaxAddresses + 1] = {};
    ASSERT_EQ(info->getAddresses(second, &name), kResultOk);
    std::vector<std::string> again;
    for (int32 i = 0; i <= IHostInfo::kMaxAddresses && second[i]; i++) again.emplace_back(second[i]);
    EXPECT_EQ(again, texts);
    made->release();
}

TEST_F(NSocketTest, hostInfoWithoutSocketsAnswersNothing) {
    // The flag is off only while the object is constructed. The object still answers nothing after
    // the flag is back on, so it settles its state at construction.
    setSocketsReady(false);
    auto* info = new NHostInfo;
    setSocketsReady(true);
    char8* list[IHostInfo::kMaxAddresses + 1];
    // A pointer value that is not null and is never followed, so the checks below prove that the
    // call overwrites both outputs even when it has nothing to report.
    list[0] = reinterpret_cast<char8*>(1);
    char8* name = reinterpret_cast<char8*>(1);
    EXPECT_EQ(info->getAddresses(list, &name), kResultFalse);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(name, nullptr);
    info->release();
    CmArray addresses;
    String host;
    // The static call needs no object and works again now that the flag is back on.
    ASSERT_TRUE(NHostInfo::getLocalHost(addresses, host));
    EXPECT_EQ(addresses.getOwnership(), CmContainer::kOwning);
    EXPECT_GT(addresses.count(), 0);
}

} // namespace
