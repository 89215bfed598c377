// The messenger's threads: the message receiver (TCP server), the broadcast receiver (UDP) and
// the send threads, one per peer and message.

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/threads/fthread.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/nbroadcaststream.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/net/nmessenger.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/net/nserver.h"
#include "sequencer/foundation/net/nstream.h"
#include "sequencer/foundation/net/nurlmsghandler.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>

namespace {

// The longest datagram a socket can deliver: every datagram fits, so one that is too long is
// seen as such and refused.
constexpr int32 kDatagramBuffer = 65536;

} // namespace

// Runs the TCP side on one thread: `run` binds the server, reports the result in `owner.status`,
// then serves connections one after another until `requestStop`. It uses the messenger by
// reference throughout, so the messenger must outlive the thread; `stopReceivers` and
// `endLingering` see to that.
class NMessenger::MessageReceiver : public FThread {
public:
    MessageReceiver(NMessenger& owner, int32 port, uint32 bindAddress)
        : FThread("Network Message Receiver"), owner(owner), port(port), bindAddress(bindAddress) {}

    uint32 run() override {
        bool listening;
        {
            // Both locks are held across the bind. A stop therefore comes either before the server
            // exists, and is seen in `stopFlag`, or after it is published, when `requestStop` can
            // close it.
            std::lock_guard<FLock> state(owner.stateLock);
            std::lock_guard<std::mutex> guard(lock);
            if (stopFlag) {
                owner.status = -1;
                return static_cast<uint32>(-1);
            }
            server = new NServer(port, 6);
            if (bindAddress != 0) server->setBindAddress(bindAddress);
            listening = server->listen(32);
            if (listening) {
                owner.status = static_cast<int16>(port);
            } else {
                server->release();
                server = nullptr;
                // Failure is stored too, not just logged: the broadcast receiver waits for a
                // status other than 0, and `receiversReady` tests for the same.
                owner.status = -1;
            }
        }
        if (!listening) {
            diagLog("NMessenger", "message port %d cannot be bound", static_cast<int>(port));
            return static_cast<uint32>(-1);
        }
        while (!isStopping()) {
            NStream* connection = server->accept();
            if (!connection) {
                // A failing accept that is no stop is paced, never spun.
                if (!isStopping()) ::usleep(20000);
                continue;
            }
            handleConnection(*connection);
            connection->release();
        }
        // Closing and clearing under the lock keeps a late `requestStop` from calling `close` on a
        // server that has been released.
        std::lock_guard<std::mutex> guard(lock);
        server->close();
        server->release();
        server = nullptr;
        return 4321;
    }

    // Only asks for the end and does not wait. With the default settings a frame being read has at
    // most 5000 ms left, which lies inside the 10000 ms that `stopReceivers` waits.
    void requestStop() {
        std::lock_guard<std::mutex> guard(lock);
        stopFlag = true;
        if (server) server->close();
    }

private:
    bool isStopping() {
        std::lock_guard<std::mutex> guard(lock);
        return stopFlag;
    }

