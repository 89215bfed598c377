/*
 * Carries out socket operations as counted uses of one handle: `enter` hands out the descriptor,
 * the system call runs outside the lock, and `leave` gives the use back. Transfers go through
 * `retry`, which tries the call first and waits in `pollHandle` only when there is no data or room
 * yet. `close` marks the socket closed, wakes the waits and leaves the descriptor to the last
 * `leave` if operations still run. Each successful `enter` therefore needs exactly one `leave`; a
 * failed one needs none.
 */
#include "sequencer/foundation/net/nsocket.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

CMOBJECT_REGISTER(NSocket, CmObject, 0)

namespace {
const OneTimeProcedure socketShutDownProcedure(false, &NSocket::shutDown, "NSocket", 50);

// Handles are always non-blocking underneath: every wait is a poll() that the wake descriptor
// can end, and the socket's own mode only decides whether an operation waits at all.
bool makeNonBlocking(int32 fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Milliseconds left until deadline (netMonotonicMilliseconds), at least 0; -1 without deadline.
int32 remainingUntil(int64 deadline) {
    // 0 stands for "no deadline" and becomes -1, which poll() takes as no limit. With a deadline
    // of 5000, a clock at 4990 gives 10 and a clock at 5003 gives 0, never a negative number that
    // would wait forever.
    if (deadline <= 0) return -1;
    const int64 left = deadline - netMonotonicMilliseconds();
    return left <= 0 ? 0 : static_cast<int32>(left);
}

int64 socketDeadlineAfter(int32 milliseconds) {
    return milliseconds > 0 ? netMonotonicMilliseconds() + milliseconds : 0;
}

// The address is already in network order and is stored as it is; only the port is converted.
// Callers check the port's range first, since the cast would turn 65537 into port 1.
sockaddr_in makeAddress(uint32 address, int32 port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address;
    result.sin_port = htons(static_cast<uint16>(port));
    return result;
}
} // namespace

NSocket::NSocket() {
    // Made before there is any handle and kept until destruction, so `close` can signal it at any
    // time. If this fails, wakeFd stays -1 and `pollHandle` watches the handle alone.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

NSocket::NSocket(int32 acceptedHandle) : NSocket() {
    if (acceptedHandle >= 0) makeNonBlocking(acceptedHandle);
    handle.store(acceptedHandle, std::memory_order_release);
}

NSocket::~NSocket() {
    // Must come before wakeFd is closed, because it writes to it. No operation may still run in
    // another thread here: wakeFd goes away without regard to the use count.
    close();
    // A handle made by `create` after `close` is not covered by the once-only close.
    const int32 fd = handle.exchange(-1);
    if (fd >= 0) ::close(fd);
    if (wakeFd >= 0) ::close(wakeFd);
}

bool NSocket::shutDown() {
    // Makes `enter` and `create` fail for all sockets from now on. Handles stay open and waits
    // already running are not ended.
    setSocketsReady(false);
    return true;
}

int32 NSocket::enter() {
    std::lock_guard<std::mutex> guard(useLock);
    // The checks and the count share the lock with `close`, so an operation is either counted
    // before the close, which then spares the handle, or refused after it.
    const int32 fd = handle.load(std::memory_order_acquire);
    if (fd < 0 || closed.load(std::memory_order_acquire) || !socketsReady()) return -1;
    users++;
    return fd;
}

void NSocket::leave() {
    std::lock_guard<std::mutex> guard(useLock);
    users--;
    // The last operation to finish does the closing that `close` had to put off.
    if (users == 0 && closePending) closeHandleLocked();
}

// The caller holds useLock. Swapping in -1 means a descriptor is closed once, even when this runs
// again.
void NSocket::closeHandleLocked() {
    const int32 fd = handle.exchange(-1, std::memory_order_acq_rel);
    if (fd >= 0) ::close(fd);
    closePending = false;
}

int32 NSocket::create(int32 family, int32 type, int32 newProtocol) {
    if (!socketsReady()) return kNetNoSocket;
    {
        std::lock_guard<std::mutex> guard(useLock);
        // An operation still running in another thread (or a close waiting for one) owns the old
        // handle: closing it here would let the new socket take its number under that wait.
        if (closePending || users > 0) return kNetNoSocket;
        closeHandleLocked();
    }
    const int32 fd = ::socket(family, type | SOCK_CLOEXEC, newProtocol);
    if (fd < 0) return kNetNoSocket;
    makeNonBlocking(fd);
    protocol = newProtocol;
    // Published only after it is non-blocking, since a blocking handle could hang in the system
    // call, where the wake descriptor cannot reach it.
    handle.store(fd, std::memory_order_release);
    return kNetOk;
}

int32 NSocket::pollHandle(int32 fd, int16 events, int32 milliseconds) {
    // Fixed once for all rounds, so interruptions do not stretch the wait: of 200 ms, a signal
    // after 150 leaves about 50 for the next poll.
    const int64 deadline = socketDeadlineAfter(milliseconds);
    for (;;) {
        if (closed.load(std::memory_order_acquire)) return -1;
        pollfd entries[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        // 0 needs its own case: its deadline is 0 as well, which `remainingUntil` would turn into
        // a wait without limit.
        const int32 wait = milliseconds < 0 ? -1 : milliseconds == 0 ? 0 : remainingUntil(deadline);
        const int count = ::poll(entries, wakeFd >= 0 ? 2 : 1, wait);
        if (count < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // Looked at before the handle's events, so a close wins over data that arrives at the same
        // moment.
        if (wakeFd >= 0 && entries[1].revents) return -1;
        if (closed.load(std::memory_order_acquire)) return -1;
        if (count > 0 && entries[0].revents) return entries[0].revents;
        // Reached without an event. A poll that ends slightly early goes round again until the
        // deadline has really passed.
        if (milliseconds == 0 || (milliseconds > 0 && remainingUntil(deadline) == 0)) return 0;
    }
}

int32 NSocket::connect(int32 family, const char8* host, int32 port, int32 timeoutMs) {
    if (family != AF_INET || !isValid()) return kNetNoSocket;
    uint32 address = 0;
    // The lookup runs before `enter`, so it does not count as a use and a `close` meanwhile can
    // free the handle at once; `connectAddress` then finds the socket closed.
    if (!resolveHostToAddress(host, protocol, address)) return kNetConnectFailed;
    return connectAddress(address, port, timeoutMs);
}

int32 NSocket::connectAddress(uint32 address, int32 port, int32 timeoutMs) {
    const int32 fd = enter();
    if (fd < 0) return kNetNoSocket;
    int32 status = kNetOk;
    if (port < 0 || port > 65535) {
        status = kNetConnectFailed;
    } else if (!isDestinationAllowed(address, "connect")) {
        status = kNetRefused;
    } else {
        const sockaddr_in target = makeAddress(address, port);
        int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        // An interrupted connect goes on in the background, as a pending one does.
        if (result != 0 && errno == EINTR) errno = EINPROGRESS;
        if (result != 0) {
            if (errno != EINPROGRESS || nonBlocking) {
                status = kNetConnectFailed;
            } else {
                // No limit is 0 for the caller but -1 for `pollHandle`, where 0 would mean a
                // single look.
                const int32 events = pollHandle(fd, POLLOUT, timeoutMs > 0 ? timeoutMs : -1);
                if (events == 0) {
                    status = kNetTimedOut;
                } else if (events < 0) {
                    status = kNetConnectFailed;
                } else {
                    int error = 0;
                    socklen_t length = sizeof(error);
                    // Being writable only says that the attempt has ended, not how. A refused
                    // connection also wakes the poll, and its error is found here.
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                        status = kNetConnectFailed;
                }
            }
        }
    }
    leave();
    return status;
}

int32 NSocket::bind(int32 port) {
    return bindAddress(anyLocalAddress(), port);
}

int32 NSocket::bindAddress(uint32 address, int32 port) {
    const int32 fd = enter();
    if (fd < 0) return kNetNoSocket;
    int32 status = kNetOk;
    if (address == htonl(INADDR_ANY)) address = anyLocalAddress();
    if (port < 0 || port > 65535) {
        status = kNetBindFailed;
    } else if (address != htonl(INADDR_ANY) && !isDestinationAllowed(address, "bind")) {
        status = kNetRefused;
    } else {
        const sockaddr_in local = makeAddress(address, port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
            status = kNetBindFailed;
    }
    leave();
    return status;
}

int32 NSocket::listen(int32 backlog) {
    const int32 fd = enter();
    if (fd < 0) return kNetNoSocket;
    const int32 status = ::listen(fd, backlog) == 0 ? kNetOk : kNetListenFailed;
    leave();
    return status;
}

NSocket* NSocket::accept(uint32* address, uint16* port, bool wait) {
    const int32 fd = enter();
    if (fd < 0) return nullptr;
    int32 accepted = -1;
    sockaddr_in peer{};
    for (;;) {
        socklen_t length = sizeof(peer);
        // Linux does not pass the listener's non-blocking flag on to the new descriptor, so it is
        // asked for here.
        accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted >= 0) break;
        // Neither error concerns the listener: a signal came in, or a peer gave up before its
        // connection was taken. The next one is tried.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        if (nonBlocking && !wait) break;
        if (pollHandle(fd, POLLIN, -1) < 0) break;
    }
    leave();
    if (accepted < 0) return nullptr;
    // A `close` can land after the connection was taken; it is dropped then, so that a closed
    // listener hands out nothing.
    if (isClosed()) {
        ::close(accepted);
        return nullptr;
    }
    auto* made = new NSocket(accepted);
    made->protocol = protocol;
    made->nonBlocking = nonBlocking;
    if (address) *address = peer.sin_addr.s_addr;
    if (port) *port = ntohs(peer.sin_port);
    return made;
}

// Takes effect with the next operation and does not touch the handle, so it also works before
// `create`.
int32 NSocket::setNonBlocking(bool value) {
    // The handle is non-blocking underneath in either mode (see makeNonBlocking).
    nonBlocking = value;
    return 0;
}

void NSocket::close() {
    std::lock_guard<std::mutex> guard(useLock);
    // The lock is held throughout, so no operation can enter between this mark and the look at
    // users below.
    if (closed.exchange(true, std::memory_order_acq_rel)) return;
    if (wakeFd >= 0) {
        const uint64 one = 1;
        // Nobody reads the counter back, so the descriptor stays readable and ends every later
        // poll too, not just the one running now.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
    }
    const int32 fd = handle.load(std::memory_order_acquire);
    if (fd < 0) return;
    ::shutdown(fd, SHUT_RDWR);
    // A running operation still holds the number. Closing it now could let a new descriptor get
    // the same number while that operation polls it.
    if (users == 0)
        closeHandleLocked();
    else
        closePending = true;
}

int32 NSocket::getLocalAddress(uint32& address, uint16* port) {
    return queryAddress(false, address, port);
}

int32 NSocket::getPeerAddress(uint32& address, uint16* port) {
    return queryAddress(true, address, port);
}

int32 NSocket::queryAddress(bool peer, uint32& address, uint16* port) {
    // Cleared first so that every failure leaves port 0; address is left untouched on failure.
    if (port) *port = 0;
    const int32 fd = enter();
    if (fd < 0) return kNetAddressFailed;
    sockaddr_in found{};
    socklen_t length = sizeof(found);
    auto* raw = reinterpret_cast<sockaddr*>(&found);
    const bool ok = (peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) == 0;
    leave();
    if (!ok) return kNetAddressFailed;
    address = found.sin_addr.s_addr;
    if (port) *port = ntohs(found.sin_port);
    return kNetOk;
}

bool NSocket::wait(int32 kind, int32 milliseconds) {
    int16 events = POLLIN;
    if (kind == kWaitWrite) events = POLLOUT;
    if (kind == kWaitError) events = POLLPRI;
    const int32 fd = enter();
    if (fd < 0) return false;
    // The caller's 0 and -1 mean the opposite in `pollHandle`, so they are swapped: 0 becomes -1
    // (no limit), -1 becomes 0 (one look), and 250 stays 250.
    const int32 wait = milliseconds == 0 ? -1 : milliseconds == -1 ? 0 : milliseconds;
    const int32 signalled = pollHandle(fd, events, wait);
    leave();
    if (signalled <= 0) return false;
    // poll() reports POLLERR without being asked, so it counts here although only POLLPRI was
    // requested.
    if (kind == kWaitError) return (signalled & (POLLPRI | POLLERR)) != 0;
    // A hang-up or error makes a handle readable and writable: the next call reports it.
    return (signalled & (events | POLLHUP | POLLERR)) != 0;
}

int32 NSocket::receive(void* buffer, int32 size) {
    if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
    return receiveWithin(buffer, size, 0);
}

// The caller has entered already. The deadline covers all tries together, so a wake-up that brings
// nothing does not start the time afresh.
int32 NSocket::retry(int32 fd, int16 events, int64 deadline, Attempt attempt, void* context) {
    for (;;) {
        const int64 n = attempt(fd, context);
        if (n >= 0) return static_cast<int32>(std::min<int64>(n, 0x7FFFFFFF));
        if (errno == EINTR) continue;
        // A non-blocking socket gets -1 for "nothing yet" as well as for a real failure.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || nonBlocking) return -1;
        // Past the deadline this is still one look without waiting, so data that is already there
        // gets another try. Hang-ups and errors count as events too, and the next attempt reports
        // them.
        const int32 signalled = pollHandle(fd, events, remainingUntil(deadline));
        if (signalled == 0) return -2;
        if (signalled < 0) return -1;
    }
}

namespace {
// The context `retry` passes through to the attempts below. `receiveFromAttempt` fills peer in,
// `sendToAttempt` reads it as the destination, and the stream attempts ignore it.
struct Transfer {
    void* buffer;
    int32 size;
    sockaddr_in peer;
    socklen_t peerLength;
};

int64 receiveAttempt(int32 fd, void* context) {
    auto* t = static_cast<Transfer*>(context);
    // At the end of the stream this is 0, which `retry` takes as a finished count and not as a
    // reason to wait.
    return ::recv(fd, t->buffer, static_cast<size_t>(t->size), MSG_DONTWAIT);
}

int64 sendAttempt(int32 fd, void* context) {
    auto* t = static_cast<Transfer*>(context);
    // May take only part of the data: if 300 of 1000 bytes fit, 300 is the result and the caller
    // has to send the other 700.
    return ::send(fd, t->buffer, static_cast<size_t>(t->size), MSG_NOSIGNAL | MSG_DONTWAIT);
}

int64 receiveFromAttempt(int32 fd, void* context) {
    auto* t = static_cast<Transfer*>(context);
    // Set again for each try, because recvfrom overwrites it with the length it found.
    t->peerLength = sizeof(t->peer);
    // MSG_TRUNC answers the datagram's real length, so one that did not fit is told apart.
    return ::recvfrom(fd, t->buffer, static_cast<size_t>(t->size), MSG_DONTWAIT | MSG_TRUNC,
                      reinterpret_cast<sockaddr*>(&t->peer), &t->peerLength);
}

int64 sendToAttempt(int32 fd, void* context) {
    auto* t = static_cast<Transfer*>(context);
    return ::sendto(fd, t->buffer, static_cast<size_t>(t->size), MSG_NOSIGNAL | MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&t->peer), sizeof(t->peer));
}
} // namespace

int32 NSocket::receiveWithin(void* buffer, int32 size, int32 milliseconds) {
    if (!buffer || size < 0) return -1;
    const int32 fd = enter();
    if (fd < 0) return -1;
    Transfer transfer{buffer, size, {}, 0};
    const int32 result = retry(fd, POLLIN, socketDeadlineAfter(milliseconds), &receiveAttempt, &transfer);
    leave();
    return result;
}

int32 NSocket::send(const void* buffer, int32 length) {
    return sendWithin(buffer, length, kNetSendTimeout);
}

int32 NSocket::sendWithin(const void* buffer, int32 length, int32 milliseconds) {
    if (!buffer || length < 0) return -1;
    const int32 fd = enter();
    if (fd < 0) return -1;
    // The cast is only there because Transfer serves both directions; sending does not write to
    // the buffer.
    Transfer transfer{const_cast<void*>(buffer), length, {}, 0};
    const int32 result = retry(fd, POLLOUT, socketDeadlineAfter(milliseconds), &sendAttempt, &transfer);
    leave();
    // Folds the -2 of a timeout into -1, so callers cannot tell running out of time from a
    // failure.
    return result < 0 ? -1 : result;
}

int32 NSocket::receiveFrom(void* buffer, int32 size, uint32* fromAddress, uint16* fromPort) {
    if (!buffer || size < 0) return -1;
    const int32 fd = enter();
    if (fd < 0) return -1;
    Transfer transfer{buffer, size, {}, 0};
    int32 result = retry(fd, POLLIN, 0, &receiveFromAttempt, &transfer);
    leave();
    // A datagram of 2000 bytes read into 1500 answers 2000 and is reported as failed; it has
    // already left the queue, so its rest cannot be fetched. An empty datagram is a valid 0.
    if (result > size) return -1;
    if (result < 0) return -1;
    if (fromAddress) *fromAddress = transfer.peer.sin_addr.s_addr;
    if (fromPort) *fromPort = ntohs(transfer.peer.sin_port);
    return result;
}

int32 NSocket::sendTo(const void* buffer, int32 length, uint32 address, int32 port) {
    if (!buffer || length < 0 || port < 0 || port > 65535) return -1;
    const int32 fd = enter();
    if (fd < 0) return -1;
    // Stands unless the policy allows the address. Failures of the send itself become -1 below, so
    // the two stay distinct.
    int32 result = kNetRefused;
    if (isDestinationAllowed(address, "datagram")) {
        Transfer transfer{const_cast<void*>(buffer), length, makeAddress(address, port), 0};
        result = retry(fd, POLLOUT, socketDeadlineAfter(kNetSendTimeout), &sendToAttempt, &transfer);
        if (result < 0) result = -1;
    }
    leave();
    return result;
}

// Answers 1 on failure, not a negative status code, so a check for values below 0 would miss it.
int32 NSocket::setOption(int32 level, int32 name, int32 value) {
    const int32 fd = enter();
    if (fd < 0) return 1;
    const int result = ::setsockopt(fd, level, name, &value, sizeof(value));
    leave();
    return result == 0 ? 0 : 1;
}

// 0 is also the answer on failure, so it cannot be told from an option whose value is 0.
int32 NSocket::getOption(int32 name) {
    const int32 fd = enter();
    if (fd < 0) return 0;
    int value = 0;
    socklen_t length = sizeof(value);
    const int result = ::getsockopt(fd, SOL_SOCKET, name, &value, &length);
    leave();
    return result == 0 ? value : 0;
}

// Linux doubles the size for its own bookkeeping: a request for 65536 reads back as 131072 if the
// system's limit allows it.
int32 NSocket::setReceiveBufferSize(int32 bytes) {
    return setOption(SOL_SOCKET, SO_RCVBUF, bytes);
}

int32 NSocket::setSendBufferSize(int32 bytes) {
    return setOption(SOL_SOCKET, SO_SNDBUF, bytes);
}

int32 NSocket::getReceiveBufferSize() {
    return getOption(SO_RCVBUF);
}

int32 NSocket::getSendBufferSize() {
    return getOption(SO_SNDBUF);
}

int32 NSocket::bytesAvailable(uint32& out) {
    const int32 fd = enter();
    if (fd < 0) return 1;
    int count = 0;
    const bool ok = ::ioctl(fd, FIONREAD, &count) == 0;
    leave();
    if (!ok) return 1;
    // Written on success only. 0 means that nothing is waiting, which on a stream is also so at
    // its end.
    out = static_cast<uint32>(count);
    return 0;
}

// On sends small writes at once; off lets TCP gather them while earlier data is unacknowledged.
int32 NSocket::setNoDelay(bool on) {
    return setOption(IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

int32 NSocket::setBroadcast(bool on) {
    return setOption(SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

// Has to be set before binding, since the system looks at it in bind().
int32 NSocket::setReuseAddress(bool on) {
    return setOption(SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}
