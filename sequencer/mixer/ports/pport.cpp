/*
 * Keeps the links between ports, builds and parses their IDs, and passes events, messages and
 * releases along the links. A link is two list entries, one on each side: connect and disconnect
 * pair the one-sided addConnection and removeConnection, which subclasses may override and which
 * report each change to the registry. The flags decide how many peers a port keeps and where a new
 * one goes in the list; the four kinds at the end only set them. Loading brings back the name
 * alone, so links have to be made anew afterwards.
 */
#include "sequencer/mixer/ports/pport.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/ports/pportregistry.h"

#include <atomic>

CMOBJECT_REGISTER_ABSTRACT(PPort, CmObject, 0)
CMOBJECT_REGISTER(PInput, PPort, 0)
CMOBJECT_REGISTER(POutput, PPort, 0)
CMOBJECT_REGISTER(PMultiInput, PInput, 0)
CMOBJECT_REGISTER(PMultiOutput, POutput, 0)

namespace {

constexpr char16 kBar = u'|';

// The process-wide port number counter; numbers start at 1 and are never reused.
std::atomic<int32> portNumberCounter{0};

// Every stored connection is two string records, each at least its int32 length.
constexpr int64 kMinStoredConnectionSize = 8;

// Port types and subtypes match without regard to case; a missing one matches nothing.
bool sameKind(const char8* wanted, const char8* own) {
    return wanted && own && ConstString(wanted).compare(ConstString(own), ConstString::kCaseInsensitive) == 0;
}

} // namespace

// --- PortID -----------------------------------------------------------------------------------

bool PortID::isValid() const {
    // The length is tested before two characters are read. Only the prefix counts: "I|" alone is
    // valid although it has neither a device nor a port part.
    if (len() < 2) return false;
    const char16 letter = getChar16(0);
    return (letter == u'I' || letter == u'O') && getChar16(1) == kBar;
}

bool PortID::isSourceID() const {
    return isValid() && getChar16(0) == u'I';
}

// In "I|Card|Out 1" the bars are at 1 and 6, so 6 - 1 - 1 = 4 characters are taken from index 2:
// "Card". Since the outer bars count, a bar in the device name survives, while one in the port
// name moves text to the device: "I|Card|L|R" gives "Card|L" and "R".
bool PortID::getDevicePart(String& out) const {
    out.assign(static_cast<const char8*>(nullptr));
    const int32 first = findNext(0, kBar);
    const int32 last = findPrev(-1, kBar);
    if (first < 0 || last <= first) return false;
    if (last > first + 1) extract(out, static_cast<uint32>(first + 1), last - first - 1);
    return true;
}

bool PortID::getPortPart(String& out) const {
    out.assign(static_cast<const char8*>(nullptr));
    const int32 first = findNext(0, kBar);
    const int32 last = findPrev(-1, kBar);
    if (first < 0 || last <= first) return false;
    // "I|Card|" has its last bar at 6 and a length of 7, so nothing follows the bar and the answer
    // is false.
    if (static_cast<uint32>(last) + 1 >= len()) return false;
    return extract(out, static_cast<uint32>(last + 1));
}

bool PortID::build(String& out, const ConstString& deviceName, const ConstString& portName, bool isSource) {
    if (deviceName.isEmpty() || portName.isEmpty()) {
        out.assign(static_cast<const char8*>(nullptr));
        return false;
    }
    // An output port is a source and gets "I", an input port "O": stored files rely on it.
    out.assign(isSource ? "I|" : "O|");
    String device(deviceName);
    String port(portName);
    out.append(device.text8());
    out.append('|');
    out.append(port.text8());
    return true;
}

bool PortID::build(const ConstString& deviceName, const ConstString& portName, bool isSource) {
    // The ID passes itself as the output, so a failed build also wipes its former text.
    return build(*this, deviceName, portName, isSource);
}

// --- PPort ------------------------------------------------------------------------------------