    // Reads the whole frame (until the sender closes) within the frame deadline, then hands it on.
    void handleConnection(NStream& connection) {
        String peer(connection.getPeerAddressText());
        const std::string from(peer.isEmpty() ? "?" : peer.text8());
        const uint16 peerPort = connection.getPeerPortNumber();
        const int32 deadline =
            owner.config.frameDeadline > 0 ? owner.config.frameDeadline : kNetFrameDeadline;
        // The deadline is a point in time set once for the whole frame, so a sender that trickles
        // single bytes cannot extend it.
        connection.setReadDeadline(netMonotonicMilliseconds() + deadline);
        std::vector<uint8> frame;
        uint8 chunk[16384];
        for (;;) {
            // One byte more than the limit is asked for, to tell a frame of exactly `kNetMaxFrame`
            // bytes from a longer one. At the limit `room` is 1: end of stream then accepts the
            // frame, one more byte refuses it. `room` never reaches 0, because the size check
            // returns first.
            const int64 room = static_cast<int64>(kNetMaxFrame) + 1 - static_cast<int64>(frame.size());
            const int64 want = std::min<int64>(sizeof(chunk), room);
            const int64 got = connection.readRaw(chunk, want);
            if (got > 0) frame.insert(frame.end(), chunk, chunk + got);
            if (frame.size() > static_cast<size_t>(kNetMaxFrame)) {
                diagLog("NMessenger", "refused frame from %s:%u: frame too large", from.c_str(),
                        static_cast<unsigned>(peerPort));
                return;
            }
            // A full read says nothing about the end, so reading goes on; only a short read has a
            // reason to look up. A frame of 20000 bytes, if within the limit, fills one chunk of
            // 16384, then gives 3616 and the end of the stream.
            if (got == want) continue;
            switch (connection.getLastReadEnd()) {
            case NStream::kReadEndOfStream:
            case NStream::kReadComplete:
                break;
            case NStream::kReadTimedOut:
                diagLog("NMessenger", "refused frame from %s:%u: not complete within %d ms", from.c_str(),
                        static_cast<unsigned>(peerPort), static_cast<int>(deadline));
                return;
            case NStream::kReadClosed:
                return;
            case NStream::kReadError:
                diagLog("NMessenger", "refused frame from %s:%u: receive failed", from.c_str(),
                        static_cast<unsigned>(peerPort));
                return;
            }
            // The `break`s inside the switch leave only the switch; this one leaves the read loop
            // with a complete frame.
            break;
        }
        if (isStopping()) return;
        owner.handleFrame(frame.data(), frame.size(), from.c_str(), peerPort);
    }

    NMessenger& owner;
    const int32 port;
    const uint32 bindAddress;
    std::mutex lock;
    bool stopFlag = false;
    // Written only by the `run` thread and under `lock`, which is why `run` may read it without
    // the lock while `requestStop` may not.
    NServer* server = nullptr;
};

// Runs the UDP side and also sends this instance's own announcement and bye. The order matters:
// bind the receive port, wait for the message port's result, announce, receive until stopped, say
// bye.
class NMessenger::BroadcastReceiver : public FThread {
public:
    BroadcastReceiver(NMessenger& owner, int32 port, uint32 bindAddress)
        : FThread("Network Broadcast Receiver"), owner(owner), port(port), bindAddress(bindAddress) {}

    uint32 run() override {
        // Bound before the own announcement goes out, so that no answer to it is missed.
        auto* receiver = new NBroadcastStream(NBroadcastStream::kReceive);
        bool bound = bindAddress != 0 ? receiver->setPort(port, bindAddress) : receiver->setPort(port);
        {
            std::lock_guard<std::mutex> guard(lock);
            stream = receiver;
            // A stop that came before the stream was published found `stream` null and could not
            // abort it, so the abort is made up for here.
            if (stopFlag) receiver->abort();
        }
        // Set even when the bind failed: readiness means that the outcome is known, and without it
        // `receiversReady` would stay false for good.
        ready.store(true, std::memory_order_release);
        // The announcement carries the message port, so it waits for the server's result.
        while (owner.readStatus() == 0 && !isStopping()) ::usleep(20000);
        owner.announce(false);
        if (!bound) {
            diagLog("NMessenger", "broadcast port %d cannot be bound; no announcements are received",
                    static_cast<int>(port));
            // Without a bound port there is nothing to read, but the thread stays alive so that
            // the bye still goes out at stop. The predicate also catches a stop requested before
            // the wait began.
            std::unique_lock<std::mutex> guard(lock);
            woken.wait(guard, [this] { return stopFlag; });
        } else {
            std::vector<uint8> buffer(kDatagramBuffer);
            while (!isStopping()) {
                int64 got = receiver->readRaw(buffer.data(), kDatagramBuffer);
                // An aborted read returns here as well; whatever it delivered is dropped once a
                // stop is requested.
                if (isStopping()) break;
                if (got < 1) {
                    ::usleep(20000);
                    continue;
                }
                String sender(receiver->getPeerAddressText());
                owner.handleDatagram(buffer.data(), static_cast<size_t>(got),
                                     sender.isEmpty() ? "?" : sender.text8());
            }
        }
        // `announce` opens a send stream of its own, so the bye does not depend on the receive
        // stream, which `requestStop` has already aborted.
        owner.announce(true);
        std::lock_guard<std::mutex> guard(lock);
        // Cleared under the lock before the release, so that a later `requestStop` cannot abort a
        // released stream.
        stream = nullptr;
        receiver->abort();
        receiver->release();
        return 0;
    }

