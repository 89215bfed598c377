/*
 * Connects sockets and moves bytes through them, for both TCP and UDP streams. The two kinds
 * differ in the socket type they hand to openSocket; everything after that is shared. Received
 * bytes pass through readRaw, which advances byteCount and feeds copyStream, and readLine and
 * readWithin are built on it. The socket pointer and the closed flag are shared with a thread that
 * calls abort, so replaceSocket and abort both take socketLock. An abort is final, while close
 * leaves the stream free to be opened again. Opening, reading and writing fail until startUp has
 * set the sockets-ready flag.
 */
#include "sequencer/foundation/net/nstream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/net/nsocket.h"

#include <sys/socket.h>

#include <algorithm>
#include <string>

CMOBJECT_REGISTER(NStream, FStream, 0)
CMOBJECT_REGISTER(NUDPStream, NStream, 0)

namespace {
// NStream inherits FUnknown through FStream and again through ISocketStream, so the cast names the
// base whose pointer is handed out.
FUnknown* newSocketStream() {
    return static_cast<ISocketStream*>(new NStream);
}

const MetaClass socketStreamRecord("", &newSocketStream, &ISocketStream::iid, &NStream::metaClass);
const OneTimeProcedure streamStartUpProcedure(true, &NStream::startUp, "NStream", 50);
const OneTimeProcedure streamShutDownProcedure(false, &NStream::shutDown, "NStream", 50);

// The largest piece one receive or send call moves.
constexpr int64 kMaxPiece = 1 << 20;
} // namespace

NStream::NStream() : writeTimeout(kNetSendTimeout) {}

// Delegates so that writeTimeout gets its default here too. A null socket gives a stream that is
// not connected.
NStream::NStream(NSocket* accepted) : NStream() {
    socket = accepted;
    connected = accepted != nullptr;
    if (socket) recordPeerAddress();
}

NStream::~NStream() {
    if (copyStream) copyStream->release();
    if (socket) socket->release();
}

bool NStream::startUp() {
    setSocketsReady(true);
    return true;
}

bool NStream::shutDown() {
    setSocketsReady(false);
    return true;
}

tresult NStream::queryInterface(const TUID& id, void** obj) {
    if (id == ISocketStream::iid) {
        addRef();
        *obj = static_cast<ISocketStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(id, obj);
}

CmObject* NStream::clone() const {
    return new NStream;
}

void NStream::rewind() {
    byteCount = 0;
}

int64 NStream::seek(int64, int32) {
    return 0;
}

int64 NStream::tell() {
    return byteCount;
}

// Swapping under the lock leaves two outcomes. If abort came first, closed is set and the
// replacement is dropped here; if the swap came first, abort finds the new socket and closes it.
// Either way no fresh socket slips past an abort.
bool NStream::replaceSocket(NSocket* replacement) {
    NSocket* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(socketLock);
        if (closed.load(std::memory_order_acquire)) {
            replacement->release();
            return false;
        }
        old = socket;
        socket = replacement;
    }
    // Released outside the lock; abort can no longer reach the old socket, because the member
    // already points to the new one.
    if (old) old->release();
    return true;
}

bool NStream::open(const char8* host, int32 port, int32 protocol) {
    return openSocket(host, port, protocol, SOCK_STREAM);
}

// The new socket is installed before it connects, so that abort can close it while the connect is
// still waiting. When the connect fails, the socket stays in place with connected false, until the
// next open replaces it or the destructor releases it.
bool NStream::openSocket(const char8* host, int32 port, int32 protocol, int32 type) {
    if (!socketsReady() || isAborted()) return false;
    connected = false;
    auto* made = new NSocket;
    if (made->create(AF_INET, type, protocol) != kNetOk) {
        made->release();
        return false;
    }
    if (!replaceSocket(made)) return false;
    if (socket->connect(AF_INET, host, port, kNetConnectTimeout) != kNetOk) return false;
    // Catches an abort that arrived while the connect was finishing, so an aborted stream is not
    // marked connected.
    if (isAborted()) return false;
    recordLocalAddress();
    recordPeerAddress();
    connected = true;
    lastReadEnd = kReadComplete;
    return true;
}

