// Network streams: `NStream` makes a TCP connection look like an `FStream` (with a line reader for
// text protocols, a byte counter and an optional copy stream), `NUDPStream` does the same over a
// connected UDP socket, and `ISocketStream` is the interface through which plug-ins use one.
//
// Reads wait on the socket and on its wake descriptor, so `abort` from another thread ends a
// blocked read at once. A read can be bounded by an idle time (the longest wait for more data)
// and by a deadline (the moment the whole read must be done); `getLastReadEnd` tells why a read
// returned fewer bytes than asked for. Writes wait at most the write time-out for room.
//
// One thread uses a stream at a time, except `abort`, which any other thread may call.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fstream.h"

#include <atomic>
#include <mutex>

class NSocket;

class ISocketStream : public FUnknown {
public:
    // {DAB80CB0-DBE1-46B0-895F-633FC24BB5EA}; also the class id whose creator makes an `NStream`.
    static constexpr TUID iid = makeTUID(0xDAB80CB0, 0xDBE146B0, 0x895F633F, 0xC24BB5EA);

    // Results: 0 success, 1 failure, kInvalidArgument for a null out pointer.
    virtual tresult connect(const char8* host, int32 port, int32 protocol) = 0;
    virtual tresult disconnect() = 0;
    virtual const char16* getPeerAddress() = 0;
    virtual const char16* getLocalAddress() = 0;
    virtual tresult getPeerPort(int16* port) = 0;
    virtual tresult getLocalPort(int16* port) = 0;
    // 1 when aborted, else 0 when connected, else 2.
    virtual int32 getState() = 0;
    // Waits for data (0: without limit, -1: only polls); false without a socket.
    virtual bool waitForData(int32 milliseconds) = 0;
    virtual tresult bytesAvailable(uint32* count) = 0;

protected:
    ~ISocketStream() = default;
};

class NStream : public FStream, public ISocketStream {
public:
    CMOBJECT_CLASS(NStream, FStream)

    // Why the last read (or readLine) ended.
    enum ReadEnd : int32 {
        kReadComplete = 0,    // all bytes asked for arrived
        kReadEndOfStream = 1, // the peer ended the connection
        kReadTimedOut = 2,    // the idle time or the deadline ran out
        kReadClosed = 3,      // aborted, closed, or no socket
        kReadError = 4,       // the receive failed
    };

    // The longest line `readLine` collects; a longer one fails the read (-1), so a peer that never
    // sends a line feed cannot make the line grow without bound.
    static constexpr int32 kMaxLineLength = 64 * 1024;

    NStream();
    // The accepted-connection form: takes socket's reference, connected, peer recorded at once.
    explicit NStream(NSocket* accepted);
    ~NStream() override;
    NStream(const NStream&) = delete;
    NStream& operator=(const NStream&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // A new stream that is not connected (a socket cannot be copied).
    CmObject* clone() const override;
    // Byte count := 0.
    void rewind() override;

    // Receives until length bytes arrived, the peer ends, a time limit runs out or the stream is
    // aborted; the bytes go to the byte count and the copy stream.
    int64 readRaw(void* buffer, int64 length) override;
    // Sends until all bytes are sent or a send fails; the bytes sent go to the copy stream.
    int64 writeRaw(const void* buffer, int64 length) override;
    // Does nothing: 0.
    int64 seek(int64 offset, int32 mode) override;
    // The byte count.
    int64 tell() override;
    using FStream::seek;
    using FStream::tell;

    // Connects to host:port over TCP (protocol 6); false when the socket cannot be made, the
    // connection fails or times out (kNetConnectTimeout), or the stream is aborted meanwhile.
    virtual bool open(const char8* host, int32 port, int32 protocol);
    // Shuts the connection down and closes it; not connected; true.
    virtual bool close();
    // One line without its LF (and a CR before it) or NUL: the length, or -1 when aborted or when
    // nothing came before the end.
    virtual int32 readLine(String& line);
    using FStream::readLine;
    // Closed for good: ends a blocked read, accept or wait at once. Any thread.
    virtual void abort();

    // ISocketStream.
    tresult connect(const char8* host, int32 port, int32 protocol) override;
    tresult disconnect() override;
    const char16* getPeerAddress() override;
    const char16* getLocalAddress() override;
    tresult getPeerPort(int16* port) override;
    tresult getLocalPort(int16* port) override;
    int32 getState() override;
    bool waitForData(int32 milliseconds) override;
    tresult bytesAvailable(uint32* count) override;

    // The copy stream receives every byte read and written; null clears it.
    void setCopyStream(FStream* stream);
    void clearCopyStream() { setCopyStream(nullptr); }

    // The longest a read waits for more data, in milliseconds (0: no limit, the default).
    void setReadTimeout(int32 idleMilliseconds) { readIdleTimeout = idleMilliseconds; }
    int32 getReadTimeout() const { return readIdleTimeout; }
    // The moment (netMonotonicMilliseconds) by which reads must be done; 0: none (the default).
    void setReadDeadline(int64 monotonicMilliseconds) { readDeadline = monotonicMilliseconds; }
    // Reads with a deadline of milliseconds from now for this call only.
    int64 readWithin(void* buffer, int64 length, int32 milliseconds);
    ReadEnd getLastReadEnd() const { return lastReadEnd; }
    // The longest a write waits for room, in milliseconds (default kNetSendTimeout; 0: no limit).
    void setWriteTimeout(int32 milliseconds) { writeTimeout = milliseconds; }

    bool isConnected() const { return connected; }
    bool isAborted() const { return closed.load(std::memory_order_acquire); }
    const String& getPeerAddressText() const { return peerAddress; }
    uint16 getPeerPortNumber() const { return peerPort; }
    const String& getLocalAddressText() const { return localAddress; }
    uint16 getLocalPortNumber() const { return localPort; }
    int64 getByteCount() const { return byteCount; }
    // The socket (null before `open`); adds no reference.
    NSocket* getSocket() const { return socket; }

    // The start-up and shut-down procedures "NStream": set and clear the sockets-ready flag.
    static bool startUp();
    static bool shutDown();

protected:
    // Opens a socket of type (SOCK_STREAM, SOCK_DGRAM) connected to host:port.
    bool openSocket(const char8* host, int32 port, int32 protocol, int32 type);
    // Replaces the socket (taking socket's reference), unless aborted: then socket is released
    // and the answer is false.
    bool replaceSocket(NSocket* replacement);
    void recordPeerAddress();
    void recordLocalAddress();
    void copyBytes(const void* buffer, int64 length);

    NSocket* socket = nullptr;
    std::atomic<bool> closed{false};
    bool connected = false;
    String peerAddress;
    uint16 peerPort = 0;
    String localAddress;
    uint16 localPort = 0;
    int64 byteCount = 0;
    FStream* copyStream = nullptr;
    int32 readIdleTimeout = 0;
    int64 readDeadline = 0;
    int32 writeTimeout;
    ReadEnd lastReadEnd = kReadComplete;
    // Guards the socket pointer against `abort` from another thread.
    std::mutex socketLock;
};

class NUDPStream : public NStream {
public:
    CMOBJECT_CLASS(NUDPStream, NStream)

    NUDPStream() = default;
    CmObject* clone() const override;
    // As NStream's, over a connected datagram socket.
    bool open(const char8* host, int32 port, int32 protocol) override;
};
