#include "sequencer/win/plat/instancesocket.h"

#include "sequencer/win/plat/atomtable.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/headlessseam.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace plat;

namespace {

constexpr uint32 kReady = 0x5EA1AB1Eu;
constexpr HWnd kInstanceFrame = 0x777;

class Instance : public HeadlessSeamTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.ok());
        folder = runtime.native;
        path = folder + "/marrick.sock";
        HeadlessSeamTest::SetUp();
    }

    // A first instance whose frame answers the readiness query with `answer`.
    std::unique_ptr<InstanceSocket> first(uint32 answer, uint32 uid = ::getuid()) {
        auto socket = std::make_unique<InstanceSocket>(path, kReady, uid);
        EXPECT_EQ(socket->initialize(u"", ""), InstanceSocket::Outcome::First);
        socket->setFrame(kInstanceFrame);
        socket->setFrameMessages(
            [answer, this](uint32 message, uint64, int64) {
                queries += message == WM_USER + 44;
                return static_cast<int64>(answer);
            },
            [](uint32 message, uint64 wParam, int64 lParam) {
                return postMessage(kInstanceFrame, message, wParam, lParam);
            });
        return socket;
    }

    // Runs a second instance on another thread while this one pumps its loop.
    InstanceSocket::Outcome second(std::u16string document, std::string token = "", uint32 uid = ::getuid()) {
        std::atomic<bool> done{false};
        InstanceSocket::Outcome outcome = InstanceSocket::Outcome::First;
        std::thread other([&] {
            InstanceSocket socket(path, kReady, uid);
            outcome = socket.initialize(document, token);
            done = true;
            wake();
        });
        const uint64 heartbeat = setTimer(0, 0, 20, nullptr);
        const uint32 end = getTickCount() + 3000;
        Msg msg;
        while (!done && static_cast<int32>(getTickCount() - end) < 0) {
            if (!getMessage(msg)) break;
            if (msg.message == WM_USER + 42) handedOver.push_back(takeAtom(static_cast<uint16>(msg.wParam)));
        }
        other.join();
        // What the second wrote before it ended may still wait in the socket.
        for (int i = 0; i < 5 && peekMessage(msg, 0, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == WM_USER + 42) handedOver.push_back(takeAtom(static_cast<uint16>(msg.wParam)));
        }
        pumpFor(30);
        killTimer(0, heartbeat);
        return outcome;
    }

    void pumpFor(uint32 ms) {
        const uint32 end = getTickCount() + ms;
        Msg msg;
        while (static_cast<int32>(getTickCount() - end) < 0) {
            if (!peekMessage(msg, 0, 0, 0, PM_REMOVE)) {
                std::this_thread::yield();
                continue;
            }
            if (msg.message == WM_USER + 42) handedOver.push_back(takeAtom(static_cast<uint16>(msg.wParam)));
        }
    }

    static std::u16string takeAtom(uint16 atom) {
        char16 name[521];
        const uint32 n = globalGetAtomName(atom, name, 521);
        globalDeleteAtom(atom);
        return std::u16string(name, n);
    }

    TempFolder runtime{"seam-runtime"}; // stands in for $XDG_RUNTIME_DIR
    std::string folder;
    std::string path;
    int queries = 0;
    std::vector<std::u16string> handedOver;
};

} // namespace

TEST_F(Instance, secondStartHandsItsDocumentAndTokenToAReadyFirst) {
    auto running = first(kReady);
    EXPECT_TRUE(running->listening());
    EXPECT_EQ(second(u"/home/engineer/Show 1.rlpr", "token-42"), InstanceSocket::Outcome::HandedOver);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(handedOver, std::vector<std::u16string>{u"/home/engineer/Show 1.rlpr"});
    EXPECT_EQ(running->activationToken(), "token-42");
}

TEST_F(Instance, firstThatIsNotReadyLetsTheSecondRunSeparately) {
    auto running = first(0);
    EXPECT_EQ(second(u"/tmp/a.rlpr"), InstanceSocket::Outcome::Separate);
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(Instance, secondWithoutDocumentOnlyActivates) {
    auto running = first(kReady);
    EXPECT_EQ(second(u"", "tok"), InstanceSocket::Outcome::HandedOver);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(running->activationToken(), "tok");
}

TEST_F(Instance, staleSocketOfACrashedInstanceIsReplaced) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // bound, never listening: what a crash leaves behind
    InstanceSocket socket(path, kReady, ::getuid());
    EXPECT_EQ(socket.initialize(u"", ""), InstanceSocket::Outcome::First);
    EXPECT_TRUE(socket.listening());
}

TEST_F(Instance, somethingElseAtTheSocketPathIsLeftAlone) {
    ::close(::creat(path.c_str(), 0600));
    InstanceSocket socket(path, kReady, ::getuid());
    EXPECT_EQ(socket.initialize(u"", ""), InstanceSocket::Outcome::Separate);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// Both sides check who is at the other end: a first instance serves only its own user,
// and a second start hands its document to no one else.
TEST_F(Instance, peerOfAnotherUserIsRefused) {
    {
        auto running = first(kReady, ::getuid() + 1);
        EXPECT_EQ(second(u"/tmp/a.rlpr"), InstanceSocket::Outcome::Separate);
        EXPECT_EQ(queries, 0);
    }
    auto running = first(kReady);
    EXPECT_EQ(second(u"/tmp/a.rlpr", "", ::getuid() + 1), InstanceSocket::Outcome::Separate);
    EXPECT_EQ(queries, 0);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(Instance, malformedMessagesDropTheConnectionButNotTheServer) {
    auto running = first(kReady);
    struct Case {
        const char* name;
        std::vector<uint32> words; // kind, length, payload words
    };
    const Case cases[] = {
        {"document longer than the frame reads", {3, 5000}},
        {"odd document length", {3, 3, 0x00410041}},
        {"unknown kind", {9, 0}},
        {"ready query with payload", {1, 4, 0}},
    };
    for (const Case& c : cases) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << c.name;
        ASSERT_EQ(::send(fd, c.words.data(), c.words.size() * 4, MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.words.size() * 4));
        // The first instance reads inside its loop; pump until it has hung up on us.
        const uint32 end = getTickCount() + 2000;
        bool closed = false;
        while (!closed && static_cast<int32>(getTickCount() - end) < 0) {
            Msg msg;
            peekMessage(msg, 0, 0, 0, PM_NOREMOVE);
            char byte;
            closed = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        }
        EXPECT_TRUE(closed) << c.name << ": the connection stays open";
        ::close(fd);
    }
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(second(u"/tmp/b.rlpr"), InstanceSocket::Outcome::HandedOver);
    EXPECT_EQ(handedOver, std::vector<std::u16string>{u"/tmp/b.rlpr"});
}

TEST_F(Instance, socketLivesOnlyInAPrivateRuntimeFolder) {
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(InstanceSocket::socketPath("marrick"), "");
    runtimeFolder.set(folder.c_str());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(InstanceSocket::socketPath("marrick"), folder + "/marrick.sock");
    EXPECT_EQ(InstanceSocket::socketPath("../x"), "");
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(InstanceSocket::socketPath("marrick"), "");
    ::chmod(folder.c_str(), 0700);
}

TEST_F(Instance, closingTheFirstRemovesItsSocket) {
    {
        auto running = first(kReady);
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
    }
    struct stat st {};
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}
