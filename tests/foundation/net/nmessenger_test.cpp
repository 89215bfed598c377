// The network messenger on loopback: instances with one shared secret find each other, carry
// messages and say bye; an instance with another secret and forged datagrams and frames are
// refused with a log line, after which valid data still arrives.
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/net/nmessenger.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/loopbackaddress.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadsrefused.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Callers pass sizeof - 1, which leaves the closing NUL out of the secret. Both texts are longer
// than the 16 bytes that setSharedSecret demands.
const uint8 kSecret[] = "the shared secret of the test instances";
const uint8 kOtherSecret[] = "another secret that is long enough";

using processloopback::addressText;
using processloopback::testAddress;

// Runs the main thread's message delivery until condition holds (or a generous time passed).
bool pumpUntil(const std::function<bool()>& condition, int32 seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Dispatched before the condition is tested, so a message already waiting is seen in the
        // first round, and on the calling thread. The instance is asked for anew each time and may
        // be null.
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Records what reaches it, with the thread it was delivered on.
class NetMessengerRecorder : public CmObject {
public:
    // Holds copies of what the checks need, so that nothing refers to the message after its
    // delivery.
    struct Entry {
        std::string id;
        std::string address;
        std::string note;
        std::thread::id thread;
        std::string ip;
        std::string host;
        int64 sendStamp;
        int64 receiveStamp;
    };

    // Runs inside dispatchMessages on the thread that pumps, which is why entries needs no lock.
    // The first test compares the recorded thread id with its own to hold the messenger to that.
    int32 handleMessage(FMessage* message) override {
        Entry entry{message->getID(),
                    textAttribute(*message, kMsgRemoteIPAddr),
                    textAttribute(*message, "note"),
                    std::this_thread::get_id(),
                    textAttribute(*message, "IP"),
                    textAttribute(*message, "Host"),
                    message->getInt(kNetSendStampAttribute),
                    message->getInt(kNetReceiveStampAttribute)};
        entries.push_back(entry);
        return 1;
    }
    bool has(const std::string& id) const {
        for (const Entry& entry : entries)
            if (entry.id == id) return true;
        return false;
    }
    // Some attributes are CmString objects and others plain 8-bit strings, so both forms are
    // tried; an attribute that is neither gives "".
    static std::string textAttribute(FMessage& message, const char8* name) {
        CmObject* object = message.getObject(name);
        if (object && object->isTypeOf("CmString", true)) return static_cast<CmString*>(object)->getText8();
        const char8* text = message.getString8(name);
        return text ? text : "";
    }

    std::vector<Entry> entries;
};

// Always reports the same value, so a test can foretell the stamp and tell the two ends of a
// transfer apart.
class FixedClock : public NMessengerClock {
public:
    explicit FixedClock(int64 value) : value(value) {}
    bool getTime(int64& out) override {
        out = value;
        return true;
    }
    const int64 value;
};

// Describes an instance that lives on its own loopback address and announces itself to the listed
// addresses alone. Different host numbers let several instances use the same fixed ports, 6990 and
// 6991, in one process.
NMessengerConfig configFor(int32 host, const std::string& name, const std::vector<int32>& targets) {
    NMessengerConfig config;
    config.bindAddress = testAddress(host);
    config.hostName = name;
    config.addresses = {addressText(testAddress(host))};
    // Cleared so that no target of a default configuration is left beside those the test names.
    config.announcementTargets.clear();
    for (int32 target : targets) config.announcementTargets.push_back(testAddress(target));
    return config;
}

// Returns a messenger that is not started yet; the caller ends it with releaseMessenger. A refused
// secret is noted as a failure, but the messenger is still returned.
NMessenger* makeMessenger(const NMessengerConfig& config, const uint8* secret, int32 length) {
    auto* messenger = new NMessenger;
    messenger->setConfig(config);
    EXPECT_TRUE(messenger->setSharedSecret(secret, length));
    return messenger;
}

// Ends a messenger as the program does before it lets go: its threads stop, and the messages
// still queued for it (each holds a reference) are cancelled, so the release destroys it here
// and no receiver thread outlives the test.
void releaseMessenger(NMessenger* messenger) {
    // stop has to come first: a receiver still running could queue another message after the
    // cancel.
    messenger->stop();
    if (FMessenger* queue = FMessenger::instance()) queue->cancelMessages(messenger);
    messenger->release();
}

// The caller gets a reference of its own and has to release it.
FMessage* noteMessage(const char8* text) {
    auto* message = new FMessage("HMTestNote");
    message->setObject("note", new CmString(text), 1);
    return message;
}

// address is in network byte order already, port in host order; only the port is converted.
sockaddr_in endpoint(uint32 address, uint16 port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = address;
    out.sin_port = htons(port);
    return out;
}

// A socket of type bound to address:port (port 0: any); -1 when that fails.
int boundSocket(int type, uint32 address, uint16 port = 0) {
    int fd = ::socket(AF_INET, type, 0);
    sockaddr_in local = endpoint(address, port);
    // Binding also fixes the source address of what is sent, which lets a test choose the sender
    // that the messenger will see.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Three instances in one process: A and B share a secret, C has another. A and B must end up with
// one peer each, C with none, before a message is sent.
TEST(NMessenger, instancesWithOneSecretFindEachOtherAndCarryMessages) {
    DiagLogCapture log;
    const std::string addressA = addressText(testAddress(2));
    const std::string addressB = addressText(testAddress(3));
    // Each instance announces itself to both of the others, so C is left out because of its secret
    // and not because it was never told.
    NMessenger* a = makeMessenger(configFor(2, "hm-host-a", {3, 4}), kSecret, sizeof(kSecret) - 1);
    NMessenger* b = makeMessenger(configFor(3, "hm-host-b", {2, 4}), kSecret, sizeof(kSecret) - 1);
    NMessenger* c = makeMessenger(configFor(4, "hm-host-c", {2, 3}), kOtherSecret, sizeof(kOtherSecret) - 1);
    NetMessengerRecorder receiver;
    // The name under which A's message asks for its receiver. The registration refers to an object
    // on the stack and is taken back at the end of the test.
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("HMReceiverB", &receiver));

    ASSERT_TRUE(a->start());
    ASSERT_TRUE(b->start());
    ASSERT_TRUE(c->start());
    // B's announcement reaches A, which adds B and says hallo over TCP; B then adds A.
    EXPECT_TRUE(
        pumpUntil([&] { return a->hasPeer(addressB.c_str(), 6991) && b->hasPeer(addressA.c_str(), 6991); }));
    // The third instance started last: its announcement is refused by both.
    EXPECT_TRUE(pumpUntil([&] { return log.count("wrong authentication tag") >= 2; }));
    EXPECT_EQ(a->countPeers(), 1);
    EXPECT_EQ(b->countPeers(), 1);
    EXPECT_EQ(c->countPeers(), 0);

    // Different values for the two ends show that the send stamp comes from A's clock and the
    // receive stamp from B's.
    auto* sendClock = new FixedClock(111);
    auto* receiveClock = new FixedClock(222);
    a->setClock(sendClock);
    b->setClock(receiveClock);
    // The messengers keep references of their own, so the test can let go of its references right
    // after setClock.
    sendClock->release();
    receiveClock->release();
    FMessage* note = noteMessage("hello over there");
    a->sendToAll("HMReceiverB", note);
    // The stamp goes on the send's own copy, never on the caller's message.
    EXPECT_FALSE(note->hasAttribute(kNetSendStampAttribute));
    EXPECT_TRUE(pumpUntil([&] { return receiver.has("HMTestNote"); }));
    // Exactly one entry: B is A's only peer, so sendToAll must deliver the note once.
    ASSERT_EQ(receiver.entries.size(), 1u);
    EXPECT_EQ(receiver.entries[0].note, "hello over there");
    // All instances share one process and one message queue, so it is this address that shows the
    // note came over the network from A.
    EXPECT_EQ(receiver.entries[0].address, addressA);
    EXPECT_EQ(receiver.entries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(receiver.entries[0].sendStamp, 111);
    EXPECT_EQ(receiver.entries[0].receiveStamp, 222);
    // Checked again after delivery, since the stamping may take place on another thread after
    // sendToAll has returned.
    EXPECT_FALSE(note->hasAttribute(kNetSendStampAttribute));
    note->release();

    // B's bye makes A drop it.
    b->stop();
    EXPECT_TRUE(pumpUntil([&] { return !a->hasPeer(addressB.c_str(), 6991); }));
    EXPECT_EQ(c->countPeers(), 0);
    // A piece of kSecret: no log line may quote the secret.
    EXPECT_FALSE(log.contains("secret of the test"));

    // receiver is a local object, so it is unregistered before it goes out of scope.
    FMessenger::instance()->unregisterReceiver("HMReceiverB");
    releaseMessenger(c);
    releaseMessenger(b);
    releaseMessenger(a);
}

// The messenger is never started here: the datagram is built in memory and passed to
// handleDatagram, so the test needs neither sockets nor ports.
TEST(NMessenger, announcementsBecomeOneMessagePerAddress) {
    NMessenger* messenger = makeMessenger(configFor(10, "hm-host-parse", {11}), kSecret, sizeof(kSecret) - 1);
    NMessageAuth auth;
    auth.setSecret(kSecret, sizeof(kSecret) - 1);
    NetMessengerRecorder listener;
    messenger->addListener(&listener);
    NDatagramFields fields;
    // Fields are separated by spaces, so the space in the name travels as an underscore,
    // "Live_Recorder", and is turned back when the datagram is parsed.
    fields.name = "Live Recorder";
    fields.version = "1.0.2";
    fields.port = 6991;
    fields.host = "studio-pc";
    const std::string first = addressText(testAddress(12));
    const std::string second = addressText(testAddress(13));
    fields.addresses = {first, second};
    std::vector<uint8> datagram;
    ASSERT_TRUE(buildNetDatagram(fields, auth, datagram));
    const std::string text(datagram.begin(), datagram.end());
    // Position 0 means that the datagram begins with this text; the authentication trailer comes
    // after it.
    EXPECT_EQ(text.find("pock...pock...TOLVANE Live_Recorder 1.0.2 6991 studio-pc " + first + " " + second),
              0u);
    messenger->handleDatagram(datagram.data(), datagram.size(), "127.0.0.9");
    ASSERT_TRUE(pumpUntil([&] { return listener.entries.size() == 2; }));
    EXPECT_EQ(listener.entries[0].id, kNetAvailableMessage);
    EXPECT_EQ(listener.entries[0].address, first);
    EXPECT_EQ(listener.entries[1].id, kNetAvailableMessage);
    EXPECT_EQ(listener.entries[1].address, second);

    // However many addresses a host has, the datagram stays within its bound.
    fields.addresses.clear();
    for (int32 i = 0; i < 40; i++) fields.addresses.push_back("127.200.100." + std::to_string(100 + i));
    ASSERT_TRUE(buildNetDatagram(fields, auth, datagram));
    EXPECT_LE(datagram.size(), static_cast<size_t>(kNetMaxDatagram));
    NDatagramFields parsed;
    const char8* reason = nullptr;
    ASSERT_TRUE(
        parseNetDatagram(datagram.data(), datagram.size(), auth, NMessageAuth::now(), parsed, reason));
    EXPECT_EQ(parsed.addresses.size(), static_cast<size_t>(kNetMaxAddresses));
    EXPECT_EQ(parsed.name, "Live Recorder");
    // A host name cannot be cut as the list can: 2000 characters alone exceed the bound of 1024
    // bytes, so building must fail.
    fields.host = std::string(2000, 'h');
    EXPECT_FALSE(buildNetDatagram(fields, auth, datagram));

    // The listener is on the stack and must be taken out before it is destroyed.
    messenger->removeListener(&listener);
    releaseMessenger(messenger);
}

TEST(NMessenger, broadcastPortInUseIsLoggedOnceAndStopStillEnds) {
    const uint32 address = testAddress(14);
    // Holds the datagram port of this address before the messenger starts. The message port 6991
    // is a TCP port and stays free, so start() can still succeed.
    int holder = boundSocket(SOCK_DGRAM, address, 6990);
    ASSERT_GE(holder, 0);
    DiagLogCapture log;
    NMessenger* messenger = makeMessenger(configFor(14, "hm-host-busy", {15}), kSecret, sizeof(kSecret) - 1);
    // The message port still works.
    EXPECT_TRUE(messenger->start());
    ASSERT_TRUE(pumpUntil([&] { return log.contains("broadcast port 6990 cannot be bound"); }));
    // Leaves time for further attempts to bind; had each of them been logged, the count below
    // would be more than 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.count("broadcast port 6990 cannot be bound"), 1u);
    messenger->stop();
    EXPECT_FALSE(messenger->isStarted());
    // A receiver that never got its port must still notice the stop and end in time.
    EXPECT_FALSE(log.contains("did not end"));
    releaseMessenger(messenger);
    ::close(holder);
}

// Names 127.0.0.7 "loopback.test"; nothing else resolves.
bool loopbackNames(NNameQuery& query) {
    if (!query.reverse || query.address != htonl(0x7F000007)) return false;
    std::snprintf(query.name, sizeof(query.name), "loopback.test");
    return true;
}

TEST(NMessenger, namesAreResolvedOnTheNameServerAndPosted) {
    NResolverFunction previous = setNameResolver(&loopbackNames);
    auto* messenger = new NMessenger;
    struct Case {
        const char8* address;
        const char* host;
    } cases[] = {
        {"127.0.0.7", "loopback.test"}, {"127.0.0.8", "127.0.0.8"}, {"not an address", "not an address"}};
    for (const Case& c : cases) {
        // A new listener for each case, so that the single entry expected below can only be the
        // answer to this one.
        NetMessengerRecorder listener;
        // false for all three cases: the answer is not there when the call returns and has to be
        // pumped for.
        EXPECT_FALSE(messenger->resolveNameAsync(c.address, &listener));
        ASSERT_TRUE(pumpUntil([&] { return listener.has(kIpToNameResult); })) << c.address;
        ASSERT_EQ(listener.entries.size(), 1u);
        EXPECT_EQ(listener.entries[0].host, c.host) << c.address;
        EXPECT_EQ(listener.entries[0].ip, c.address);
    }
    releaseMessenger(messenger);
    setNameResolver(previous);
}

// The message copies the object it is given: another pointer, equal content. A clone of the
// message shares that copy by reference count, which goes to 2 and falls back to 1 when the clone
// is released.
TEST(NMessage, keepsAnOwnCopyOfItsObjectSharedByItsCopies) {
    CmString source("payload");
    NMessage message("HMOwned", &source);
    ASSERT_NE(message.getOwnedObject(), nullptr);
    EXPECT_NE(message.getOwnedObject(), &source);
    EXPECT_TRUE(message.getOwnedObject()->isEqual(&source));
    CmObject* copy = message.clone();
    EXPECT_EQ(static_cast<NMessage*>(copy)->getOwnedObject(), message.getOwnedObject());
    EXPECT_EQ(message.getOwnedObject()->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(message.getOwnedObject()->getRefCount(), 1);
}

TEST(NMessenger, theSecretComesFromTheUsersOwnKeyFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Makes the lookup of the key file end in the temporary folder, never in the real user's
    // configuration.
    ScopedEnv config("XDG_CONFIG_HOME", temp.native);
    FNPath::setApplicationFolderNames(u"HMMaker", u"HMApp");
    temp.makeFolder("HMMaker");
    // The application's folder is its name with "_64" added, so HMApp becomes HMApp_64.
    temp.makeFolder("HMMaker/HMApp_64");
    temp.makeFolder("HMMaker/HMApp_64/Keys");
    const std::string keyFile = "HMMaker/HMApp_64/Keys/NMessenger.key";
    // The order matters: no case removes the key file, so the one without a file must stay first.
    // In each refused case a single thing is wrong: there is no file, the group may read it
    // (0640), or it holds 8 bytes instead of at least 16.
    struct Case {
        const char* what;
        const char* content; // null: no key file
        mode_t mode;
        bool started;
        const char* line;
    } cases[] = {
        {"no key file", nullptr, 0600, false, "no shared secret"},
        {"readable by the group", "a secret that the group may read", 0640, false, "NMessenger.key refused"},
        {"too short", "tiny-key", 0600, false, "shorter than 16 bytes"},
        {"the user's alone", "a secret of the user alone, 0600", 0600, true, nullptr},
    };
    for (const Case& c : cases) {
        if (c.content) {
            temp.writeFile(keyFile, c.content);
            // Sets the mode explicitly, so that the result does not depend on the umask of the
            // test run.
            ASSERT_EQ(::chmod(temp.nativeOf(keyFile).c_str(), c.mode), 0);
        }
        DiagLogCapture log;
        auto* messenger = new NMessenger;
        // No setSharedSecret here, so start() has to take the secret from the key file.
        messenger->setConfig(configFor(8, "hm-host-keys", {9}));
        EXPECT_EQ(messenger->start(), c.started) << c.what;
        EXPECT_EQ(messenger->isStarted(), c.started) << c.what;
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.what;
        }
        // The secret never reaches the log.
        if (c.content) {
            // The whole content is searched for, in the refused cases as well as in the accepted
            // one.
            EXPECT_FALSE(log.contains(c.content)) << c.what;
        }
        releaseMessenger(messenger);
    }
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

// Tests both sides of the 16 byte limit. Both texts are 16 characters long; it is the length
// argument that makes the first one 15 bytes.
TEST(NMessenger, setSharedSecretRefusesShortSecrets) {
    NMessenger* messenger = new NMessenger;
    EXPECT_FALSE(messenger->setSharedSecret(reinterpret_cast<const uint8*>("fifteen bytes..."), 15));
    EXPECT_TRUE(messenger->setSharedSecret(reinterpret_cast<const uint8*>("sixteen bytes..."), 16));
    releaseMessenger(messenger);
}

// Sends raw bytes from the given address: one datagram, or one TCP connection that writes the
// bytes (then stays open until holdUntil holds) and closes.
void sendDatagram(uint32 from, uint32 to, const std::vector<uint8>& bytes) {
    // Bound to the forger's address, since the log lines and the checks name the sender.
    int fd = boundSocket(SOCK_DGRAM, from);
    ASSERT_GE(fd, 0);
    sockaddr_in target = endpoint(to, 6990);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
    ::close(fd);
}

void sendFrame(uint32 from, uint32 to, const std::vector<uint8>& bytes,
               const std::function<bool()>& holdUntil = {}) {
    int fd = boundSocket(SOCK_STREAM, from);
    ASSERT_GE(fd, 0);
    sockaddr_in target = endpoint(to, 6991);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // The receiver may close the connection before it has taken everything, as with a frame
        // that is too large, so a failed send ends the writing without failing the test.
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    // Keeps pumping while the connection stays open, so that a silent sender runs into the
    // receiver's deadline instead of looking finished.
    if (holdUntil) pumpUntil(holdUntil);
    ::close(fd);
}

// Takes body by value, so the caller's bytes stay unsigned and can be used again. The default time
// is evaluated at each call, which gives a fresh time unless a test passes an old one.
std::vector<uint8> signedCopy(std::vector<uint8> body, NMessageAuth& auth, NMessageAuth::Channel channel,
                              int64 time = NMessageAuth::now()) {
    auth.appendTrailer(body, channel, time);
    return body;
}

// Ends the text with a NUL byte, which is part of what gets signed.
std::vector<uint8> announcementText(const std::string& text) {
    std::vector<uint8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A frame body (header and archive, no trailer) for receiver with message.
std::vector<uint8> frameBody(const char8* receiver, FMessage& message, NMessageAuth& auth) {
    std::vector<uint8> frame;
    EXPECT_TRUE(buildNetFrame(receiver, message, auth, frame));
    frame.resize(frame.size() - NMessageAuth::kTrailerSize);
    return frame;
}

// Builds a frame header by hand: name length, name, reserved field. nameLength is written as given
// and need not fit name, which is how the out-of-range cases are made.
std::vector<uint8> header(int32 nameLength, const std::string& name, int32 reserved) {
    std::vector<uint8> bytes;
    auto put = [&](int32 value) {
        // Least significant byte first: 11 becomes 0B 00 00 00. The cast to unsigned comes before
        // the shift, so -1 gives FF FF FF FF.
        for (int32 i = 0; i < 4; i++)
            bytes.push_back(static_cast<uint8>(static_cast<uint32>(value) >> (8 * i)));
    };
    put(nameLength);
    bytes.insert(bytes.end(), name.begin(), name.end());
    put(reserved);
    return bytes;
}

// Sends each kind of bad datagram and frame from a second loopback address and expects one log
// line with the sender and the reason, and no delivery. At the end a valid frame must still get
// through.
TEST(NMessenger, forgedDatagramsAndFramesAreRefusedWithALogLine) {
    DiagLogCapture log;
    const uint32 own = testAddress(5);
    const uint32 forger = testAddress(6);
    NMessengerConfig config = configFor(5, "hm-host-r", {7});
    // In milliseconds; short, so that the silent sender is refused soon.
    config.frameDeadline = 300;
    NMessenger* messenger = makeMessenger(config, kSecret, sizeof(kSecret) - 1);
    NetMessengerRecorder receiver;
    NetMessengerRecorder listener;
    ASSERT_TRUE(FMessenger::instance()->registerReceiver("HMRefusals", &receiver));
    ASSERT_TRUE(messenger->start());
    messenger->addListener(&listener);

    NMessageAuth auth;
    auth.setSecret(kSecret, sizeof(kSecret) - 1);
    NMessageAuth other;
    other.setSecret(kOtherSecret, sizeof(kOtherSecret) - 1);
    const std::string from = addressText(forger);
    const std::vector<uint8> valid = announcementText("pock...pock...TOLVANE Peer 1 6991 hm-peer " + from);
    // Signed once and sent twice: the second arrival has the same nonce and must be refused.
    const std::vector<uint8> replayed = signedCopy(valid, auth, NMessageAuth::kDatagram);
    std::vector<uint8> oversized = announcementText("pock...pock...TOLVANE Peer 1 6991 hm-peer " + from);
    // Filled with spaces so that the datagram is 1025 bytes with its trailer, one more than
    // allowed. It is signed properly, so nothing but its length is wrong.
    oversized.resize(1025 - NMessageAuth::kTrailerSize, ' ');
    oversized = signedCopy(oversized, auth, NMessageAuth::kDatagram);

    // Apart from the cases about the trailer itself, each datagram is signed with the right
    // secret, so that it gets as far as the check it names. A null reason means that it must be
    // accepted; that case has to stand before "replayed nonce", which sends the same bytes again.
    // HM-HOST-R is the messenger's own host name in capitals, so that comparison has to ignore
    // case.
    struct DatagramCase {
        const char* what;
        std::vector<uint8> bytes;
        const char* reason;
    } datagrams[] = {
        {"no trailer", valid, "no authentication trailer"},
        {"wrong tag", signedCopy(valid, other, NMessageAuth::kDatagram), "wrong authentication tag"},
        {"stale time", signedCopy(valid, auth, NMessageAuth::kDatagram, NMessageAuth::now() - 1000),
         "time outside the accepted window"},
        {"replayed nonce (first taken)", replayed, nullptr},
        {"replayed nonce", replayed, "replayed nonce"},
        {"port 0",
         signedCopy(announcementText("pock...pock...TOLVANE Peer 1 0 hm-peer " + from), auth,
                    NMessageAuth::kDatagram),
         "port out of range"},
        {"port -1",
         signedCopy(announcementText("pock...pock...TOLVANE Peer 1 -1 hm-peer " + from), auth,
                    NMessageAuth::kDatagram),
         "port out of range"},
        {"own host name",
         signedCopy(announcementText("pock...pock...TOLVANE Peer 1 6991 HM-HOST-R " + from), auth,
                    NMessageAuth::kDatagram),
         "own host name"},
        {"control character",
         signedCopy(announcementText("pock...pock...TOLVANE Peer 1 6991 hm\x1b[2Jpeer " + from), auth,
                    NMessageAuth::kDatagram),
         "control character in a field"},
        {"1025 bytes", oversized, "datagram longer than 1024 bytes"},
    };
    for (const DatagramCase& c : datagrams) {
        // Guards the table: the case called "1025 bytes" must have exactly that size, and no other
        // case may have it.
        ASSERT_EQ(c.what == std::string("1025 bytes"), c.bytes.size() == 1025u);
        log.clear();
        sendDatagram(forger, own, c.bytes);
        if (c.reason) {
            EXPECT_TRUE(pumpUntil([&] {
                return log.contains(std::string("refused datagram from ") + from + ": " + c.reason);
            })) << c.what;
            // A refusal is logged once, not repeated by a later stage.
            EXPECT_EQ(log.count("refused datagram"), 1u) << c.what;
        } else {
            EXPECT_TRUE(pumpUntil([&] { return listener.has(kNetAvailableMessage); })) << c.what;
        }
    }

    FMessage* plain = noteMessage("n");
    // Has no attributes, so its archive ends with the 4 byte attribute count that is replaced
    // below.
    FMessage* empty = new FMessage("HMTestEmpty");
    FMessage* foreign = new FMessage("HMTestForeign");
    // Any object that is not a CmString serves here; the receiver must refuse its class.
    foreign->setObject("stream", new FMemoryStream, 1);
    const std::vector<uint8> plainBody = frameBody("HMRefusals", *plain, auth);
    // Loses its last 3 bytes before it is signed, so the tag is right and only loading the message
    // can fail.
    std::vector<uint8> cut(plainBody.begin(), plainBody.end() - 3);
    std::vector<uint8> hugeCount = frameBody("HMRefusals", *empty, auth);
    hugeCount.resize(hugeCount.size() - 4);
    // Writes FF FF FF 7F, which is 0x7FFFFFFF or 2147483647 with the least significant byte first:
    // a count that the archive cannot back with data.
    for (int32 i = 0; i < 4; i++) hugeCount.push_back(i == 3 ? 0x7F : 0xFF);
    // Carries no valid trailer, yet the expected reason is its size: the length has to be refused
    // before the tag is considered.
    std::vector<uint8> twoMiB(2 * 1024 * 1024, 0);

    auto withTail = [](std::vector<uint8> bytes, const std::vector<uint8>& tail) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // Skips the header: 4 bytes of name length, 11 for "HMRefusals" with its NUL and 4 for the
    // reserved field, 19 in all. The archive that is left can be put behind a forged header.
    const std::vector<uint8> archiveOnly(plainBody.begin() + 4 + 11 + 4, plainBody.end());
    std::vector<uint8> oneByteOver = plainBody;
    // 1048577 bytes before the trailer, one over 1 MiB, to catch a limit that is off by one.
    oneByteOver.resize(1024 * 1024 + 1, 0);
    // Except for "wrong tag", "2 MiB" and the silent sender, these frames carry a right tag, so
    // the refusal comes from the check that the case names. A silent case sends nothing and keeps
    // its connection open.
    struct FrameCase {
        const char* what;
        std::vector<uint8> bytes;
        const char* reason;
        bool silent;
    } frames[] = {
        {"wrong tag", signedCopy(plainBody, other, NMessageAuth::kFrame), "wrong authentication tag", false},
        {"2 MiB", twoMiB, "frame too large", false},
        {"1 MiB and 1 byte before the trailer", signedCopy(oneByteOver, auth, NMessageAuth::kFrame),
         "frame too large", false},
        {"name length -1", signedCopy(withTail(header(-1, "", 0), archiveOnly), auth, NMessageAuth::kFrame),
         "receiver name length out of range", false},
        {"name length 2^31-1",
         signedCopy(withTail(header(0x7FFFFFFF, "", 0), archiveOnly), auth, NMessageAuth::kFrame),
         "receiver name length out of range", false},
        {"no NUL", signedCopy(withTail(header(3, "abc", 0), archiveOnly), auth, NMessageAuth::kFrame),
         "receiver name without NUL", false},
        {"reserved 1",
         signedCopy(withTail(header(11, std::string("HMRefusals") + '\0', 1), archiveOnly), auth,
                    NMessageAuth::kFrame),
         "reserved field not 0", false},
        {"cut-off archive", signedCopy(cut, auth, NMessageAuth::kFrame), "message does not load", false},
        {"huge attribute count", signedCopy(hugeCount, auth, NMessageAuth::kFrame), "message does not load",
         false},
        {"object of another class",
         signedCopy(frameBody("HMRefusals", *foreign, auth), auth, NMessageAuth::kFrame),
         "object of another class than CmString", false},
        {"silent sender", {}, "not complete within 300 ms", true},
    };
    for (const FrameCase& c : frames) {
        log.clear();
        const std::string expected = std::string("refused frame from ") + from;
        if (c.silent) {
            // Holds the connection until the refusal is in the log; closing earlier would be an
            // ended connection, not a missed deadline.
            sendFrame(forger, own, c.bytes, [&] { return log.contains(expected); });
        } else {
            sendFrame(forger, own, c.bytes);
        }
        EXPECT_TRUE(pumpUntil([&] { return log.contains(c.reason); })) << c.what;
        // expected names the forger's address, so this also checks whom the line blames.
        EXPECT_EQ(log.count(expected), 1u) << c.what;
    }
    // None of the refused frames may have reached the receiver, although several of them carry its
    // correct name.
    EXPECT_TRUE(receiver.entries.empty());

    // A valid frame still arrives, with the receiver's own view of where it came from.
    FMessage* claim = noteMessage("still here");
    // The sender claims an address that is not its own. The receiver must replace it with the
    // address the connection came from, as the last check shows.
    claim->setObject(kMsgRemoteIPAddr, new CmString("127.9.9.9"), 1);
    sendFrame(forger, own, signedCopy(frameBody("HMRefusals", *claim, auth), auth, NMessageAuth::kFrame));
    EXPECT_TRUE(pumpUntil([&] { return receiver.has("HMTestNote"); }));
    ASSERT_EQ(receiver.entries.size(), 1u);
    EXPECT_EQ(receiver.entries[0].note, "still here");
    EXPECT_EQ(receiver.entries[0].address, from);

    claim->release();
    foreign->release();
    empty->release();
    plain->release();
    // Both recorders are on the stack, so the messenger and the message queue must let go of them
    // before the test returns.
    messenger->removeListener(&listener);
    FMessenger::instance()->unregisterReceiver("HMRefusals");
    releaseMessenger(messenger);
}

// A provider whose getTime waits until the test lets it go; it notes whether it was destroyed
// while a getTime was still running.
struct ClockProbe {
    // Guards all the flags below, which the test and the sending thread both use.
    std::mutex lock;
    std::condition_variable wake;
    bool inside = false;
    // Set by the test to let getTime return.
    bool go = false;
    bool destroyed = false;
    // Must stay false: true would mean that the provider was destroyed while a send was still
    // inside it.
    bool destroyedInside = false;
};
// Lives outside the provider, because the provider's destructor writes to it and the test reads it
// afterwards.
ClockProbe clockProbe;

class BlockingClock : public NMessengerClock {
public:
    ~BlockingClock() override {
        std::lock_guard<std::mutex> guard(clockProbe.lock);
        clockProbe.destroyed = true;
        clockProbe.destroyedInside = clockProbe.inside;
    }
    bool getTime(int64& out) override {
        std::unique_lock<std::mutex> guard(clockProbe.lock);
        // Tells the test that the sending thread is now inside the provider. The wait below gives
        // up the lock, so the test can then set go.
        clockProbe.inside = true;
        clockProbe.wake.notify_all();
        // Bounded, so that a test that ended early does not leave the sending thread waiting for
        // ever.
        clockProbe.wake.wait_for(guard, std::chrono::seconds(20), [] { return clockProbe.go; });
        clockProbe.inside = false;
        out = 333;
        return true;
    }
};

TEST(NMessenger, aClockReplacedWhileASendAsksItLivesUntilTheSendIsDone) {
    {
        std::lock_guard<std::mutex> guard(clockProbe.lock);
        // The probe is global, so flags left by an earlier run of this test would spoil this one.
        clockProbe.inside = clockProbe.go = clockProbe.destroyed = clockProbe.destroyedInside = false;
    }
    NMessenger* messenger = makeMessenger(configFor(17, "hm-host-clock", {18}), kSecret, sizeof(kSecret) - 1);
    auto* clock = new BlockingClock;
    messenger->setClock(clock);
    // From here the messenger holds the only references, so setClock(nullptr) would destroy the
    // provider at once if the running send did not keep it.
    clock->release();
    FMessage* note = noteMessage("stamped");
    String host;
    host.assign(addressText(testAddress(19)).c_str());
    FUrl url(u"kvmq", host.text16(), 6991, u"");
    // Returns while the send is still under way on another thread, which then blocks in getTime.
    // The name and the address have no receiver behind them; the test is about the clock alone.
    messenger->sendTo(&url, "HMNobody", note);
    note->release();
    {
        // The provider may be dropped only after the send has entered it, otherwise the test would
        // prove nothing.
        std::unique_lock<std::mutex> guard(clockProbe.lock);
        ASSERT_TRUE(
            clockProbe.wake.wait_for(guard, std::chrono::seconds(20), [] { return clockProbe.inside; }));
    }
    // The main thread drops the provider while the send thread is inside it.
    messenger->setClock(nullptr);
    {
        // Lets getTime return now that the messenger has already dropped the provider.
        std::lock_guard<std::mutex> guard(clockProbe.lock);
        clockProbe.go = true;
        clockProbe.wake.notify_all();
    }
    // Has to come before the checks: it waits for the send to finish, and with that the last
    // reference to the provider goes.
    releaseMessenger(messenger);
    std::lock_guard<std::mutex> guard(clockProbe.lock);
    EXPECT_TRUE(clockProbe.destroyed);
    EXPECT_FALSE(clockProbe.destroyedInside);
}

TEST(NMessenger, startStaysFalseWhileTheMessagePortIsTaken) {
    const uint32 address = testAddress(20);
    // Takes the TCP port, where the test of the broadcast port took the datagram port: without its
    // message port the messenger must not start at all.
    int holder = boundSocket(SOCK_STREAM, address, 6991);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    DiagLogCapture log;
    NMessenger* messenger = makeMessenger(configFor(20, "hm-host-taken", {21}), kSecret, sizeof(kSecret) - 1);
    EXPECT_FALSE(messenger->start());
    EXPECT_TRUE(log.contains("message port 6991 cannot be bound"));
    // -1 stands for no port bound.
    EXPECT_EQ(messenger->getMessagePort(), -1);
    // Asking again creates no threads and still tells the truth.
    EXPECT_FALSE(messenger->start());
    releaseMessenger(messenger);
    ::close(holder);
}

// Receivers the system cannot make fail the start (it used to wait for them for ever); once
// threads can be made again, the next start works.
TEST(NMessenger, startFailsWhenItsReceiversCannotBeMade) {
    DiagLogCapture log;
    NMessenger* messenger =
        makeMessenger(configFor(22, "hm-host-nothreads", {23}), kSecret, sizeof(kSecret) - 1);
    {
        // Threads are refused only while this object lives, so its block must end before the start
        // that is expected to work.
        ThreadsRefused refused;
        ASSERT_TRUE(refused.isHeld());
        EXPECT_FALSE(messenger->start());
    }
    EXPECT_TRUE(log.contains("a receiver thread could not be made"));
    EXPECT_FALSE(messenger->isStarted());
    // The same messenger as above, so the failed start must have left nothing behind that stops
    // another one.
    EXPECT_TRUE(messenger->start());
    releaseMessenger(messenger);
}

// A forward lookup of "hm-slow-host" that waits until the test lets it go (at most 30 s).
struct SlowLookup {
    // Guards both flags; the receiver thread waits in the lookup while the test and its watcher
    // set and read them.
    std::mutex lock;
    std::condition_variable wake;
    bool entered = false;
    bool go = false;
};
SlowLookup slowLookup;

bool slowNames(NNameQuery& query) {
    // Other queries fail at once, so only the lookup this test provokes can block.
    if (query.reverse || !query.host || std::strcmp(query.host, "hm-slow-host") != 0) return false;
    std::unique_lock<std::mutex> guard(slowLookup.lock);
    slowLookup.entered = true;
    slowLookup.wake.notify_all();
    // Longer than the watcher needs at most, 20 s and then 1 s more, so the lookup does not end by
    // itself during the check.
    slowLookup.wake.wait_for(guard, std::chrono::seconds(30), [] { return slowLookup.go; });
    // Fails even after it was let go: the test needs the delay, not an address.
    return false;
}

// Blocks the broadcast receiver in a name lookup, then stops and releases the messenger. The stop
// may give up after its 100 ms, but the release must not finish while that receiver is still
// running.
TEST(NMessenger, aReceiverThatOutlivesStopKeepsItsMessengerAlive) {
    {
        std::lock_guard<std::mutex> guard(slowLookup.lock);
        slowLookup.entered = slowLookup.go = false;
    }
    NResolverFunction previous = setNameResolver(&slowNames);
    DiagLogCapture log;
    const uint32 own = testAddress(22);
    const uint32 sender = testAddress(23);
    NMessengerConfig config = configFor(22, "hm-host-slow", {24});
    // Makes stop() give up soon on the receiver that hangs and log that it did not end.
    config.stopWait = 100;
    NMessenger* messenger = makeMessenger(config, kSecret, sizeof(kSecret) - 1);
    ASSERT_TRUE(messenger->start());
    NMessageAuth auth;
    auth.setSecret(kSecret, sizeof(kSecret) - 1);
    // No address field: the broadcast receiver looks the host name up, and that lookup hangs.
    sendDatagram(sender, own,
                 signedCopy(announcementText("pock...pock...TOLVANE Peer 1 6991 hm-slow-host"), auth,
                            NMessageAuth::kDatagram));
    {
        // The release may start only once the receiver is inside the lookup; before that it could
        // still end in time.
        std::unique_lock<std::mutex> guard(slowLookup.lock);
        ASSERT_TRUE(
            slowLookup.wake.wait_for(guard, std::chrono::seconds(20), [] { return slowLookup.entered; }));
    }
    // Atomic, as the main thread sets it while the watcher reads it.
    std::atomic<bool> destroyed{false};
    bool destroyedWhileBlocked = false;
    // Needed because releaseMessenger blocks the main thread until the lookup returns, so another
    // thread has to observe that and then let the lookup go.
    std::thread watcher([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for the line that shows stop() has given up. If it never comes, the watcher goes
        // on after 20 s and still frees the lookup, so that the test ends.
        while (!log.contains("did not end") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The destructor must still be waiting for the receiver, however long it is given.
        const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Gives a release that does not wait one second to show itself by setting destroyed.
        while (!destroyed.load() && std::chrono::steady_clock::now() < grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        destroyedWhileBlocked = destroyed.load();
        std::lock_guard<std::mutex> guard(slowLookup.lock);
        slowLookup.go = true;
        slowLookup.wake.notify_all();
    });
    // Returns only after the watcher has let the lookup go and the receiver has ended.
    releaseMessenger(messenger);
    destroyed.store(true);
    // Joined before destroyedWhileBlocked is read, because that flag is a plain bool written by
    // the watcher.
    watcher.join();
    EXPECT_TRUE(log.contains("the broadcast receiver did not end within 100 ms"));
    EXPECT_FALSE(destroyedWhileBlocked);
    // Put back last, when no receiver can be running slowNames any more.
    setNameResolver(previous);
}

} // namespace
