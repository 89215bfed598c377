/*
 * Opens a TCP connection for a "kvmq" URL and wraps the connected socket in an NStream. The socket
 * is connected outside abortLock and published in connecting meanwhile, so that abort can reach it
 * from another thread. Once connected, the socket passes to the stream, and abort then acts on
 * that stream. The aborted flag is not cleared again, so an aborted handler cannot be reopened.
 */
#include "sequencer/foundation/net/nurlmsghandler.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/net/nsocket.h"
#include "sequencer/foundation/net/nstream.h"

#include <sys/socket.h>

#include <atomic>

CMOBJECT_REGISTER(NUrlMsgHandler, FUrlHandler, 0)

namespace {

const OneTimeProcedure urlMsgStartUpProcedure(true, &NUrlMsgHandler::registerScheme, "NUrlMsgHandler", 50);

} // namespace

NUrlMsgHandler::NUrlMsgHandler(FUrl* servedUrl) : FUrlHandler(servedUrl) {
    // A stream that is not connected yet, so close and abort have an object to work on before open
    // succeeds.
    auto* created = new NStream;
    setStream(created);
    created->release();
}

NUrlMsgHandler::~NUrlMsgHandler() = default;

FUrlHandler* NUrlMsgHandler::create(FUrl& url) {
    return new NUrlMsgHandler(&url);
}

bool NUrlMsgHandler::registerScheme() {
    static std::atomic<bool> registered{false};
    // The exchange makes repeated calls harmless: only the first one registers the scheme.
    if (!registered.exchange(true))
        UrlHandlerRegistry::registerScheme(u"kvmq", kDefaultPort, &NUrlMsgHandler::create);
    return true;
}

bool NUrlMsgHandler::open() {
    if (!url) return false;
    if (url->getPort() == 0) url->applyDefaultPort();
    const int32 port = url->getPort() != 0 ? url->getPort() : kDefaultPort;
    String host(url->getHost());
    uint32 address = 0;
    if (host.isEmpty() || !resolveHostToAddress(host.text8(), 6, address)) return false;
    auto* socket = new NSocket;
    {
        std::lock_guard<std::mutex> guard(abortLock);
        if (aborted) {
            socket->release();
            return false;
        }
        connecting = socket;
    }
    // The steps stop at the first failure. Binding must come before connecting, is skipped when no
    // local address is set, and passes port 0 so the system picks the local port.
    bool ok = socket->create(AF_INET, SOCK_STREAM, 6) >= 0 &&
              (localAddress == 0 || socket->bindAddress(localAddress, 0) == kNetOk) &&
              socket->connectAddress(address, port) == kNetOk;
    std::lock_guard<std::mutex> guard(abortLock);
    // Cleared under the lock before any release below, so abort cannot close a socket that is
    // already gone.
    connecting = nullptr;
    // The flag is tested again because abort may have come after the connect succeeded but before
    // the lock was taken.
    if (!ok || aborted) {
        socket->release();
        return false;
    }
    // The stream takes over the socket's reference, so the success path does not release it.
    auto* connected = new NStream(socket);
    setStream(connected);
    connected->release();
    return true;
}

// The result tells whether there was a stream, not how its close went.
bool NUrlMsgHandler::close() {
    std::lock_guard<std::mutex> guard(abortLock);
    if (!stream) return false;
    static_cast<NStream*>(stream)->close();
    return true;
}

void NUrlMsgHandler::abort() {
    std::lock_guard<std::mutex> guard(abortLock);
    aborted = true;
    if (connecting) connecting->close();
    if (stream) static_cast<NStream*>(stream)->abort();
}
