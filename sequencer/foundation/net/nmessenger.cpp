/*
 * Links the local FMessenger to peers on the network. Datagrams that pass the checks are posted to
 * a group this object belongs to itself, so handleMessage sees them, updates the peer list and
 * greets new peers with a frame. Received frames are posted to the receiver they name; outgoing
 * messages go to one URL or to a copy of the peer list. Stopping ends the receivers before the
 * sends, and the last release stops before destruction begins. Host name, peers, and status with
 * clock each have their own lock, and currentLock guards the pointer to the current instance.
 */
#include "sequencer/foundation/net/nmessenger.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/threads/fworkerthread.h"
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/nhostinfo.h"
#include "sequencer/foundation/net/nmessage.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/net/nresolver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <strings.h>

CMOBJECT_REGISTER(NMessenger, CmObject, 0)

namespace {

std::mutex currentLock;
// Set and cleared by the constructor and destructor, and holds no reference of its own.
NMessenger* currentNMessenger = nullptr;

// The lock is given up before release, because the destructor locks currentLock again and a
// std::mutex must not be locked twice by one thread.
bool shutDownMessenger() {
    NMessenger* messenger;
    {
        std::lock_guard<std::mutex> guard(currentLock);
        messenger = currentNMessenger;
    }
    if (messenger) {
        messenger->stop();
        messenger->release();
    }
    return true;
}

const OneTimeProcedure messengerShutDownProcedure(false, &shutDownMessenger, "NMessenger", 50);

// The product text as UTF-8 (the program's code page when it does not convert).
std::string productText(int32 which) {
    IApplicationServices* application = getApplicationServices();
    const char16* text = application ? application->getProductText(which) : nullptr;
    if (!text || !text[0]) return std::string();
    String converted(text);
    if (!converted.toMultiByte(kCodePageUtf8)) {
        // Starts again from the source text, so the second conversion does not build on the failed
        // one.
        converted.assign(text);
        converted.toMultiByte();
    }
    return std::string(converted.text8());
}

void setText(FMessage& message, const char8* name, const std::string& text) {
    message.setObject(name, new CmString(text.c_str()), 1);
}

// The text of a text attribute: a string object or a plain text.
std::string textOf(FMessage& message, const char8* name) {
    if (CmObject* object = message.getObject(name))
        if (object->isTypeOf("CmString", true))
            return std::string(static_cast<CmString*>(object)->getText8());
    const char8* text = message.getString8(name);
    return text ? std::string(text) : std::string();
}

// One reverse lookup for resolveNameAsync; holds a reference to its listener.
class NameLookup final : public IWorkerTask {
public:
    NameLookup(const char8* address, CmObject* listener)
        : address(address ? address : ""), listener(listener) {
        listener->addRef();
    }

    // A failed lookup is reported too: resolveAddressName puts the address text into name first,
    // so "Host" then repeats "IP". The cancel flag is read after the lookup, so cancelling does
    // not interrupt a slow lookup but keeps its result from being posted.
    void execute(uintptr_t) override {
        String name;
        NMessenger::resolveAddressName(address.c_str(), name);
        FMessenger* messenger = FMessenger::instance();
        // Only a listener that someone else still holds is told.
        if (cancelled.load(std::memory_order_acquire) || !messenger || listener->getRefCount() <= 1) return;
        auto* result = new FMessage(kIpToNameResult);
        setText(*result, "IP", address);
        result->setObject("Host", new CmString(name), 1);
        messenger->postMessage(listener, result);
    }
    void destroy() override {
        listener->release();
        delete this;
    }
    void cancel() override { cancelled.store(true, std::memory_order_release); }

private:
    // Private, so a task ends through destroy, which gives back the listener's reference first.
    ~NameLookup() = default;

    std::string address;
    CmObject* listener;
    std::atomic<bool> cancelled{false};
};

} // namespace

NMessenger::NMessenger() : auth(new NMessageAuth) {
    {
        std::lock_guard<std::mutex> guard(currentLock);
        // A further instance leaves the current one and its forwarder role in place.
        if (!currentNMessenger) {
            currentNMessenger = this;
            FMessenger::setPeerForwarder(this);
        }
    }
    FMessenger* messenger = FMessenger::instance();
    if (messenger) {
        // The answer is kept so that the destructor unregisters the name only if this instance
        // obtained it.
        registeredName = messenger->registerReceiver(kNetMessengerName, this);
        group = messenger->createGroup();
        // Joining its own group is what brings the messages of handleDatagram to handleMessage.
        // Without it no announcement would change the peer list.
        messenger->addToGroup(group, this);
    }
}