PPort::PPort() = default;

PPort::PPort(PDeviceNode* owner, const char8* name) : owner(owner), name(name) {}

PPort::PPort(PDeviceNode* owner, const char16* name) : owner(owner), name(name) {}

// portInterface and passingRelease are not in the list, so their in-class initialisers apply: the
// copy's interface points at the copy, not at other, and the copy starts outside any release pass.
PPort::PPort(const PPort& other)
    : CmObject(other), owner(other.owner), connections(other.connections), flags(other.flags),
      name(other.name), userName(other.userName), number(other.number) {
    // The copied entries are borrowed pointers as well; this list must not release peers it never
    // retained.
    connections.ownership = CmContainer::kNotOwning;
}

PPort::~PPort() = default;

// The IPort pointer leads to a member object that forwards addRef, release and queryInterface to
// the port, so both share one reference count.
tresult PPort::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPort::iid) {
        addRef();
        *obj = static_cast<IPort*>(&portInterface);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

PPort* PPort::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !object->isTypeOf("PPort")) return nullptr;
    return static_cast<PPort*>(object);
}

void PPort::tellRegistry(int32 code) {
    if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->portChanged(this, code);
}

const char8* PPort::getPortType() {
    return nullptr;
}

const char8* PPort::getPortSubtype() {
    return nullptr;
}

bool PPort::getPortID(String& out) {
    String device;
    // The answer of getDeviceName can be ignored: without a device name build empties out and
    // returns false.
    getDeviceName(device);
    // The port's own name, not its system or user name: the ID must not change with either.
    return PortID::build(out, device, getName(), isSource());
}

bool PPort::getSystemUID(FUID&) {
    return false;
}

bool PPort::getDeviceName(String& out) {
    out.assign(static_cast<const char8*>(nullptr));
    if (owner) out.assign(static_cast<FNode*>(owner)->getName());
    return !out.isEmpty();
}

void PPort::setName(const char16* text) {
    name.assign(text);
    // The new name is in place before the registry hears of it. A port that is not registered
    // changes silently.
    if (hasFlag(kPortRegistered))
        if (PPortRegistry* registry = PPortRegistry::peekInstance()) registry->portIDChanged(this);
}

const String& PPort::getName() {
    return name;
}

const String& PPort::getSystemName() {
    return name;
}

const String& PPort::getUserName() {
    return userName;
}

void PPort::setUserName(const char16* text) {
    const String newName(text);
    // The comparison is case-sensitive, so going from "bass" to "Bass" counts as a change and is
    // reported.
    if (newName.compare(userName, ConstString::kCaseSensitive) == 0) return;
    userName = newName;
    tellRegistry(kPortUserNameChanged);
}

void PPort::getDisplayName(String& out) {
    out = userName.isEmpty() ? getSystemName() : userName;
}

bool PPort::getIndex(int32&) {
    return false;
}

bool PPort::open() {
    return true;
}

bool PPort::close() {
    return true;
}

void PPort::setActive(bool active) {
    // The flag changes before the peers are told, so a peer that asks isActive in its handler sees
    // the new state.
    setFlag(kPortInactive, !active);
    for (int32 i = 0; i < countConnections(); i++)
        if (PPort* peer = getConnection(i)) peer->connectionActiveChanged(this);
}

void PPort::connectionActiveChanged(PPort*) {}

bool PPort::connect(PPort* other) {
    if (!other) return false;
    // A port that is already connected is refused here, so a repeated connect returns false and
    // leaves the existing link alone.
    if (!addConnection(other)) return false;
    if (!other->addConnection(this)) {
        // Half made: take back this side so neither port lists a one-sided connection.
        removeConnection(other);
        return false;
    }
    return true;
}

bool PPort::disconnect(PPort* other) {
    // This side alone decides the answer; what the other side returns is not looked at.
    if (!other || !removeConnection(other)) return false;
    other->removeConnection(this);
    return true;
}

