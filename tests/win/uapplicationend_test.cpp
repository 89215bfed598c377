// How the application ends: the network messenger says goodbye while the socket layer is still
// up, the window manager goes with the application, and no posted message outlives it (unless a
// newer application still runs); and the identity a new application keeps.
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/net/nmessenger.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/net/nsocket.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/loopbackaddress.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

// The literal's closing zero counts in sizeof, so both uses pass one byte less; sender and
// listener need the same bytes for the goodbye to be accepted.
const uint8 kEndingSecret[] = "the secret the ending application shares";

// Runs its start-up without a main loop.
class QuietApplication : public UApplication {
public:
    explicit QuietApplication(const char16* name = nullptr) : UApplication(1, name) {}

protected:
    void runMainLoop() override {}
};

class ApplicationEnd : public ::testing::Test {
protected:
    void SetUp() override { discardProcedures(); }
    // A test can end with the socket layer marked down and no messenger published. Both are
    // process-wide, so they are put back here for the tests that follow.
    void TearDown() override {
        discardProcedures();
        setSocketsReady(true);
        FMessenger::publish();
    }

    FakeEventHandler platform;
};

// A UDP socket on address:port that waits at most 100 ms per receive; -1 when that fails.
int datagramListener(uint32 address, uint16 port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The address is stored as given and so must already be in network byte order, while the port
    // comes in host order and is converted.
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    timeval wait{0, 100000};
    // When socket() fails, the condition stops at its first part and the -1 is returned as it is;
    // a failed bind or timeout setting closes the descriptor first.
    if (fd >= 0 && (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
                    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

TEST_F(ApplicationEnd, thePeersHearTheGoodbyeBeforeTheSocketLayerCloses) {
    const uint32 own = processloopback::testAddress(21);
    const uint32 peer = processloopback::testAddress(22);
    NMessengerConfig config;
    config.bindAddress = own;
    config.hostName = "ending-host";
    config.addresses = {processloopback::addressText(own)};
    config.announcementTargets = {peer};
    // Bound before the messenger starts, since a datagram sent to a port nobody listens on is
    // lost.
    const int listener = datagramListener(peer, static_cast<uint16>(config.broadcastPort));
    ASSERT_GE(listener, 0);
    // The socket layer's shut-down procedure, as the program has it.
    OneTimeProcedure socketsDown(false, &NSocket::shutDown, "NSocket", 50);
    // Made outside the inner block so that it outlives the application, whose end must bring out
    // the goodbye; the test's own reference is released near the bottom.
    auto* messenger = new NMessenger;
    messenger->setConfig(config);
    ASSERT_TRUE(messenger->setSharedSecret(kEndingSecret, sizeof(kEndingSecret) - 1));
    {
        SharedPtr<QuietApplication> app = SharedPtr<QuietApplication>::adopt(new QuietApplication);
        ASSERT_TRUE(messenger->start());
        app->run();
        EXPECT_TRUE(socketsReady()) << "the socket layer went down when the main loop ended";
    }
    // Leaving the block dropped the last reference to the application, and with that socketsDown
    // ran; a goodbye found below must have been sent before that.
    EXPECT_FALSE(socketsReady());
    NMessageAuth auth;
    ASSERT_TRUE(auth.setSecret(kEndingSecret, sizeof(kEndingSecret) - 1));
    bool bye = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each recv gives up after 100 ms, so complete silence takes about 100 passes to use up the 10
    // seconds. Other datagrams may come first, so reading goes on until one parses with bye set.
    while (!bye && std::chrono::steady_clock::now() < deadline) {
        uint8 datagram[kNetMaxDatagram];
        const ssize_t length = ::recv(listener, datagram, sizeof(datagram), 0);
        NDatagramFields fields;
        const char8* reason = nullptr;
        // A timeout makes recv return -1, which has to be ruled out before the cast to size_t
        // turns it into a huge length.
        if (length > 0 && parseNetDatagram(datagram, static_cast<size_t>(length), auth, NMessageAuth::now(),
                                           fields, reason))
            bye = fields.bye;
    }
    ::close(listener);
    messenger->release();
    EXPECT_TRUE(bye) << "no bye reached the peer";
}

TEST_F(ApplicationEnd, theWindowManagerAndThePostedMessagesGoWithTheApplication) {
    UWindowManager* manager = nullptr;
    auto* receiver = new CmObject;
    {
        SharedPtr<QuietApplication> app = SharedPtr<QuietApplication>::adopt(new QuietApplication);
        manager = UWindowManager::instance();
        ASSERT_NE(manager, nullptr);
        // The extra reference keeps the manager alive past the application, so its count can still
        // be read and its address cannot be reused by the next manager, which would spoil the
        // comparison below.
        manager->addRef();
        // Marks the old manager's state, so that false from the next one shows a fresh start.
        manager->setDocumentOpen(true);
        ASSERT_NE(FMessenger::instance(), nullptr);
        FMessenger::instance()->postMessage(receiver, new FMessage("Undelivered"));
        EXPECT_EQ(receiver->getRefCount(), 2) << "the queued message holds the receiver";
    }
    // The application let go of its manager; the next one starts with a fresh state.
    EXPECT_EQ(manager->getRefCount(), 1);
    UWindowManager* next = UWindowManager::instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, manager);
    EXPECT_FALSE(next->isDocumentOpen());
    manager->release();
    // Nothing is delivered or queued after the application: the message went at its end.
    EXPECT_EQ(FMessenger::instance(), nullptr);
    EXPECT_EQ(receiver->getRefCount(), 1);
    receiver->release();
    // A later application reaches the messenger again.
    SharedPtr<QuietApplication> later = SharedPtr<QuietApplication>::adopt(new QuietApplication);
    EXPECT_NE(FMessenger::instance(), nullptr);
}

TEST_F(ApplicationEnd, anApplicationReleasedAfterANewerOneLeavesItTheMessenger) {
    SharedPtr<QuietApplication> older = SharedPtr<QuietApplication>::adopt(new QuietApplication);
    SharedPtr<QuietApplication> newer = SharedPtr<QuietApplication>::adopt(new QuietApplication);
    auto* receiver = new CmObject;
    FMessenger::instance()->postMessage(receiver, new FMessage("ForTheNewer"));
    // The older application goes while the newer one still runs: the messenger and its queue must
    // survive this. They go with newer, which also drops the reference the queued message holds on
    // receiver.
    older = nullptr;
    ASSERT_NE(FMessenger::instance(), nullptr);
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(receiver, "ForTheNewer"));
    newer = nullptr;
    EXPECT_EQ(FMessenger::instance(), nullptr);
    EXPECT_EQ(receiver->getRefCount(), 1);
    receiver->release();
}

TEST_F(ApplicationEnd, aNewApplicationKeepsItsNameInBothFormsAndAnEmptyFolder) {
    struct Case {
        const char* what;
        const char16* given;
        const char16* name;
        const char8* narrow; // in the program's 8-bit code page
    };
    // U+00C4 becomes the byte 0xC4 and the euro sign U+20AC the byte 0x80, so the 8-bit form is a
    // real conversion: cutting off the high byte would give 0xAC for the euro.
    const Case cases[] = {
        {"the product", u"Marrick Live", u"Marrick Live", "Marrick Live"},
        {"beyond ASCII", u"Tonstudio \u00C4 \u20AC", u"Tonstudio \u00C4 \u20AC", "Tonstudio \xC4 \x80"},
        {"none given", nullptr, u"Application", "Application"},
    };
    for (const Case& c : cases) {
        SharedPtr<QuietApplication> app = SharedPtr<QuietApplication>::adopt(new QuietApplication(c.given));
        EXPECT_EQ(app->getName(), String(c.name)) << c.what;
        EXPECT_STREQ(app->getName8(), c.narrow) << c.what;
        String folder;
        app->getApplicationFolder().getFullPath(folder);
        EXPECT_TRUE(folder.isEmpty()) << c.what << ": " << folder.text8();
    }
}
