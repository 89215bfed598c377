// `NMessenger`: program instances on one local network find each other and exchange messages.
//
// A started messenger announces itself with a datagram on the broadcast port (6990), answers the
// announcements of others by sending them "kSendHalloMsg" over TCP (port 6991), keeps the list of
// peers it heard of, and carries messages to peers over short TCP connections, one message per
// connection. A bye datagram on stop makes the peers drop it. What arrives becomes ordinary
// `FMessage`s posted through `FMessenger` and handled on the main thread.
//
// Every datagram and frame carries the trailer of nmessageauth.h, keyed by a shared secret (the
// key file "NMessenger.key" in the folder "Keys" beside the settings files, or `setSharedSecret`),
// so only instances that hold the secret are peers. Received data is read whole and bounded
// before it is parsed (nmessage.h); a refusal writes one log line with the source address and the
// reason. `start` without a secret is false.
//
// Threads: the message receiver, the broadcast receiver (nmessengerthreads.cpp) and one send
// thread per peer and message. Receiver threads are never deleted while they run: `stop` wakes
// them through their sockets' wake descriptors and waits. The public operations are for the main
// thread, except `sendToAll`/`sendTo`/`addPeer`/`removePeer`, which any thread may call.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/messages/fmessenger.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FThread;
class FUrl;
class FWorkerThread;
class NMessageAuth;
struct NDatagramFields;

// The messenger's names (the literals are the wire's and the attributes').
inline constexpr char8 kNetAvailableMessage[] = "kNetAvailableMessage";
inline constexpr char8 kNetByeByeMessage[] = "kNetByeByeMessage";
inline constexpr char8 kSendHalloMsg[] = "kSendHalloMsg";
inline constexpr char8 kNetMessengerName[] = "kNetMessengerName";
inline constexpr char8 kNetProgramName[] = "kNetProgramName";
inline constexpr char8 kNetProgramVersion[] = "kNetProgramVersion";
inline constexpr char8 kMsgRemotePort[] = "kMsgRemotePort";
inline constexpr char8 kMsgRemoteIPAddr[] = "kMsgRemoteIPAddr";
inline constexpr char8 kNetSenderAttribute[] = "Sender";
inline constexpr char8 kNetMsgPortAttribute[] = "msgPort";
inline constexpr char8 kNetSendStampAttribute[] = "oTcK";
inline constexpr char8 kNetReceiveStampAttribute[] = "iTcK";
inline constexpr char8 kIpToNameResult[] = "IpToNameResult";

// Where and how a messenger works. The defaults are the product's; tests give each instance its
// own loopback address, host name and announcement target.
struct NMessengerConfig {
    // The address both receivers bind to and sends leave from, network order; 0: all local
    // addresses.
    uint32 bindAddress = 0;
    int32 broadcastPort = 6990;
    int32 messagePort = 6991;
    // Where announcements and byes go, network order.
    std::vector<uint32> announcementTargets{0xFFFFFFFFu};
    // Empty: gethostname.
    std::string hostName;
    // Empty: the local host information's addresses.
    std::vector<std::string> addresses;
    // The longest a received frame may take to arrive whole, in milliseconds.
    int32 frameDeadline = 5000;
    // How long `stop` waits for each receiver thread, in milliseconds. A receiver that has not
    // ended by then keeps running on a messenger that stays whole until it ends.
    int32 stopWait = 10000;
};

// A provider of time stamps for sent and received messages.
class NMessengerClock : public FObject {
public:
    virtual bool getTime(int64& value) = 0;
};

class NMessenger : public CmObject, public IPeerMessageForwarder {
public:
    CMOBJECT_CLASS(NMessenger, CmObject)

    static constexpr int32 kStopWaitMilliseconds = 10000;

    NMessenger();
    ~NMessenger() override;
    NMessenger(const NMessenger&) = delete;
    NMessenger& operator=(const NMessenger&) = delete;

    // The receiver threads post messages that hold references to the messenger; the last
    // release stops them first, so none can reach a messenger that is being destroyed.
    uint32 release() override;