bool NStream::close() {
    if (!socketsReady()) return false;
    if (socket) socket->close();
    connected = false;
    return true;
}

void NStream::abort() {
    std::lock_guard<std::mutex> guard(socketLock);
    // The exchange lets only the first abort close the socket; later calls return at once.
    if (closed.exchange(true, std::memory_order_acq_rel)) return;
    if (socket) socket->close();
}

void NStream::recordPeerAddress() {
    // A single blank stands for an unknown peer.
    peerAddress.assign(" ");
    uint32 address = 0;
    uint16 port = 0;
    if (socket && socket->getPeerAddress(address, &port) == kNetOk) {
        char8 text[16];
        peerAddress.assign(formatAddress(address, text));
        peerPort = port;
    }
}

// Records the address text only when reverse lookups are enabled and the address resolves to a
// name. The name itself is not kept, and the port is stored before the lookup, so it survives a
// failed one.
void NStream::recordLocalAddress() {
    localAddress.assign("");
    if (!reverseLookupsEnabled() || !socket) return;
    uint32 address = 0;
    uint16 port = 0;
    if (socket->getLocalAddress(address, &port) != kNetOk) return;
    localPort = port;
    String name;
    if (!resolveAddressToName(address, name)) return;
    char8 text[16];
    localAddress.assign(formatAddress(address, text));
}

void NStream::copyBytes(const void* buffer, int64 length) {
    if (copyStream && length > 0) copyStream->writeRaw(buffer, length);
}

void NStream::setCopyStream(FStream* stream) {
    // The new reference is taken before the old one is dropped, so setting the stream that is
    // already set cannot destroy it in between.
    if (stream) stream->addRef();
    if (copyStream) copyStream->release();
    copyStream = stream;
}

int64 NStream::readRaw(void* buffer, int64 length) {
    if (length <= 0) {
        lastReadEnd = kReadComplete;
        return 0;
    }
    // Set ahead of the checks, so that each early return below reports kReadClosed.
    lastReadEnd = kReadClosed;
    if (!buffer || !socketsReady() || !socket || isAborted()) return 0;
    auto* bytes = static_cast<uint8*>(buffer);
    int64 total = 0;
    lastReadEnd = kReadComplete;
    while (total < length) {
        // The wait is worked out afresh for each receive, as the smaller of the idle time and what
        // is left of the deadline; 0 means no limit. With an idle time of 5000 and 1200 ms left it
        // is 1200; with no idle time and 1200 ms left it is also 1200.
        int32 limit = readIdleTimeout > 0 ? readIdleTimeout : 0;
        if (readDeadline > 0) {
            const int64 left = readDeadline - netMonotonicMilliseconds();
            if (left <= 0) {
                lastReadEnd = kReadTimedOut;
                break;
            }
            const int32 leftMs = static_cast<int32>(std::min<int64>(left, 0x7FFFFFFF));
            limit = limit > 0 ? std::min(limit, leftMs) : leftMs;
        }
        // A request of 2.5 MiB goes out as pieces of 1 MiB, 1 MiB and 0.5 MiB. The cap also keeps
        // the narrowing to int32 exact.
        const int32 piece = static_cast<int32>(std::min(length - total, kMaxPiece));
        const int32 n = socket->receiveWithin(bytes + total, piece, limit);
        if (n > 0) {
            total += n;
            continue;
        }
        if (n == 0)
            lastReadEnd = kReadEndOfStream;
        else if (n == -2)
            lastReadEnd = kReadTimedOut;
        else
            lastReadEnd = isAborted() || socket->isClosed() ? kReadClosed : kReadError;
        break;
    }
    // Bytes that came before a time-out, error or end still count and are still copied, so a short
    // result is valid data and lastReadEnd holds the reason.
    byteCount += total;
    copyBytes(buffer, total);
    return total;
}

