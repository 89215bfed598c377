// `NSocket`: one BSD socket (IPv4 only) with the operations the network classes need, failures
// reported as the negative status codes of nresolver.h.
//
// Every wait of a socket (connect, accept, receive, send, `wait`) is a poll() on the handle and
// on the socket's own wake descriptor (an eventfd), which `close` signals: a wait blocked in one
// thread ends at once when another thread closes the socket. The handle itself is closed only
// when no operation uses it any more, so a closed descriptor number is never reused under a
// running wait. Sends use MSG_NOSIGNAL, so a peer that goes away cannot raise SIGPIPE.
//
// One thread uses a socket at a time; `close` may come from any other thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/net/nresolver.h"

#include <atomic>
#include <mutex>

class NSocket : public CmObject {
public:
    CMOBJECT_CLASS(NSocket, CmObject)

    // Kinds of `wait`.
    enum WaitKind : int32 { kWaitRead = 0, kWaitWrite = 1, kWaitError = 2 };

    NSocket();
    // Takes an accepted handle (from `accept`), blocking unless switched.
    explicit NSocket(int32 handle);
    ~NSocket() override;
    NSocket(const NSocket&) = delete;
    NSocket& operator=(const NSocket&) = delete;

    // socket(); kNetNoSocket on failure (and when sockets are not ready, or while an operation of
    // another thread still uses the handle this socket had). That handle is closed first. Applies
    // a non-blocking request made before.
    int32 create(int32 family, int32 type, int32 protocol);
    // Connects to host:port. A dotted address is used directly, anything else goes through the
    // resolver (kNetConnectFailed when it does not resolve). Waits at most timeoutMs (0: no limit)
    // and ends at once on `close`. kNetRefused when the loopback-only policy refuses the address,
    // kNetTimedOut when the time ran out. A non-blocking socket reports a pending connect as
    // kNetConnectFailed.
    int32 connect(int32 family, const char8* host, int32 port, int32 timeoutMs = kNetConnectTimeout);
    // The same for an address in network byte order.
    int32 connectAddress(uint32 address, int32 port, int32 timeoutMs = kNetConnectTimeout);
    // Binds to port on all local addresses (127.0.0.1 under the loopback-only policy).
    int32 bind(int32 port);
    // Binds to port on one address (network byte order); kNetRefused when the loopback-only
    // policy refuses it.
    int32 bindAddress(uint32 address, int32 port);
    int32 listen(int32 backlog);
    // A new socket for the next connection, or null. Blocking socket: waits for one (ends with
    // null at once on `close`). Non-blocking socket: one try, or with wait true waits until a
    // connection comes or `close` is called; the new socket is switched to non-blocking. address
    // (network order) and port (host order) receive the peer when given.
    NSocket* accept(uint32* address, uint16* port, bool wait);
    // Without a handle records the request and answers 0; else switches the mode: 0, or -1 with
    // the mode unchanged.
    int32 setNonBlocking(bool nonBlocking);
    bool isNonBlocking() const { return nonBlocking; }
    // Once only: closed := true, wakes every wait, shuts both directions down and closes the
    // handle (as soon as no operation uses it). Later calls do nothing.
    void close();
    bool isClosed() const { return closed.load(std::memory_order_acquire); }
    // getsockname / getpeername: address in network order, port in host order; kNetAddressFailed
    // (port 0) on failure.
    int32 getLocalAddress(uint32& address, uint16* port);
    int32 getPeerAddress(uint32& address, uint16* port);
    // Waits for the kind with milliseconds (0: without limit, -1: only polls); true when the
    // handle is signalled. False at once when closed.
    bool wait(int32 kind, int32 milliseconds);
    // Fills buffer with zeros, then receives: the byte count, 0 at the end of the stream, -1 on
    // error or when closed. A blocking socket waits for data (no limit).
    int32 receive(void* buffer, int32 size);
    // As `receive`, waiting at most milliseconds (0: no limit) for the first byte; answers -2 when
    // the time ran out.
    int32 receiveWithin(void* buffer, int32 size, int32 milliseconds);
    // Sends: the byte count sent (possibly fewer than length), -1 on error or when closed. A
    // blocking socket waits for room up to kNetSendTimeout.
    int32 send(const void* buffer, int32 length);
    // As `send`, waiting at most milliseconds (0: no limit) for room.
    int32 sendWithin(const void* buffer, int32 length, int32 milliseconds);
    // recvfrom / sendto of a datagram; from receives the sender (network order, host-order port).
    int32 receiveFrom(void* buffer, int32 size, uint32* fromAddress, uint16* fromPort);
    // kNetRefused when the loopback-only policy refuses the address.
    int32 sendTo(const void* buffer, int32 length, uint32 address, int32 port);
    // 0 or 1.
    int32 setReceiveBufferSize(int32 bytes);
    int32 setSendBufferSize(int32 bytes);
    int32 getReceiveBufferSize();
    int32 getSendBufferSize();
    int32 bytesAvailable(uint32& out);
    int32 setNoDelay(bool on);
    // SO_BROADCAST and SO_REUSEADDR; 0 or 1.
    int32 setBroadcast(bool on);
    int32 setReuseAddress(bool on);
    bool isValid() const { return handle.load(std::memory_order_acquire) != -1; }
    int32 getProtocol() const { return protocol; }
    // The descriptor number (-1 when there is none); for checks only.
    int32 getHandle() const { return handle.load(std::memory_order_acquire); }

    // The shut-down procedure "NSocket": clears the sockets-ready flag.
    static bool shutDown();

private:
    // Marks the handle in use; -1 when there is none or the socket is closed.
    int32 enter();
    // Ends a use; closes the handle when a close waited for it.
    void leave();
    // poll() on the handle (events) and the wake descriptor: the handle's signalled events, 0
    // when the time ran out, -1 when closed or on error. milliseconds < 0 waits without limit.
    int32 pollHandle(int32 fd, int16 events, int32 milliseconds);
    void closeHandleLocked();
    // One non-blocking try of a transfer: its count, or -1 with errno.
    using Attempt = int64 (*)(int32 fd, void* context);
    // Repeats attempt until it answers a count, waiting for events between tries (unless the
    // socket is non-blocking): the count, -2 when deadline (0: none) passed, -1 on failure or
    // close.
    int32 retry(int32 fd, int16 events, int64 deadline, Attempt attempt, void* context);
    // getpeername (peer) or getsockname.
    int32 queryAddress(bool peer, uint32& address, uint16* port);
    // setsockopt / getsockopt of an int option: 0 or 1, and the value or 0.
    int32 setOption(int32 level, int32 name, int32 value);
    int32 getOption(int32 name);

    std::atomic<int32> handle{-1};
    int32 wakeFd = -1;
    int32 protocol = 0;
    bool nonBlocking = false;
    std::atomic<bool> closed{false};
    std::mutex useLock;
    int32 users = 0;
    bool closePending = false;
};