bool PPort::disconnectAll() {
    // Each round removes the head on both sides, so the walk ends even when a peer refuses.
    while (CmObject* head = connections.getFirst()) {
        PPort* peer = static_cast<PPort*>(head);
        // An override of removeConnection may answer false. The entry is then taken out directly,
        // without a report to the registry, because the loop would otherwise meet the same head
        // for ever.
        if (!removeConnection(peer)) connections.removeObject(peer);
        peer->removeConnection(this);
    }
    return true;
}

int32 PPort::countConnections() {
    return connections.count();
}

PPort* PPort::getConnection(int32 index) {
    if (index < 0 || index >= connections.count()) return nullptr;
    return static_cast<PPort*>(connections.at(index));
}

void PPort::releaseSourceAtConnections(FObject* source) {
    for (int32 i = 0; i < countConnections(); i++)
        if (PPort* peer = getConnection(i)) peer->releaseSource(source);
}

// Carries a release through the device to the far side: arriving at an input port it goes to the
// peers of all the device's outputs, arriving at a source to the peers of all its inputs. Those
// peers do the same in their own devices, so the release follows the whole chain.
void PPort::releaseSource(FObject* source) {
    if (passingRelease || hasFlag(kPortNoThrough) || !owner ||
        !static_cast<FNode*>(owner)->isTypeOf("PDevice"))
        return;
    PDevice* device = static_cast<PDevice*>(owner);
    // Every path from here must reach the line that clears the flag; a return in between would
    // leave this port closed to later releases.
    passingRelease = true;
    if (isInput()) {
        for (int32 i = 0; i < device->countOutputs(); i++)
            if (PPort* port = device->getOutput(i)) port->releaseSourceAtConnections(source);
    } else {
        for (int32 i = 0; i < device->countInputs(); i++)
            if (PPort* port = device->getInput(i)) port->releaseSourceAtConnections(source);
    }
    passingRelease = false;
}

void PPort::sendToConnections(FMessage* message) {
    if (!message) return;
    for (int32 i = 0; i < countConnections(); i++)
        if (PPort* peer = getConnection(i)) peer->handleMessage(message);
}

int32 PPort::sendEvent(PEvent* event) {
    int32 answer = 0;
    // Peers answering 1, 2, 1 give 2, and the third gets nothing; answers 1, 0 give 0, as the last
    // one counts. A kPortPrepend peer sits at the head and can therefore stop an event before the
    // others see it. The next link is read after receiveEvent returns, so a receiver must not
    // remove its own link from this list.
    for (const CmLink* link = connections.getHead(); link; link = link->next) {
        answer = static_cast<PPort*>(link->object)->receiveEvent(event);
        if (answer == 2) break;
    }
    return answer;
}

int32 PPort::receiveEvent(PEvent*) {
    return 0;
}

bool PPort::storeSettings(FAttributes& attributes) {
    // A user name equal to the name is left out. After a restore it is empty, and getDisplayName
    // falls back to the system name.
    if (!userName.isEmpty() && userName.compare(name, ConstString::kCaseSensitive) != 0)
        attributes.setString("UserName", userName);
    if (hasFlag(kPortHidden)) attributes.setInt("Hidden", 1);
    return true;
}

bool PPort::restoreSettings(const FAttributes& attributes) {
    String restored;
    // A missing attribute clears the user name rather than keeping the present one. Both settings
    // are written directly, so the registry is not told of a restore.
    if (!attributes.getString("UserName", restored)) restored.assign(static_cast<const char8*>(nullptr));
    userName = restored;
    int64 hidden = 0;
    setFlag(kPortHidden, attributes.getInt("Hidden", hidden) && hidden >= 1);
    return true;
}