NMessenger::~NMessenger() {
    // The forwarder goes first and setPeerForwarder waits for forwards still under way, so no
    // send can start after the sends are reaped below.
    bool wasCurrent = false;
    {
        std::lock_guard<std::mutex> guard(currentLock);
        if (currentNMessenger == this) {
            currentNMessenger = nullptr;
            wasCurrent = true;
        }
    }
    // Another instance may still be the forwarder, so one that was not current must leave the
    // setting alone.
    if (wasCurrent) FMessenger::setPeerForwarder(nullptr);
    stop();
    reapSends(true);
    endLingering();
    if (nameServer) nameServer->stopAndDelete();
    setClock(nullptr);
    {
        std::lock_guard<FLock> guard(peerLock);
        peers.clear();
    }
    if (FMessenger* messenger = FMessenger::instance()) {
        if (registeredName) messenger->unregisterReceiver(kNetMessengerName);
        messenger->cancelMessages(this);
        if (group) {
            messenger->removeFromGroup(group, this);
            messenger->deleteGroup(group);
        }
    }
}

// Stops while the object is still whole, before any destructor runs. The destructor calls stop
// again, so stop must bear being called twice.
uint32 NMessenger::release() {
    if (getRefCount() == 1) stop();
    return CmObject::release();
}

// Adds no reference: the pointer is good only as long as someone else holds the instance.
NMessenger* NMessenger::getCurrent() {
    std::lock_guard<std::mutex> guard(currentLock);
    return currentNMessenger;
}

void NMessenger::stopCurrent() {
    NMessenger* messenger = getCurrent();
    if (messenger) messenger->stop();
}

// Dropping both cached forms makes the next getHostName work the name out from the new
// configuration.
void NMessenger::setConfig(const NMessengerConfig& newConfig) {
    config = newConfig;
    std::lock_guard<std::mutex> guard(hostLock);
    hostName = String();
    hostName8.clear();
}

bool NMessenger::setSharedSecret(const uint8* data, int32 length) {
    return auth->setSecret(data, length);
}

// A secret set earlier through setSharedSecret wins, and the key folder is then not read.
bool NMessenger::loadSecret() {
    if (auth->hasSecret()) return true;
    FNPath folder(FPath::kFolder);
    KeyStore store(u"NMessenger");
    if (KeyStore::getUserKeyFolder(folder, false)) store.loadFromFolder(folder);
    FEncryptionKey* key = store.findKey(ConstString(u"NMessenger"));
    if (!key) {
        diagLog("NMessenger",
                "not started: no shared secret (key file \"NMessenger.key\" in the folder \"Keys\")");
        return false;
    }
    if (key->getLength() < NMessageAuth::kMinSecretSize) {
        diagLog("NMessenger", "not started: the shared secret is shorter than %d bytes",
                NMessageAuth::kMinSecretSize);
        return false;
    }
    // setSecret checks the range again. A key of 5000 bytes passes the minimum above but exceeds
    // kMaxSecretSize and ends here.
    if (!auth->setSecret(key->getData(), key->getLength())) {
        diagLog("NMessenger", "not started: the shared secret is not usable");
        return false;
    }
    return true;
}

// Tells that a message receiver exists, not that its port is open; start compares the status with
// the configured port for that.
bool NMessenger::isStarted() const {
    return messageReceiver != nullptr;
}

bool NMessenger::start(bool checkOwnName) {
    // Started already: true only when the message server listens.
    if (messageReceiver) return readStatus() == config.messagePort;
    if (!loadSecret()) return false;
    // Clears the port of an earlier run, which could otherwise make the final comparison succeed
    // on an old value.
    setStatus(0);
    productName = productText(IApplicationServices::kProductNameText);
    productVersion = productText(IApplicationServices::kProductVersionText);
    if (checkOwnName) {
        String address;
        const String& own = getHostName();
        String ownName(own);
        if (!ownName.isEmpty() && resolveHostAddress(ownName.text8(), address)) {
            String name;
            // One failed reverse lookup of the own address turns off all later ones.
            bool found = resolveAddressName(address.text8(), name);
            // The && means this check can turn lookups off but not back on. If the own name does
            // not resolve to an address, the setting stays as it was.
            setReverseLookupsEnabled(reverseLookupsEnabled() && found);
        }
    }
    if (!startReceivers()) return false;
    // Both receivers are in place before start answers, so no peer's answer is missed.
    while (!receiversReady()) ::usleep(20000);
    return readStatus() == config.messagePort;
}