// Zero or negative milliseconds lift any deadline for this call. The earlier deadline is put back
// afterwards.
int64 NStream::readWithin(void* buffer, int64 length, int32 milliseconds) {
    const int64 saved = readDeadline;
    readDeadline = milliseconds > 0 ? netMonotonicMilliseconds() + milliseconds : 0;
    const int64 n = readRaw(buffer, length);
    readDeadline = saved;
    return n;
}

int64 NStream::writeRaw(const void* buffer, int64 length) {
    if (!buffer || length <= 0 || !socketsReady() || !socket || isAborted()) return 0;
    const auto* bytes = static_cast<const uint8*>(buffer);
    int64 total = 0;
    while (total < length) {
        const int32 piece = static_cast<int32>(std::min(length - total, kMaxPiece));
        // The time-out applies to each send call, not to the whole write, so a long write may take
        // many times writeTimeout. A failure returns the bytes sent so far.
        const int32 n = socket->sendWithin(bytes + total, piece, writeTimeout);
        if (n <= 0) break;
        total += n;
    }
    copyBytes(buffer, total);
    return total;
}

// Reads one byte at a time, so nothing after the line feed is taken from the socket. "OK\r\n"
// gives "OK" and 2, an empty line gives 0, and "abc" followed by the end of the connection gives
// 3. The idle time starts again with every byte, while a deadline bounds the whole line.
int32 NStream::readLine(String& line) {
    line.assign("");
    if (!socketsReady()) return -1;
    std::string text;
    bool gotNothing = false;
    bool endedByLineFeed = false;
    for (;;) {
        if (isAborted()) break;
        char8 c = 0;
        if (readRaw(&c, 1) != 1) {
            gotNothing = true;
            break;
        }
        if (c == '\n') {
            endedByLineFeed = true;
            break;
        }
        if (c == 0) break;
        // 65536 characters still fit; one more that is neither a line feed nor NUL fails the read.
        if (static_cast<int32>(text.size()) >= kMaxLineLength) {
            lastReadEnd = kReadError;
            return -1;
        }
        text.push_back(c);
    }
    if (endedByLineFeed && !text.empty() && text.back() == '\r') text.pop_back();
    if (isAborted() || (gotNothing && text.empty())) return -1;
    line.assign(text.data(), static_cast<int32>(text.size()), false);
    return static_cast<int32>(text.size());
}

// Goes through the virtual open, so on an NUDPStream this connects a datagram socket.
tresult NStream::connect(const char8* host, int32 port, int32 protocol) {
    return open(host, port, protocol) ? kResultOk : kResultFalse;
}

tresult NStream::disconnect() {
    return close() ? kResultOk : kResultFalse;
}

const char16* NStream::getPeerAddress() {
    return peerAddress.text16();
}

const char16* NStream::getLocalAddress() {
    return localAddress.text16();
}

tresult NStream::getPeerPort(int16* port) {
    if (!port) return kInvalidArgument;
    *port = static_cast<int16>(peerPort);
    return kResultOk;
}

tresult NStream::getLocalPort(int16* port) {
    if (!port) return kInvalidArgument;
    *port = static_cast<int16>(localPort);
    return kResultOk;
}

int32 NStream::getState() {
    if (isAborted()) return 1;
    return connected ? 0 : 2;
}

bool NStream::waitForData(int32 milliseconds) {
    if (!socket) return false;
    return socket->wait(NSocket::kWaitRead, milliseconds);
}

tresult NStream::bytesAvailable(uint32* count) {
    if (!count) return kInvalidArgument;
    if (!socket) return kResultFalse;
    return socket->bytesAvailable(*count) == 0 ? kResultOk : kResultFalse;
}

CmObject* NUDPStream::clone() const {
    return new NUDPStream;
}

bool NUDPStream::open(const char8* host, int32 port, int32 protocol) {
    return openSocket(host, port, protocol, SOCK_DGRAM);
}