bool PPort::addConnection(PPort* other) {
    // This test stands before disconnectAll, so adding a present peer again does not cut the other
    // connections.
    if (!other || isConnectedTo(other)) return false;
    // Looking at the first peer is enough: an exclusive port enters an emptied list, and the next
    // addition drops it. With peers A and B, adding an exclusive X leaves X alone; adding C
    // afterwards leaves only C. The drop is two-sided, so the former peers forget this port too.
    if (!hasFlag(kPortMulti) || other->hasFlag(kPortExclusive) || isFirstConnectionExclusive())
        disconnectAll();
    if (other->hasFlag(kPortPrepend))
        connections.prepend(other);
    else
        connections.append(other);
    notifyChangedLater(1);
    tellRegistry(kPortConnectionsChanged);
    return true;
}

bool PPort::removeConnection(PPort* other) {
    // A port that is not listed gives false without any notice, so the second half of a disconnect
    // does no harm when the peer has already dropped its entry.
    if (!other || !connections.removeObject(other)) return false;
    notifyChangedLater(1);
    tellRegistry(kPortConnectionsChanged);
    return true;
}

void PPort::assignNumber() {
    // fetch_add returns the old value, so the first port gets 0 + 1 = 1. Relaxed order suffices
    // because the numbers only have to differ; no other data is published through the counter.
    if (number == -1) number = portNumberCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void PPort::takeOverConnections(PPort* other) {
    if (!other || other == this) return;
    // The peers are retained while they move, in case a disconnect lets one of them go.
    CmLinkedList moved;
    moved.ownership = CmContainer::kSharing;
    // The list is copied first because disconnectAll empties the original. A port without
    // kPortMulti drops its previous peer at each connect, so taking over A, B and C leaves it with
    // C only.
    for (const CmLink* link = other->connections.getHead(); link; link = link->next)
        moved.append(link->object);
    other->disconnectAll();
    for (const CmLink* link = moved.getHead(); link; link = link->next)
        connect(static_cast<PPort*>(link->object));
}

bool PPort::isConnectedTo(PPort* other) const {
    return other && connections.containsIdentical(other);
}

// Searches in connection order and skips peers outside the registry; null when none is registered.
PPort* PPort::firstRegisteredConnection() const {
    for (const CmLink* link = connections.getHead(); link; link = link->next) {
        PPort* peer = static_cast<PPort*>(link->object);
        if (peer->hasFlag(kPortRegistered)) return peer;
    }
    return nullptr;
}

bool PPort::isFirstConnectionExclusive() const {
    const CmObject* first = connections.getFirst();
    return first && static_cast<const PPort*>(first)->hasFlag(kPortExclusive);
}

bool PPort::getConnectionSummary(String& out) {
    out.assign(static_cast<const char8*>(nullptr));
    const int32 total = countConnections();
    if (total == 0) return false;
    String display;
    // Five connections A to E give "[ A ] [ B ] [ C ] (+2)..."; with exactly three the count is
    // left out.
    for (int32 i = 0; i < total && i < 3; i++) {
        getConnection(i)->getDisplayName(display);
        out.append("[ ");
        out.append(display);
        out.append(" ] ");
    }
    if (total > 3) {
        String more;
        more.printf("(+%d)...", total - 3);
        out.append(more);
    }
    return true;
}

void PPort::setVisible(bool visible) {
    if (visible == isVisible()) return;
    setFlag(kPortHidden, !visible);
    tellRegistry(kPortVisibilityChanged);
}

bool PPort::isType(const char8* typeName) {
    return sameKind(typeName, getPortType());
}

bool PPort::isSubtype(const char8* subtypeName) {
    return sameKind(subtypeName, getPortSubtype());
}

bool PPort::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    String loadedName;
    int32 reserved = 0;
    int32 stored = 0;
    if (!loadedName.readFromArchive(archive) || !stream->readInt32(reserved) || !stream->readInt32(stored) ||
        stored < 0) {
        archive.checkStream();
        return false;
    }
    // The count comes from the file: it may not promise more pairs than the stream still holds.
    const int64 remaining = stream->remainingBytes();
    // With 80 bytes left at most 80 / 8 = 10 pairs fit, so a count of 11 is refused before the
    // loop. A negative remainder skips this test, and the loop then ends at the first read that
    // fails.
    if (remaining >= 0 && stored > remaining / kMinStoredConnectionSize) return false;
    // The pairs are placeholders of an older form; connections are made again by the registry.
    String skipped;
    for (int32 i = 0; i < stored; i++)
        if (!skipped.readFromArchive(archive) || !skipped.readFromArchive(archive)) {
            archive.checkStream();
            return false;
        }
    if (archive.checkStream() != 0) return false;
    // The name is assigned only after everything has been read, so a failed load leaves the port
    // as it was.
    name = loadedName;
    return true;
}

