#include "sequencer/foundation/net/nbroadcaststream.h"
#include "sequencer/foundation/net/nstream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/foundation/net/loopbackpair.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A wait in another thread must end by itself within this; a failure never hangs the suite.
constexpr auto kStreamGenerous = 20s;

// One input and the reads it must give. The length stands beside the text because an empty line is
// {0, ""}, while the end of the connection is -1 with an equally empty text.
struct LineCase {
    const char* name;
    // Holds its own length, so a NUL can be part of the input: std::string("a\0b\n", 4) keeps all
    // four bytes, where the bare literal would stop after "a".
    std::string bytes;
    // The results of readLine, one after another, until the connection's end.
    std::vector<std::pair<int32, std::string>> lines;
};

class ReadLine : public LoopbackPair, public ::testing::WithParamInterface<LineCase> {};

// Sends the whole input and closes, reads the expected lines in order, then reads once more to see
// the end. An input without lines skips the loop and must give -1 on the first read.
TEST_P(ReadLine, splitsLinesAndEndsWithMinusOne) {
    const LineCase& c = GetParam();
    deliverAndClose(c.bytes.data(), static_cast<int64>(c.bytes.size()));
    // A point on the monotonic clock, not a duration: set once, it covers all the reads below
    // together.
    client->setReadDeadline(netMonotonicMilliseconds() + 20000);
    for (const auto& [length, text] : c.lines) {
        String line;
        EXPECT_EQ(client->readLine(line), length);
        EXPECT_EQ(std::string(line.text8()), text);
    }
    String rest;
    EXPECT_EQ(client->readLine(rest), -1);
    EXPECT_TRUE(rest.isEmpty());
    // The count takes in the line ends that readLine removes: "ab\r\ncd\n" gives four characters
    // of text but counts 7 bytes.
    EXPECT_EQ(client->getByteCount(), static_cast<int64>(c.bytes.size()));
}

// A carriage return is dropped only directly before the line feed: "\r\n" gives length 0, while
// "a\rb\n" keeps it and gives 3. Text cut off by the close still counts as a line, so "xyz" gives
// 3 and only the next read gives -1. The case names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    NStream, ReadLine,
    ::testing::Values(LineCase{"crlfThenLf", "ab\r\ncd\n", {{2, "ab"}, {2, "cd"}}},
                      LineCase{"singleLineFeed", "\n", {{0, ""}}},
                      LineCase{"textWithoutLineEnd", "xyz", {{3, "xyz"}}},
                      LineCase{"nulEndsALine", std::string("a\0b\n", 4), {{1, "a"}, {1, "b"}}},
                      LineCase{"carriageReturnAlone", "\r\n", {{0, ""}}},
                      LineCase{"carriageReturnInsideStays", "a\rb\n", {{3, "a\rb"}}},
                      LineCase{"nothing", "", {}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

using NStreamPair = LoopbackPair;

TEST_F(NStreamPair, aLineLongerThanTheBoundFailsTheRead) {
    // A line of exactly the longest length still arrives; one byte more fails the read, so a peer
    // that never ends its line cannot make it grow without bound.
    const std::string longest(NStream::kMaxLineLength, 'a');
    // The first line has exactly kMaxLineLength characters and the second has one more, the "b".
    // With both line feeds that makes 2 * kMaxLineLength + 3 bytes.
    const std::string bytes = longest + "\n" + longest + "b\n";
    // The peer writes from another thread: the bytes may not fit the connection's buffers.
    auto writer = std::async(std::launch::async, [&] {
        return accepted->writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    });
    client->setReadDeadline(netMonotonicMilliseconds() + 20000);
    String line;
    // The line feed does not count towards the bound, so this line passes although it takes
    // kMaxLineLength + 1 bytes on the wire.
    EXPECT_EQ(client->readLine(line), NStream::kMaxLineLength);
    EXPECT_EQ(line.length(), NStream::kMaxLineLength);
    EXPECT_EQ(client->readLine(line), -1);
    // The string still held the first line before this read, so being empty shows that a failed
    // read clears it and hands out no partial text.
    EXPECT_TRUE(line.isEmpty());
    // readLine gives -1 for an ordinary end as well; the recorded end reason is what tells the two
    // apart.
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadError);
    ASSERT_EQ(writer.wait_for(kStreamGenerous), std::future_status::ready);
    EXPECT_EQ(writer.get(), static_cast<int64>(bytes.size()));
}

// Asks for 10 bytes when 4 arrive before the close. The read returns the 4 it has, and the byte
// count, tell and the copy stream must all agree with that number.
TEST_F(NStreamPair, aShortReadReturnsWhatArrivedAndCountsIt) {
    auto* copy = new FMemoryStream;
    client->setCopyStream(copy);
    deliverAndClose("wxyz", 4);
    char buffer[10] = {};
    client->setReadDeadline(netMonotonicMilliseconds() + 20000);
    EXPECT_EQ(client->readRaw(buffer, 10), 4);
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadEndOfStream);
    EXPECT_EQ(client->getByteCount(), 4);
    EXPECT_EQ(client->tell(), 4);
    EXPECT_EQ(std::string(buffer, 4), "wxyz");
    ASSERT_EQ(copy->getSize(), 4);
    EXPECT_EQ(std::memcmp(copy->getData(), "wxyz", 4), 0);
    client->rewind();
    EXPECT_EQ(client->getByteCount(), 0);
    client->clearCopyStream();
    // Only the test's own reference is left: the client held one of its own while the copy stream
    // was set, and gave it back on clearing.
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
}