// Receivers end first, since an announcement they take in leads to a new send through
// handleMessage.
void NMessenger::stop() {
    stopReceivers();
    reapSends(true);
}

void NMessenger::setStatus(int16 value) {
    std::lock_guard<FLock> guard(stateLock);
    status = value;
}

int16 NMessenger::readStatus() const {
    std::lock_guard<FLock> guard(stateLock);
    return status;
}

int16 NMessenger::getMessagePort() const {
    return readStatus();
}

// Keeps each pair of host text and port once, so sendToAll does not send twice to it. The text is
// compared exactly: a host name and its dotted address count as two peers, as does one host with
// two ports.
void NMessenger::addPeer(const char8* host, uint16 port) {
    if (!host) return;
    std::lock_guard<FLock> guard(peerLock);
    for (const auto& peer : peers)
        if (peer.first == host && peer.second == port) return;
    peers.emplace_back(host, port);
}

void NMessenger::removePeer(const char8* host, uint16 port) {
    if (!host) return;
    std::lock_guard<FLock> guard(peerLock);
    for (auto peer = peers.begin(); peer != peers.end(); ++peer) {
        if (peer->first == host && peer->second == port) {
            // erase invalidates the iterator, so the loop must end here. Nothing is missed,
            // because addPeer lets a pair in only once.
            peers.erase(peer);
            return;
        }
    }
}

bool NMessenger::hasPeer(const char8* host, uint16 port) const {
    if (!host) return false;
    std::lock_guard<FLock> guard(peerLock);
    for (const auto& peer : peers)
        if (peer.first == host && peer.second == port) return true;
    return false;
}

int32 NMessenger::countPeers() const {
    std::lock_guard<FLock> guard(peerLock);
    return static_cast<int32>(peers.size());
}

void NMessenger::sendToAll(const char8* receiverName, FMessage* message) {
    if (!message) return;
    std::vector<std::pair<std::string, uint16>> targets;
    {
        std::lock_guard<FLock> guard(peerLock);
        // Sends start from a copy, outside the lock, so they do not hold up changes to the list. A
        // peer removed meanwhile may still get this message.
        targets = peers;
    }
    for (const auto& peer : targets) {
        String host;
        host.assign(peer.first.c_str());
        FUrl url(u"kvmq", host.text16(), peer.second, u"");
        startSend(url, receiverName, message);
    }
}

void NMessenger::sendTo(FUrl* url, const char8* receiverName, FMessage* message) {
    if (url && message) startSend(*url, receiverName, message);
}

// Called by FMessenger once this object is set as its forwarder; the message goes to every known
// peer.
void NMessenger::forwardMessage(const char8* receiverName, FMessage* message) {
    sendToAll(receiverName, message);
}

// Listeners receive the same available and bye messages that handleDatagram posts for this object.
void NMessenger::addListener(CmObject* listener) {
    if (FMessenger* messenger = FMessenger::instance()) messenger->addToGroup(group, listener);
}

void NMessenger::removeListener(CmObject* listener) {
    if (FMessenger* messenger = FMessenger::instance()) messenger->removeFromGroup(group, listener);
}

// Adds no reference, so another thread's setClock may release the provider while the caller uses
// it. acquireClock is the form for use across threads, and its caller must release.
NMessengerClock* NMessenger::getClock() const {
    std::lock_guard<FLock> guard(stateLock);
    return clock;
}

NMessengerClock* NMessenger::acquireClock() const {
    std::lock_guard<FLock> guard(stateLock);
    // The reference keeps the provider alive while another thread's setClock replaces it.
    if (clock) clock->addRef();
    return clock;
}

void NMessenger::setClock(NMessengerClock* newClock) {
    // Referenced before the old one is released, so setting the same clock again cannot destroy it
    // in between. The release happens outside stateLock, as it may run the provider's destructor.
    if (newClock) newClock->addRef();
    NMessengerClock* old;
    {
        std::lock_guard<FLock> guard(stateLock);
        old = clock;
        clock = newClock;
    }
    if (old) old->release();
}