    void requestStop() {
        std::lock_guard<std::mutex> guard(lock);
        stopFlag = true;
        // Two wake-ups for two ways of waiting: the abort ends a blocked read, the notification
        // ends the wait of a receiver whose port could not be bound.
        if (stream) stream->abort();
        woken.notify_all();
    }

    // The receive port was bound, or binding it failed.
    bool isReady() const { return ready.load(std::memory_order_acquire); }

private:
    bool isStopping() {
        std::lock_guard<std::mutex> guard(lock);
        return stopFlag;
    }

    NMessenger& owner;
    const int32 port;
    const uint32 bindAddress;
    std::mutex lock;
    std::condition_variable woken;
    std::atomic<bool> ready{false};
    bool stopFlag = false;
    NBroadcastStream* stream = nullptr;
};

// Delivers one message to one peer. `startSend` creates it and lists it in `sends`; `run` sets
// `done` as its last step, and `reapSends` later joins and deletes it.
class NMessenger::SendThread : public FThread {
public:
    // Takes over the caller's reference to `own` and releases it in the destructor, so a thread
    // that never started gives its message back too. A null name becomes an empty one.
    SendThread(NMessenger& owner, const FUrl& target, const char8* name, FMessage* own)
        : FThread("Important Message"), owner(owner), url(target), receiverName(name ? name : ""),
          message(own) {}

    ~SendThread() override {
        if (message) message->release();
    }

    uint32 run() override {
        // The stamp goes in before the frame is built, so it travels with the message. `message`
        // is a private copy, so the sender's object stays unstamped.
        if (NMessengerClock* provider = owner.acquireClock()) {
            int64 stamp = 0;
            if (provider->getTime(stamp)) message->setInt(kNetSendStampAttribute, stamp);
            provider->release();
        }
        String host(url.getHost());
        const uint16 port = url.getPort();
        FUrlHandler* handler = nullptr;
        {
            // Testing `aborted` and publishing `active` form one step. An earlier `abortSend`
            // leaves the handler null and nothing is opened; a later one finds the handler and
            // aborts it.
            std::lock_guard<std::mutex> guard(lock);
            if (!aborted && url.getHandler()) handler = url.peekHandler();
            active = handler;
        }
        if (!handler) {
            // This early exit must set `done` as well, or `reapSends(false)` would never collect
            // the thread.
            done.store(true, std::memory_order_release);
            return 0;
        }
        if (handler->isTypeOf("NUrlMsgHandler", true))
            static_cast<NUrlMsgHandler*>(handler)->setLocalAddress(owner.config.bindAddress);
        if (handler->open()) {
            std::vector<uint8> frame;
            if (buildNetFrame(receiverName.c_str(), *message, *owner.auth, frame)) {
                FStream* stream = handler->getStream();
                if (stream) stream->writeRaw(frame.data(), static_cast<int64>(frame.size()));
            } else {
                // A message that does not fit is the message's problem, so the peer stays in the
                // list, unlike after a failed open.
                diagLog("NMessenger", "message \"%s\" not sent: it does not fit into a frame",
                        message->getID());
            }
            // The close also marks the end of the frame: the receiving side reads until the sender
            // closes and only then parses.
            handler->close();
        } else if (!isAborted()) {
            // A peer that cannot be reached is dropped from the list. An aborted open proves
            // nothing about the peer, so it is kept then.
            owner.removePeer(host.text8(), port);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            active = nullptr;
        }
        done.store(true, std::memory_order_release);
        return 0;
    }

    void abortSend() {
        std::lock_guard<std::mutex> guard(lock);
        aborted = true;
        if (active) active->abort();
    }

    bool isDone() const { return done.load(std::memory_order_acquire); }

private:
    bool isAborted() {
        std::lock_guard<std::mutex> guard(lock);
        return aborted;
    }

    NMessenger& owner;
    FUrl url;
    std::string receiverName;
    FMessage* message;
    std::mutex lock;
    bool aborted = false;
    FUrlHandler* active = nullptr;
    std::atomic<bool> done{false};
};