    // Before `start`.
    void setConfig(const NMessengerConfig& newConfig);
    const NMessengerConfig& getConfig() const { return config; }
    // At least 16 bytes (NMessageAuth::kMinSecretSize); false (and nothing changed) otherwise.
    bool setSharedSecret(const uint8* data, int32 length);

    // True at once when already started. Without a secret false, with a log line.
    bool start(bool checkOwnName = false);
    void stop();
    bool isStarted() const;

    void addPeer(const char8* host, uint16 port);
    void removePeer(const char8* host, uint16 port);
    bool hasPeer(const char8* host, uint16 port) const;
    int32 countPeers() const;

    // One send thread per peer; each holds its own reference to message.
    void sendToAll(const char8* receiverName, FMessage* message);
    void sendTo(FUrl* url, const char8* receiverName, FMessage* message);
    // IPeerMessageForwarder: sendToAll.
    void forwardMessage(const char8* receiverName, FMessage* message) override;

    // Listeners receive every announcement and bye message (on the main thread).
    void addListener(CmObject* listener);
    void removeListener(CmObject* listener);

    int16 getMessagePort() const;
    NMessengerClock* getClock() const;
    void setClock(NMessengerClock* clock);
    // In upper case; empty when the name cannot be read.
    const String& getHostName();
    static bool resolveHostAddress(const char8* name, String& out);
    static bool resolveAddressName(const char8* address, String& out);
    // Looks the address up on the worker "Name Server" and posts "IpToNameResult" with the texts
    // "IP" and "Host" (the name, or the address when the lookup failed) to listener, unless
    // nobody else holds the listener by then. Always false (the answer comes later).
    bool resolveNameAsync(const char8* address, CmObject* listener);

    int32 handleMessage(FMessage* message) override;

    // The current messenger (the first one made while none was current), or null.
    static NMessenger* getCurrent();
    // Stops the current messenger, if any (at application shut-down).
    static void stopCurrent();

    // The receivers' entries, also used by tests and the fuzz harnesses through the parsers.
    // A received datagram: checked, parsed and posted to the channel.
    void handleDatagram(const uint8* data, size_t length, const char8* senderAddress);
    // One whole received frame from the TCP peer address:port.
    void handleFrame(const uint8* data, size_t length, const char8* peerAddress, uint16 peerPort);

    class MessageReceiver;
    class BroadcastReceiver;
    class SendThread;

private:
    friend class MessageReceiver;
    friend class BroadcastReceiver;
    friend class SendThread;

    bool loadSecret();
    void announce(bool bye);
    void fillAnnouncement(NDatagramFields& fields);
    bool isOwnHost(const std::string& host);
    void startSend(const FUrl& url, const char8* receiverName, FMessage* message);
    void reapSends(bool all);
    bool startReceivers();
    void stopReceivers();
    // Waits for the receivers that outlived their stop wait and deletes them.
    void endLingering();
    bool receiversReady() const;
    // The time-stamp provider with a reference for the caller, or null.
    NMessengerClock* acquireClock() const;
    void setStatus(int16 value);
    int16 readStatus() const;

    NMessengerConfig config;
    std::unique_ptr<NMessageAuth> auth;
    int32 group = 0;
    std::mutex hostLock;
    String hostName;
    std::string hostName8;
    // Taken on the main thread by `start` for the announcements.
    std::string productName;
    std::string productVersion;

    mutable FLock stateLock{"FLock"};
    int16 status = 0;
    mutable FLock peerLock{"FLock"};
    std::vector<std::pair<std::string, uint16>> peers;

    MessageReceiver* messageReceiver = nullptr;
    BroadcastReceiver* broadcastReceiver = nullptr;
    // Receivers that did not end within the stop wait: they still use the messenger, so its
    // destructor waits for them.
    std::vector<FThread*> lingering;
    std::mutex sendLock;
    std::vector<SendThread*> sends;
    bool registeredName = false;
    NMessengerClock* clock = nullptr;
    FWorkerThread* nameServer = nullptr;
};