// A name is worked out once and kept, while an empty result is tried again on the next call. The
// returned reference is to the cached member, which setConfig empties.
const String& NMessenger::getHostName() {
    std::lock_guard<std::mutex> guard(hostLock);
    if (hostName.isEmpty()) {
        if (!config.hostName.empty()) {
            hostName.assign(config.hostName.c_str());
        } else {
            char8 buffer[1024] = {};
            // One byte less than the zeroed buffer is offered, so a name that was cut short still
            // ends in a NUL.
            if (::gethostname(buffer, sizeof(buffer) - 1) == 0) hostName.assign(buffer);
        }
        hostName.toUpper();
        hostName8 = hostName.isEmpty() ? std::string() : std::string(String(hostName).text8());
    }
    return hostName;
}

bool NMessenger::resolveHostAddress(const char8* name, String& out) {
    uint32 address = 0;
    if (!name || !resolveHostToAddress(name, 0, address)) return false;
    // Four groups of up to three digits, three dots and the NUL: 12 + 3 + 1 = 16.
    char8 text[16];
    out.assign(formatAddress(address, text));
    return true;
}

// out gets the address text before anything can fail, so on false the caller still has something
// to show. With lookups turned off it returns without asking the resolver.
bool NMessenger::resolveAddressName(const char8* address, String& out) {
    out.assign(address ? address : "");
    uint32 value = 0;
    if (!address || !reverseLookupsEnabled() || !parseDottedAddress(address, value)) return false;
    String name;
    if (!resolveAddressToName(value, name)) return false;
    out = name;
    return true;
}

// The return value is false in every case and says nothing about success. The name arrives later
// as a kIpToNameResult message to the listener.
bool NMessenger::resolveNameAsync(const char8* address, CmObject* listener) {
    if (!address || !listener) return false;
    if (!nameServer) nameServer = new FWorkerThread("Name Server");
    auto* lookup = new NameLookup(address, listener);
    // A task that was not accepted must be destroyed here, or its reference to the listener would
    // stay.
    if (!nameServer->post(lookup, 0)) lookup->destroy();
    return false;
}

bool NMessenger::isOwnHost(const std::string& host) {
    // Called for its side effect of filling hostName8, and before the lock below, because it takes
    // the same non-recursive mutex.
    getHostName();
    std::lock_guard<std::mutex> guard(hostLock);
    return !hostName8.empty() && ::strcasecmp(hostName8.c_str(), host.c_str()) == 0;
}

// A configured host name skips the local lookup, so the addresses then come from the configuration
// alone. Configured addresses replace those found and are not added to them.
void NMessenger::fillAnnouncement(NDatagramFields& fields) {
    fields.name = productName;
    fields.version = productVersion;
    fields.port = readStatus();
    if (!config.hostName.empty()) {
        fields.host = config.hostName;
    } else {
        CmArray addresses;
        String name;
        if (NHostInfo::getLocalHost(addresses, name)) {
            fields.host = String(name).text8();
            for (int32 i = 0; i < addresses.count(); i++) {
                CmObject* entry = addresses.at(i);
                if (entry && entry->isTypeOf("CmString", true))
                    fields.addresses.emplace_back(static_cast<CmString*>(entry)->getText8());
            }
        }
    }
    if (!config.addresses.empty()) fields.addresses = config.addresses;
    if (fields.host.empty()) fields.host = "unknown";
}

void NMessenger::handleDatagram(const uint8* data, size_t length, const char8* senderAddress) {
    const char8* from = senderAddress ? senderAddress : "?";
    NDatagramFields fields;
    const char8* reason = nullptr;
    if (!parseNetDatagram(data, length, *auth, NMessageAuth::now(), fields, reason)) {
        diagLog("NMessenger", "refused datagram from %s: %s", from, reason);
        return;
    }
    // An own announcement that came back would otherwise make this messenger its own peer. Only
    // names are compared, ignoring case, so two machines with one name refuse each other.
    if (isOwnHost(fields.host)) {
        diagLog("NMessenger", "refused datagram from %s: own host name", from);
        return;
    }
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return;
    const char8* kind = fields.bye ? kNetByeByeMessage : kNetAvailableMessage;
    // The address peers are reached at: the first one announced, else what the host name resolves
    // to, else the address the datagram came from.
    std::string primary;
    if (!fields.addresses.empty()) {
        primary = fields.addresses[0];
    } else {
        String resolved;
        primary = resolveHostAddress(fields.host.c_str(), resolved) ? std::string(resolved.text8())
                                                                    : std::string(from);
    }
    auto* main = new FMessage(kind);
    setText(*main, kNetProgramName, fields.name);
    setText(*main, kNetProgramVersion, fields.version);
    main->setInt(kMsgRemotePort, fields.port);
    setText(*main, kNetSenderAttribute, fields.host);
    setText(*main, kMsgRemoteIPAddr, primary);
    messenger->postToGroup(group, main);
    // Each further address gets its own message, without the sender attribute. For A, B, A the
    // main message carries A, one extra carries B and the second A is skipped; handleMessage then
    // adds two peers with the same port.
    for (const std::string& address : fields.addresses) {
        if (address == primary) continue;
        auto* extra = new FMessage(kind);
        setText(*extra, kNetProgramName, fields.name);
        setText(*extra, kNetProgramVersion, fields.version);
        extra->setInt(kMsgRemotePort, fields.port);
        setText(*extra, kMsgRemoteIPAddr, address);
        messenger->postToGroup(group, extra);
    }
}

