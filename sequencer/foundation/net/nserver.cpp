/*
 * Turns a listening socket into a source of connected streams: the constructor creates the socket,
 * `listen` binds it and starts listening, and `accept` wraps what the socket hands over in an
 * `NStream`. The state is atomic, so another thread can read it while `close` ends a blocked
 * `accept`. Closing is final: the socket has no handle afterwards, and a further `listen` answers
 * false.
 */
#include "sequencer/foundation/net/nserver.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/net/nstream.h"

#include <netinet/in.h>
#include <sys/socket.h>

CMOBJECT_REGISTER(NServer, CmObject, 0)

NServer::NServer(int32 newPort, int32 newProtocol) : port(newPort), protocol(newProtocol) {
    // A failure here shows up in `listen`, which finds no valid socket.
    socket.create(AF_INET, SOCK_STREAM, protocol);
}

NServer::~NServer() {
    if (socket.isValid()) socket.close();
    state.store(kClosed, std::memory_order_release);
}

bool NServer::listen(int32 backlog) {
    if (!socket.isValid()) return false;
    state.store(kBinding, std::memory_order_release);
    // Lets a restarted server bind while connections of the last one linger in TIME_WAIT; a port
    // that another socket listens on is still refused.
    socket.setReuseAddress(true);
    const int32 bound = hasBindAddress ? socket.bindAddress(bindTo, port) : socket.bind(port);
    if (bound != kNetOk) {
        socket.close();
        return false;
    }
    if (socket.listen(backlog) != kNetOk) {
        socket.close();
        state.store(kClosed, std::memory_order_release);
        return false;
    }
    state.store(kListening, std::memory_order_release);
    return true;
}

void NServer::close() {
    socket.close();
    state.store(kClosed, std::memory_order_release);
}

NStream* NServer::accept() {
    // False still waits on a blocking socket; on one switched to non-blocking it means a single
    // try.
    NSocket* accepted = socket.accept(nullptr, nullptr, false);
    if (!accepted) return nullptr;
    return new NStream(accepted);
}

int32 NServer::getPort() {
    uint32 address = 0;
    uint16 localPort = 0;
    if (socket.getLocalAddress(address, &localPort) != kNetOk) return 0;
    port = localPort;
    return localPort;
}

const String& NServer::getAddress() {
    resolveNames();
    return addressText;
}

const String& NServer::getHostName() {
    resolveNames();
    return hostName;
}

void NServer::resolveNames() {
    if (namesResolved) return;
    // Set before the lookup, so a failed one is not repeated: both texts then stay empty for the
    // server's lifetime.
    namesResolved = true;
    addressText.assign("");
    uint32 address = 0;
    if (!reverseLookupsEnabled() || socket.getLocalAddress(address, nullptr) != kNetOk) return;
    String name;
    if (!resolveAddressToName(address, name)) return;
    hostName = name;
    char8 text[16];
    addressText.assign(formatAddress(address, text));
}
