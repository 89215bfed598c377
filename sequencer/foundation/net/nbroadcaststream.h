// `NBroadcastStream`: sends datagrams to the limited broadcast address (or to a target address
// set for it) or receives them on a bound port; the messenger's announcements use it.
//
// In receive mode `read` waits (no limit) for the next datagram and ends at once on `abort`; the
// sender becomes the peer address and port. In send mode `write` sends one datagram. Under the
// loopback-only policy 255.255.255.255 is refused like any address outside 127.0.0.0/8.
#pragma once

#include "sequencer/foundation/net/nstream.h"

class NBroadcastStream : public NStream {
public:
    CMOBJECT_CLASS(NBroadcastStream, NStream)

    enum Mode : int16 { kSend = 0, kReceive = 1 };

    explicit NBroadcastStream(int16 mode = kSend);
    CmObject* clone() const override;

    // Makes a new datagram socket for port: send mode enables SO_BROADCAST; receive mode binds to
    // port on all local addresses (127.0.0.1 under the loopback-only policy).
    bool setPort(int32 port);
    // Receive mode bound to one address (network order) instead.
    bool setPort(int32 port, uint32 bindAddress);
    int32 getPort() const { return port; }
    int16 getMode() const { return mode; }
    // Where send-mode writes go (network order); 255.255.255.255 until set.
    void setTargetAddress(uint32 address) { target = address; }
    uint32 getTargetAddress() const { return target; }

    // Does nothing: true (the socket ends with `abort` or the stream).
    bool close() override;
    // 0: datagrams have no lines.
    int32 readLine(String& line) override;
    using FStream::readLine;
    // Broadcast streams take no host: false.
    virtual bool useHost(const char8* host);

    // Receive mode: one datagram into buffer (0 when it does not fit, on failure, in send mode or
    // when aborted meanwhile).
    int64 readRaw(void* buffer, int64 size) override;
    // Send mode: one datagram to the target at the port; sendto's result (0 in receive mode, -1
    // when refused or failed).
    int64 writeRaw(const void* buffer, int64 length) override;
    // Send mode: one datagram to address:port instead of the target.
    int64 sendTo(const void* buffer, int64 length, uint32 address, int32 port);

private:
    bool makeSocket(int32 newPort, bool bindSome, uint32 bindAddress);

    int32 port = 0;
    int16 mode;
    uint32 target;
};