void NMessenger::handleFrame(const uint8* data, size_t length, const char8* peerAddress, uint16 peerPort) {
    const char8* from = peerAddress ? peerAddress : "?";
    // Taken before parsing, so the time spent on checks does not shift the stamp. 0 stands for no
    // stamp, and the attribute is then left out.
    int64 stamp = 0;
    if (NMessengerClock* provider = acquireClock()) {
        if (!provider->getTime(stamp)) stamp = 0;
        provider->release();
    }
    std::string receiverName;
    FMessage* message = nullptr;
    const char8* reason = nullptr;
    if (!parseNetFrame(data, length, *auth, NMessageAuth::now(), receiverName, message, reason)) {
        diagLog("NMessenger", "refused frame from %s:%u: %s", from, static_cast<unsigned>(peerPort), reason);
        return;
    }
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) {
        // parseNetFrame handed over one reference, which must be given back when nobody can take
        // the message.
        message->release();
        return;
    }
    // The receiver's own view of the connection, whatever the sender wrote.
    setText(*message, kMsgRemoteIPAddr, std::string(from));
    message->setInt(kMsgRemotePort, peerPort);
    if (stamp != 0) message->setInt(kNetReceiveStampAttribute, stamp);
    if (receiverName == kNetMessengerName) {
        // Messenger-to-messenger messages go to this instance, whatever else holds the name.
        messenger->postMessage(this, message);
    } else {
        messenger->postToNamed(receiverName.c_str(), message, false);
    }
}

// Answers 1 for the three kinds it knows, even when their fields are unusable, and 0 for
// everything else.
int32 NMessenger::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kNetAvailableMessage)) {
        std::string address = textOf(*message, kMsgRemoteIPAddr);
        // Kept as 64 bits until the range is checked: cast at once, 65537 would turn into port 1.
        int64 port = message->getInt(kMsgRemotePort);
        if (address.empty() || port < 1 || port > 65535) return 1;
        addPeer(address.c_str(), static_cast<uint16>(port));
        // Carries the own message port so that the other side can add this messenger in turn, even
        // if it missed the announcement.
        auto* hallo = new FMessage(kSendHalloMsg);
        hallo->setInt(kNetMsgPortAttribute, readStatus());
        String host;
        host.assign(address.c_str());
        FUrl url(u"kvmq", host.text16(), static_cast<uint16>(port), u"");
        sendTo(&url, kNetMessengerName, hallo);
        // startSend is not handed this reference, so the creator drops it here.
        hallo->release();
        return 1;
    }
    if (message->isMessage(kNetByeByeMessage)) {
        // A bye with several addresses arrives as one message per address, each removing the entry
        // its announcement added.
        std::string address = textOf(*message, kMsgRemoteIPAddr);
        int64 port = message->getInt(kMsgRemotePort);
        if (port >= 1 && port <= 65535) removePeer(address.c_str(), static_cast<uint16>(port));
        return 1;
    }
    // A greeting adds its sender but is not answered, so two messengers do not greet each other
    // without end.
    if (message->isMessage(kSendHalloMsg)) {
        std::string address = textOf(*message, kMsgRemoteIPAddr);
        // The listening port comes from the sender's attribute, because handleFrame set
        // kMsgRemotePort to the port of the connection itself.
        int64 port = message->getInt(kNetMsgPortAttribute);
        if (!address.empty() && port >= 1 && port <= 65535)
            addPeer(address.c_str(), static_cast<uint16>(port));
        return 1;
    }
    return 0;
}
