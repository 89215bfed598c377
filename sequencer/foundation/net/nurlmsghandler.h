// `NUrlMsgHandler`: the handler of "kvmq" URLs, by which the messenger addresses its peers
// (kvmq://address:port, default port 6991). `open` connects a TCP stream to the URL's host and
// port; the messenger then writes one frame and closes it.
//
// Used by one send thread at a time; `abort` may come from another thread and ends a connect or
// write at once.
#pragma once

#include "sequencer/foundation/net/furlhandler.h"

#include <mutex>

class NSocket;
class NStream;

class NUrlMsgHandler : public FUrlHandler {
public:
    CMOBJECT_CLASS(NUrlMsgHandler, FUrlHandler)

    static constexpr int16 kDefaultPort = 6991;

    explicit NUrlMsgHandler(FUrl* url = nullptr);
    ~NUrlMsgHandler() override;

    // Connects to the URL's host and port (port 0 becomes 6991); from the local address when one
    // is set.
    bool open() override;
    bool close() override;
    // Ends a connect or a write running on another thread; later opens fail.
    void abort() override;
    int64 getSize() override { return 0; }

    // The address connections leave from (network order); 0: the system's choice.
    void setLocalAddress(uint32 address) { localAddress = address; }

    static FUrlHandler* create(FUrl& url);
    // Registers "kvmq" with the URL handler registry; once per process.
    static bool registerScheme();

private:
    std::mutex abortLock;
    bool aborted = false;
    NSocket* connecting = nullptr;
    uint32 localAddress = 0;
};
