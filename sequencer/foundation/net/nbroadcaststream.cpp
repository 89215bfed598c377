/*
 * Sends or receives IPv4 datagrams over one socket, in the direction the mode fixes at
 * construction. `setPort` has to come first: both forms go through `makeSocket`, which makes the
 * socket, and without one `readRaw` and `sendTo` return 0. `writeRaw` is `sendTo` with the stored
 * target and port.
 */
#include "sequencer/foundation/net/nbroadcaststream.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/net/nsocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

CMOBJECT_REGISTER(NBroadcastStream, NStream, 0)

NBroadcastStream::NBroadcastStream(int16 newMode) : mode(newMode), target(htonl(INADDR_BROADCAST)) {}

CmObject* NBroadcastStream::clone() const {
    // Only the mode carries over: the clone has the default broadcast target and needs its own
    // `setPort`.
    return new NBroadcastStream(mode);
}

bool NBroadcastStream::setPort(int32 newPort) {
    return makeSocket(newPort, false, 0);
}

bool NBroadcastStream::setPort(int32 newPort, uint32 bindAddress) {
    return makeSocket(newPort, true, bindAddress);
}

bool NBroadcastStream::makeSocket(int32 newPort, bool bindSome, uint32 bindAddress) {
    if (!socketsReady()) return false;
    port = newPort;
    auto* made = new NSocket;
    if (made->create(AF_INET, SOCK_DGRAM, 0) != kNetOk) {
        made->release();
        return false;
    }
    if (!replaceSocket(made)) return false;
    if (mode == kSend) return socket->setBroadcast(true) == 0;
    const int32 status = bindSome ? socket->bindAddress(bindAddress, port) : socket->bind(port);
    if (status != kNetOk) return false;
    recordLocalAddress();
    return true;
}

bool NBroadcastStream::close() {
    return true;
}

int32 NBroadcastStream::readLine(String& line) {
    line.assign("");
    return 0;
}

bool NBroadcastStream::useHost(const char8*) {
    return false;
}

int64 NBroadcastStream::readRaw(void* buffer, int64 size) {
    if (mode != kReceive || !buffer || size <= 0 || !socketsReady() || !socket || isAborted()) return 0;
    uint32 from = 0;
    uint16 fromPort = 0;
    const int32 n =
        socket->receiveFrom(buffer, static_cast<int32>(std::min<int64>(size, 0x7FFFFFFF)), &from, &fromPort);
    // `isAborted` is asked again because an abort can arrive during the blocking receive; the
    // datagram is then dropped and the peer fields keep their old values.
    if (n <= 0 || isAborted()) return 0;
    char8 text[16];
    peerAddress.assign(formatAddress(from, text));
    peerPort = fromPort;
    return n;
}

int64 NBroadcastStream::writeRaw(const void* buffer, int64 length) {
    return sendTo(buffer, length, target, port);
}

int64 NBroadcastStream::sendTo(const void* buffer, int64 length, uint32 address, int32 toPort) {
    if (mode != kSend || !socketsReady() || !socket || isAborted()) return 0;
    // A bad argument gives -1, while the unusable stream above gives 0.
    if (!buffer || length < 0 || length > 0xFFFF) return -1;
    const int32 n = socket->sendTo(buffer, static_cast<int32>(length), address, toPort);
    return n < 0 ? -1 : n;
}