TEST_F(NStreamPair, bytesWrittenArriveAndGoToTheCopyStream) {
    auto* copy = new FMemoryStream;
    accepted->setCopyStream(copy);
    // The accepted stream holds its own reference from here on, so the test gives up its own and
    // must not use the pointer again.
    copy->release();
    ASSERT_EQ(accepted->writeRaw("hello", 5), 5);
    char buffer[5] = {};
    EXPECT_EQ(client->readWithin(buffer, 5, 20000), 5);
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadComplete);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Starts at a value that cannot be right, so the 0 below must have been written by the call.
    uint32 waiting = 99;
    EXPECT_EQ(client->bytesAvailable(&waiting), kResultOk);
    EXPECT_EQ(waiting, 0u);
}

TEST_F(NStreamPair, aSilentPeerEndsAReadAtTheDeadline) {
    ASSERT_EQ(accepted->writeRaw("ab", 2), 2);
    char buffer[8] = {};
    // Two bytes come, the rest never does: the read returns those two when the time is up.
    EXPECT_EQ(client->readWithin(buffer, 8, 300), 2);
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadTimedOut);
    // A timeout is a duration that applies to reads made after it, unlike the fixed point in time
    // given to setReadDeadline. Nothing is waiting now, so this read ends with 0 bytes.
    client->setReadTimeout(200);
    EXPECT_EQ(client->readRaw(buffer, 8), 0);
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadTimedOut);
    // The connection is still usable afterwards.
    ASSERT_EQ(accepted->writeRaw("c", 1), 1);
    // Replaces the 200 ms limit, which would otherwise still hold and could fail this read on a
    // slow machine.
    client->setReadTimeout(20000);
    EXPECT_EQ(client->readRaw(buffer, 1), 1);
}