// True means that both threads were started, not that their ports are bound; those results come
// later and are read through `receiversReady`.
bool NMessenger::startReceivers() {
    NUrlMsgHandler::registerScheme();
    messageReceiver = new MessageReceiver(*this, config.messagePort, config.bindAddress);
    broadcastReceiver = new BroadcastReceiver(*this, config.broadcastPort, config.bindAddress);
    messageReceiver->setPriority(FThread::kLow);
    broadcastReceiver->setPriority(FThread::kIdle);
    if (!messageReceiver->start() || !broadcastReceiver->start()) {
        // Nothing may wait for a receiver that never runs to be ready.
        diagLog("NMessenger", "not started: a receiver thread could not be made");
        stopReceivers();
        return false;
    }
    return true;
}

// Reports that both bind attempts are over, whatever their result. If port 6991 is taken, the
// status becomes -1 and this can still turn true.
bool NMessenger::receiversReady() const {
    return readStatus() != 0 && broadcastReceiver && broadcastReceiver->isReady();
}

// The receivers are stopped one after the other, each with its own wait, so the defaults allow up
// to 20000 ms in all. The pointers are cleared, which makes a second call do nothing.
void NMessenger::stopReceivers() {
    const int32 wait = config.stopWait > 0 ? config.stopWait : kStopWaitMilliseconds;
    // A thread that has not ended is never deleted under itself; it is kept for the destructor.
    auto finish = [&](FThread* thread, const char8* what) {
        if (thread->waitDone(wait)) {
            delete thread;
            return;
        }
        diagLog("NMessenger", "the %s did not end within %d ms", what, static_cast<int>(wait));
        lingering.push_back(thread);
    };
    if (messageReceiver) {
        messageReceiver->requestStop();
        finish(messageReceiver, "message receiver");
        messageReceiver = nullptr;
    }
    if (broadcastReceiver) {
        broadcastReceiver->requestStop();
        finish(broadcastReceiver, "broadcast receiver");
        broadcastReceiver = nullptr;
    }
}

void NMessenger::endLingering() {
    for (FThread* thread : lingering) {
        // Stopped already; every wait of a receiver ends by itself in the end.
        thread->waitDone(-1);
        delete thread;
    }
    lingering.clear();
}

void NMessenger::announce(bool bye) {
    NDatagramFields fields;
    fillAnnouncement(fields);
    fields.bye = bye;
    std::vector<uint8> datagram;
    if (!buildNetDatagram(fields, *auth, datagram)) {
        diagLog("NMessenger", "%s not sent: no shared secret or the fields do not fit",
                bye ? "bye" : "announcement");
        return;
    }
    auto* sender = new NBroadcastStream(NBroadcastStream::kSend);
    if (sender->setPort(config.broadcastPort)) {
        // One datagram is built and sent to each target in turn; the default target 0xFFFFFFFF is
        // the broadcast address 255.255.255.255.
        for (uint32 target : config.announcementTargets)
            sender->sendTo(datagram.data(), static_cast<int64>(datagram.size()), target,
                           config.broadcastPort);
    }
    sender->abort();
    sender->release();
}

void NMessenger::startSend(const FUrl& url, const char8* receiverName, FMessage* message) {
    // Finished sends are collected whenever a new one begins, so the list does not grow with every
    // message sent. The last ones stay listed until the next send or `reapSends(true)`.
    reapSends(false);
    // Each send works on its own copy: stamps and the sender's later changes stay apart.
    auto* own = static_cast<FMessage*>(message->clone());
    auto* thread = new SendThread(*this, url, receiverName, own);
    thread->setPriority(FThread::kLow);
    if (!thread->start()) {
        diagLog("NMessenger", "message \"%s\" not sent: no thread could be made", own->getID());
        delete thread;
        return;
    }
    std::lock_guard<std::mutex> guard(sendLock);
    sends.push_back(thread);
}

// Threads are taken off the list under the lock but joined and deleted outside it, so other
// senders are not held up by the wait. Since removal happens under the lock, concurrent callers
// can never delete the same thread twice.
void NMessenger::reapSends(bool all) {
    std::vector<SendThread*> finished;
    {
        std::lock_guard<std::mutex> guard(sendLock);
        for (auto at = sends.begin(); at != sends.end();) {
            if (all || (*at)->isDone()) {
                finished.push_back(*at);
                at = sends.erase(at);
            } else {
                ++at;
            }
        }
    }
    for (SendThread* thread : finished) {
        if (all) thread->abortSend();
        // Every wait of a send ends on abort, so this returns soon.
        thread->waitDone(-1);
        delete thread;
    }
}