bool PPort::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 stored = countConnections();
    bool written = name.writeToArchive(archive) && stream->writeInt32(0) && stream->writeInt32(stored);
    const String empty;
    // One empty pair is written for each counted connection. The count and the pairs must agree,
    // since load skips exactly that many before the data that follows. After a failed write
    // nothing more is written.
    for (int32 i = 0; written && i < stored; i++)
        written = empty.writeToArchive(archive) && empty.writeToArchive(archive);
    // checkStream stands first so that it runs even when a write has failed.
    return archive.checkStream() == 0 && written;
}

bool PPort::storeAttributes(FAttributes&) {
    return true;
}

bool PPort::restoreAttributes(FAttributes&) {
    return true;
}

// --- IPort part -------------------------------------------------------------------------------

bool PPort::PortInterface::getID(IStringResult* receiver) {
    if (!receiver) return false;
    String id;
    if (!port->getPortID(id) || id.isEmpty()) return false;
    receiver->setText(id.text8());
    return true;
}

const char16* PPort::PortInterface::getName() {
    // This is the system name, not the port's own name, so it can differ from the port part of the
    // ID.
    nameText = port->getSystemName();
    return nameText.text16();
}

const char8* PPort::PortInterface::getDeviceName() {
    // Through the port's own answer, so that an alias port names the device it stands for.
    if (!port->getDeviceName(deviceText)) return nullptr;
    return deviceText.text8();
}

const char16* PPort::PortInterface::getDisplayName() {
    port->getDisplayName(displayText);
    return displayText.text16();
}

bool PPort::PortInterface::setUserName(const char16* text) {
    // The answer is true even when the text equals the present user name and nothing changes.
    port->setUserName(text);
    return true;
}

// --- The four kinds -----------------------------------------------------------------------------

PInput::PInput() {
    setFlag(kPortInput, true);
}

// The PPort constructors leave the flags at 0, a source with a single connection, so each
// constructor of an input sets its bit itself. Copies get it with the copied flags.
PInput::PInput(PDeviceNode* owner, const char8* name) : PPort(owner, name) {
    setFlag(kPortInput, true);
}

PInput::PInput(PDeviceNode* owner, const char16* name) : PPort(owner, name) {
    setFlag(kPortInput, true);
}

PMultiInput::PMultiInput() {
    setFlag(kPortMulti, true);
}

// PInput has already set its bit, so the flags end as 0x01 | 0x02 = 0x03.
PMultiInput::PMultiInput(PDeviceNode* owner, const char8* name) : PInput(owner, name) {
    setFlag(kPortMulti, true);
}

PMultiInput::PMultiInput(PDeviceNode* owner, const char16* name) : PInput(owner, name) {
    setFlag(kPortMulti, true);
}

PMultiOutput::PMultiOutput() {
    setFlag(kPortMulti, true);
}

// kPortInput stays clear, so the flags are 0x02 and isSource answers true.
PMultiOutput::PMultiOutput(PDeviceNode* owner, const char8* name) : POutput(owner, name) {
    setFlag(kPortMulti, true);
}

PMultiOutput::PMultiOutput(PDeviceNode* owner, const char16* name) : POutput(owner, name) {
    setFlag(kPortMulti, true);
}