// One thread blocks in readRaw while another aborts the stream. The reader must come back with 0
// bytes and the reason kReadClosed, well before its deadline of 60 seconds.
TEST_F(NStreamPair, abortFromAnotherThreadEndsABlockedRead) {
    // The deadline only keeps a broken abort from hanging the suite.
    client->setReadDeadline(netMonotonicMilliseconds() + 60000);
    auto reader = std::async(std::launch::async, [this] {
        char buffer[4];
        return client->readRaw(buffer, 4);
    });
    // Abort works whether the reader already waits or not yet.
    std::this_thread::sleep_for(50ms);
    client->abort();
    ASSERT_EQ(reader.wait_for(kStreamGenerous), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_EQ(client->getLastReadEnd(), NStream::kReadClosed);
    EXPECT_EQ(client->getState(), 1);
    String line;
    EXPECT_EQ(client->readLine(line), -1);
    // An abort is final: the same port is refused here, whereas a stream that was merely closed
    // can be opened again, as stateFollowsTheLifecycle shows.
    EXPECT_FALSE(client->open("127.0.0.1", port, 6));
    EXPECT_EQ(client->getState(), 1);
}

TEST_F(NStreamPair, aPeerThatClosesMidWriteDoesNotRaiseSigpipe) {
    accepted->close();
    // One block of 1 MiB may still fit into the connection's buffers although the peer has closed,
    // so a single write would prove nothing; hence the rounds.
    std::vector<char> block(1 << 20, 'x');
    int64 total = 0;
    // Keeps writing until the closed connection makes a write fall short; SIGPIPE would end the
    // program instead.
    for (int32 round = 0; round < 64; round++) {
        const int64 sent = client->writeRaw(block.data(), static_cast<int64>(block.size()));
        total += sent;
        if (sent < static_cast<int64>(block.size())) break;
    }
    // Less than 64 full blocks means that at least one write fell short. A write that returned -1
    // would satisfy this too, as it lowers the total.
    EXPECT_LT(total, 64 * static_cast<int64>(block.size()));
}

TEST_F(NStreamPair, peerAndLocalAddressesAreRecorded) {
    EXPECT_EQ(std::string(client->getPeerAddressText().text8()), "127.0.0.1");
    EXPECT_EQ(client->getPeerPortNumber(), port);
    // Reverse lookups are on and the fake resolver knows loopback addresses.
    EXPECT_EQ(std::string(client->getLocalAddressText().text8()), "127.0.0.1");
    EXPECT_NE(client->getLocalPortNumber(), 0);
    EXPECT_EQ(std::string(accepted->getPeerAddressText().text8()), "127.0.0.1");
    // Both ends describe one connection, so the port the accepted side sees as its peer is the
    // client's local port.
    EXPECT_EQ(accepted->getPeerPortNumber(), client->getLocalPortNumber());
    int16 peer = 0;
    EXPECT_EQ(client->getPeerPort(&peer), kResultOk);
    // The port comes back through a signed 16-bit value, so numbers above 32767 turn negative:
    // 50000 arrives as -15536, and the cast restores it.
    EXPECT_EQ(static_cast<uint16>(peer), port);
}

TEST_F(NStreamPair, withoutReverseLookupsTheLocalAddressStaysEmpty) {
    setReverseLookupsEnabled(false);
    auto* other = new NStream;
    const bool opened = other->open("127.0.0.1", port, 6);
    // Put back right after the open and before the checks, because the switch is shared with the
    // tests that follow.
    setReverseLookupsEnabled(true);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(other->getLocalAddressText().isEmpty());
    EXPECT_EQ(std::string(other->getPeerAddressText().text8()), "127.0.0.1");
    other->release();
}

// Walks through the three state numbers: 0 while connected, 2 after close, 1 after abort. From 2
// an open leads back to 0; from 1 a second abort changes nothing.
TEST_F(NStreamPair, stateFollowsTheLifecycle) {
    EXPECT_EQ(client->getState(), 0);
    EXPECT_TRUE(client->close());
    EXPECT_EQ(client->getState(), 2);
    EXPECT_TRUE(client->open("127.0.0.1", port, 6));
    EXPECT_EQ(client->getState(), 0);
    client->abort();
    EXPECT_EQ(client->getState(), 1);
    client->abort();
    EXPECT_EQ(client->getState(), 1);
}

// A stream that was never opened has the same state as a closed one, 2. Its calls must return at
// once with a failure or with nothing done, even waitForData with a time of -1.
TEST_F(NetTest, aNewStreamIsNotConnected) {
    auto* stream = new NStream;
    EXPECT_EQ(stream->getState(), 2);
    EXPECT_FALSE(stream->waitForData(-1));
    uint32 count = 0;
    EXPECT_EQ(stream->bytesAvailable(&count), kResultFalse);
    // A null pointer gives kInvalidArgument, not the kResultFalse of an unconnected stream, so the
    // argument counts before the connection does.
    EXPECT_EQ(stream->bytesAvailable(nullptr), kInvalidArgument);
    EXPECT_EQ(stream->getPeerPort(nullptr), kInvalidArgument);
    EXPECT_EQ(stream->getLocalPort(nullptr), kInvalidArgument);
    char buffer[4];
    EXPECT_EQ(stream->readRaw(buffer, 4), 0);
    EXPECT_EQ(stream->writeRaw("ab", 2), 0);
    EXPECT_EQ(stream->seek(10, 0), 0);
    stream->abort();
    EXPECT_EQ(stream->getState(), 1);
    stream->release();
}

TEST_F(NetTest, aConnectionRefusedFailsTheOpen) {
    // A port just released by a server nobody listens on any more.
    int32 freePort = 0;
    {
        // The inner block matters: the server's destructor gives up the port at the closing brace,
        // before the stream tries to connect to it.
        NServer server;
        server.setBindAddress(loopback());
        ASSERT_TRUE(server.listen(1));
        freePort = server.getPort();
    }
    auto* stream = new NStream;
    EXPECT_FALSE(stream->open("127.0.0.1", freePort, 6));
    // A failed open leaves the stream as closed, not aborted, so it may be tried again. The
    // connect below meets the same refusal and reports it as a result code instead of a bool.
    EXPECT_EQ(stream->getState(), 2);
    EXPECT_EQ(stream->connect("127.0.0.1", freePort, 6), kResultFalse);
    stream->release();
}

TEST_F(NetTest, theSocketStreamIsCreatedByClassId) {
    FUnknown* made = ClassFactory::instance()->createInstance(ISocketStream::iid);
    ASSERT_NE(made, nullptr);
    auto* stream = static_cast<ISocketStream*>(made);
    EXPECT_EQ(stream->getState(), 2);
    EXPECT_EQ(stream->disconnect(), kResultOk);
    EXPECT_FALSE(stream->waitForData(-1));
    ISocketStream* again = nullptr;
    ASSERT_EQ(made->queryInterface(ISocketStream::iid, reinterpret_cast<void**>(&again)), kResultOk);
    // The same pointer confirms that the cast above was right for the object the factory returned.
    // queryInterface added a reference, so two releases follow.
    EXPECT_EQ(again, stream);
    again->release();
    made->release();
}

TEST_F(NetTest, registeredStreamClassesAreFoundByName) {
    for (const char* name : {"NStream", "NUDPStream", "NBroadcastStream"}) {
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr) << name;
        // The cast adds no reference, so releasing made is enough. The type check also holds for
        // the two datagram classes, because isTypeOf accepts a base class name.
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->isTypeOf("NStream")) << name;
        made->release();
    }
    FUnknown* made = ClassFactory::instance()->createInstance("NBroadcastStream");
    auto* broadcast = static_cast<NBroadcastStream*>(castToCmObject(made));
    EXPECT_EQ(broadcast->getMode(), NBroadcastStream::kSend);
    EXPECT_EQ(broadcast->getPort(), 0);
    made->release();
}

