// `NServer`: a listening TCP endpoint that hands out accepted connections as `NStream`s.
//
// `accept` blocks until a connection comes; `close`, called from another thread, ends it at once
// (the socket's wake descriptor). One thread uses the server, `close` may come from any other.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/net/nsocket.h"

#include <atomic>

class NStream;

class NServer : public CmObject {
public:
    CMOBJECT_CLASS(NServer, CmObject)

    enum State : int32 { kCreated = 0, kBinding = 1, kListening = 2, kClosed = 3 };

    // Creates its socket: IPv4, stream, protocol (6 for TCP). Port 0 lets the system choose one
    // (read it with `getPort` after `listen`).
    explicit NServer(int32 port = 0, int32 protocol = 6);
    ~NServer() override;
    NServer(const NServer&) = delete;
    NServer& operator=(const NServer&) = delete;

    // The address `listen` binds to, network order; default all local addresses (127.0.0.1 under
    // the loopback-only policy). Set before `listen`.
    void setBindAddress(uint32 address) {
        bindTo = address;
        hasBindAddress = true;
    }
    // Binds and listens. A failed bind closes the socket and leaves the state 1 (binding); a
    // failed listen closes it and sets state 3. SO_REUSEADDR is set, which on Linux still refuses
    // a port another socket listens on.
    bool listen(int32 backlog);
    // Closes the socket (ends a blocked accept); state 3.
    void close();
    // The next connection as a connected stream with one reference, or null (failure or close).
    NStream* accept();
    // getsockname's port (stored as the server's port), 0 on failure.
    int32 getPort();
    // The local address text and host name, resolved on first use when reverse lookups are
    // enabled; empty otherwise.
    const String& getAddress();
    const String& getHostName();
    int32 getState() const { return state.load(std::memory_order_acquire); }
    NSocket& getSocket() { return socket; }

private:
    void resolveNames();

    String hostName;
    String addressText;
    bool namesResolved = false;
    int32 port;
    int32 protocol;
    uint32 bindTo = 0;
    bool hasBindAddress = false;
    NSocket socket;
    std::atomic<int32> state{kCreated};
};