// Clears the process-wide readiness flag and tries each kind of call. Note that close fails here
// too, although disconnect succeeds on an unconnected stream while sockets are ready.
TEST_F(NetTest, withoutSocketsReadyEveryOperationFails) {
    setSocketsReady(false);
    auto* stream = new NStream;
    auto* broadcast = new NBroadcastStream(NBroadcastStream::kReceive);
    String line;
    char buffer[4];
    EXPECT_FALSE(stream->open("127.0.0.1", 9, 6));
    EXPECT_FALSE(stream->close());
    EXPECT_EQ(stream->readLine(line), -1);
    EXPECT_EQ(stream->readRaw(buffer, 4), 0);
    EXPECT_EQ(stream->writeRaw("ab", 2), 0);
    EXPECT_FALSE(broadcast->setPort(0, loopback()));
    NSocket socket;
    EXPECT_EQ(socket.create(AF_INET, SOCK_STREAM, 0), kNetNoSocket);
    // Sets the flag again; without this the tests that run later in the same process could not
    // open sockets.
    EXPECT_TRUE(NStream::startUp());
    EXPECT_TRUE(socketsReady());
    broadcast->release();
    stream->release();
}

TEST_F(NetTest, udpStreamsExchangeDatagrams) {
    auto* receiver = new NBroadcastStream(NBroadcastStream::kReceive);
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The number is
    // then read back from the socket.
    ASSERT_TRUE(receiver->setPort(0, loopback()));
    uint32 address = 0;
    uint16 receiverPort = 0;
    ASSERT_EQ(receiver->getSocket()->getLocalAddress(address, &receiverPort), kNetOk);
    auto* udp = new NUDPStream;
    ASSERT_TRUE(udp->open("127.0.0.1", receiverPort, 17));
    EXPECT_EQ(udp->writeRaw("ping", 4), 4);
    ASSERT_TRUE(receiver->waitForData(20000));
    char buffer[16] = {};
    // A read takes one datagram and returns its size: 16 bytes are asked for and 4 returned,
    // without waiting for more as a connected stream would.
    EXPECT_EQ(receiver->readRaw(buffer, sizeof(buffer)), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(receiver->getPeerPortNumber(), udp->getLocalPortNumber());
    udp->release();
    receiver->release();
}

// --- broadcast streams ---

class BroadcastPair : public NetTest {
protected:
    // The receiver comes first because the sender needs its port. If an ASSERT fails here, the
    // test body is skipped but TearDown still runs, which is why the pointers start as null and
    // are checked there.
    void SetUp() override {
        receiver = new NBroadcastStream(NBroadcastStream::kReceive);
        ASSERT_TRUE(receiver->setPort(0, loopback()));
        uint32 address = 0;
        ASSERT_EQ(receiver->getSocket()->getLocalAddress(address, &receiverPort), kNetOk);
        sender = new NBroadcastStream(NBroadcastStream::kSend);
        ASSERT_TRUE(sender->setPort(receiverPort));
        sender->setTargetAddress(loopback());
    }
    void TearDown() override {
        if (sender) sender->release();
        if (receiver) receiver->release();
    }

    NBroadcastStream* receiver = nullptr;
    NBroadcastStream* sender = nullptr;
    uint16 receiverPort = 0;
};

// Calls in the wrong direction return 0 and leave the stream usable. Lines and host names have no
// meaning in either mode: readLine gives 0 here, not the -1 of a connected stream, and useHost
// fails.
TEST_F(BroadcastPair, eachModeRejectsTheOtherDirection) {
    char buffer[8] = {};
    struct Case {
        NBroadcastStream* stream;
        bool canSend;
    };
    for (const Case& c : {Case{sender, true}, Case{receiver, false}}) {
        SCOPED_TRACE(c.canSend ? "send mode" : "receive mode");
        if (c.canSend) {
            EXPECT_EQ(c.stream->readRaw(buffer, sizeof(buffer)), 0);
        } else {
            EXPECT_EQ(c.stream->writeRaw("hi", 2), 0);
            EXPECT_EQ(c.stream->sendTo("hi", 2, loopback(), receiverPort), 0);
        }
        String line;
        EXPECT_EQ(c.stream->readLine(line), 0);
        EXPECT_TRUE(c.stream->close());
        EXPECT_FALSE(c.stream->useHost("127.0.0.1"));
    }
}

TEST_F(BroadcastPair, aDatagramArrivesWithItsSender) {
    EXPECT_EQ(sender->writeRaw("hello", 5), 5);
    ASSERT_TRUE(receiver->waitForData(20000));
    char buffer[32] = {};
    EXPECT_EQ(receiver->readRaw(buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(std::string(receiver->getPeerAddressText().text8()), "127.0.0.1");
    uint32 address = 0;
    uint16 senderPort = 0;
    // The sender's own port is asked from its socket, since the number given to its setPort is the
    // one it sends to.
    ASSERT_EQ(sender->getSocket()->getLocalAddress(address, &senderPort), kNetOk);
    EXPECT_EQ(receiver->getPeerPortNumber(), senderPort);
}

// Ten bytes do not fit into a buffer of four. The read returns 0 instead of the first four bytes,
// and the next read gives "ok", so nothing of the large datagram is left over. A 0 here therefore
// does not mean the end of the stream.
TEST_F(BroadcastPair, aDatagramLargerThanTheBufferIsDropped) {
    EXPECT_EQ(sender->writeRaw("0123456789", 10), 10);
    EXPECT_EQ(sender->writeRaw("ok", 2), 2);
    ASSERT_TRUE(receiver->waitForData(20000));
    char buffer[4] = {};
    EXPECT_EQ(receiver->readRaw(buffer, sizeof(buffer)), 0);
    ASSERT_TRUE(receiver->waitForData(20000));
    EXPECT_EQ(receiver->readRaw(buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
}

// This receive has no deadline, so the abort alone must end it. The pause gives the other thread
// time to be waiting already; afterwards setPort is refused, as open is on an aborted connection.
TEST_F(BroadcastPair, abortEndsAWaitingReceive) {
    auto waiting = std::async(std::launch::async, [this] {
        char buffer[16];
        return receiver->readRaw(buffer, sizeof(buffer));
    });
    std::this_thread::sleep_for(50ms);
    receiver->abort();
    ASSERT_EQ(waiting.wait_for(kStreamGenerous), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(receiver->getState(), 1);
    EXPECT_FALSE(receiver->setPort(0, loopback()));
}

TEST_F(BroadcastPair, theLimitedBroadcastIsRefusedOnLoopbackOnly) {
    // Must be in place before the write, and lasts until the end of the test, so other tests do
    // not see the setting.
    ScopedEnv policy("SEQ_NET_LOOPBACK_ONLY", "1");
    DiagLogCapture log;
    sender->setTargetAddress(htonl(INADDR_BROADCAST));
    // A send refused by the policy gives -1, unlike the 0 for a stream in the wrong mode, and the
    // log has to name the refused address.
    EXPECT_EQ(sender->writeRaw("hello", 5), -1);
    EXPECT_TRUE(log.contains("255.255.255.255"));
    EXPECT_TRUE(log.contains("refused"));
}

} // namespace
