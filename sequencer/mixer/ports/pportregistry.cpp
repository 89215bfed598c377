/*
 * Keeps the list of present ports, finds them by ID, and puts an alias port in the place of a port
 * that is missing so that its connections survive. A stored connection is resolved in steps: the
 * index, the studio's devices, the remembered ID mappings, the project's descriptors, and an alias
 * port last. When a port with the same ID registers, it takes the alias port's connections over.
 * Changes to the lists are made before portChanged() reports them. Settings of system ports and
 * the ID mappings are loaded at start-up and written back with the defaults and at shut-down.
 */
#include "sequencer/mixer/ports/pportregistry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/ports/paliasport.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportdescriptor.h"
#include "sequencer/mixer/ports/pportmapping.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Built on demand by instance() and deleted in destroyInstance().
PPortRegistry* theRegistry = nullptr;
// Set by the shut-down procedure: nothing builds the registry again afterwards.
bool registryClosed = false;
// Set once the start-up procedure loaded the port setup: only then is it saved.
bool portSetupLoaded = false;
// Keeps a repeated startUp() from adding the same callback twice.
bool saveCallbackAdded = false;
// While this is null, connectToRecordedPort() skips the search through the devices.
IPortStudioLookup* studioLookup = nullptr;
PPortRegistry::PortSetupHook portSetupHook = nullptr;

// The wide form of an ID. A narrow view has no wide text of its own, so it is converted in a copy
// (the caller's text keeps its width).
std::u16string keyOf(const ConstString& id) {
    // Keys have one width, so the narrow and the wide form of the same ID reach the same entry.
    if (id.isWide()) return std::u16string(id.text16());
    String wide(id);
    return std::u16string(wide.text16());
}

bool sameRegistryText(const ConstString& a, const ConstString& b) {
    return a.compare(b, ConstString::kCaseSensitive) == 0;
}

// Runs with the defaults' before-save callbacks.
bool saveWithDefaults() {
    // Peeking matters here: saving must not build a registry. Without the loaded flag, a registry
    // that has read nothing yet would overwrite or delete the stored setup.
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        if (portSetupLoaded) registry->savePortSetup();
    return true;
}

FUnknown* publishedRegistry() {
    PPortRegistry* registry = PPortRegistry::instance();
    return registry ? registry->getInterface() : nullptr;
}

// Both interface IDs lead to the same object through publishedRegistry(), which yields null once
// the registry is closed.
MetaClass registryById(nullptr, &publishedRegistry, &IPortRegistry::iid, &CmObject::metaClass);
MetaClass registryByAlternativeId(nullptr, &publishedRegistry, &IPortRegistry::kAlternativeIid,
                                  &CmObject::metaClass);

const OneTimeProcedure loadAtStartUp(true, &PPortRegistry::startUp, "PPortRegistry", 0);
// Late among the shut-down procedures: those that still drop ports run first.
const OneTimeProcedure tearDownAtExit(false, &PPortRegistry::terminate, "PPortRegistry", 99);

// The position is the rank used by comparePorts(), so reordering this table changes how ports are
// sorted.
const char8* const kSubtypeOrder[] = {"merged", "virtual", "proxy", "system", "extern", "side"};

int32 subtypeRank(PPort* port) {
    for (int32 i = 0; i < int32(sizeof(kSubtypeOrder) / sizeof(kSubtypeOrder[0])); i++)
        if (port->isSubtype(kSubtypeOrder[i])) return i;
    return -1;
}

// Null counts as empty text, because strcmp must not be given a null pointer.
int32 byteOrder(const char8* a, const char8* b) {
    return std::strcmp(a ? a : "", b ? b : "");
}

} // namespace

// Lookups by port ID in registration order. Each key keeps its entries ordered by a registration
// sequence number, so the first live entry is the one a walk of the list would meet first.
// Entries whose port's ID no longer matches (a rename nobody reported) are dropped on lookup.
struct PPortRegistry::PortIndex {
    struct Entry {
        uint64 order;
        PPort* port;
    };
    // What unkey() needs to find an entry again after the port was renamed: the key it was filed
    // under, not its present ID. The order survives a rekey, so a renamed port keeps its place in
    // the registration sequence. With keyed false the port is registered but cannot be found by
    // ID.
    struct Place {
        std::u16string key;
        uint64 order;
        bool keyed;
    };

    std::unordered_map<std::u16string, std::vector<Entry>> byID;
    std::unordered_map<PPort*, Place> places;
    // Alias ports by their descriptor's ID, in creation order; descriptor IDs never change.
    std::unordered_map<std::u16string, std::vector<PAliasPort*>> aliasesByID;
    // The first settings set of each "ID".
    std::unordered_map<std::u16string, FAttributes*> settingsByID;
    uint64 nextOrder = 0;

    // Searches under the stored key, since the port may answer with another ID by now.
    void unkey(PPort* port, Place& place) {
        if (!place.keyed) return;
        auto found = byID.find(place.key);
        if (found != byID.end()) {
            std::vector<Entry>& entries = found->second;
            for (size_t i = 0; i < entries.size(); i++)
                if (entries[i].port == port) {
                    entries.erase(entries.begin() + long(i));
                    break;
                }
            // This destroys the vector that entries refers to, so nothing may use it afterwards.
            if (entries.empty()) byID.erase(found);
        }
        place.keyed = false;
        place.key.clear();
    }

    // known: the port's ID when the caller has just built it.
    void key(PPort* port, Place& place, const String* known = nullptr) {
        // A port that cannot build an ID stays unkeyed: contains() still knows it, find() does
        // not.
        String id;
        if (known)
            id = *known;
        else if (!port->getPortID(id))
            return;
        place.key = keyOf(id);
        place.keyed = true;
        std::vector<Entry>& entries = byID[place.key];
        // Walks back from the end to keep the entries sorted. With orders 3 and 8 present, a port
        // of order 5 moves from position 2 to 1 and lands between them; a newly added port has the
        // highest order and goes to the end.
        size_t at = entries.size();
        while (at > 0 && entries[at - 1].order > place.order) at--;
        entries.insert(entries.begin() + long(at), Entry{place.order, port});
    }

    // The port must not be in the index yet: a second add would reset its place while the old
    // entry stayed in byID. registerPort() checks contains() for this reason.
    void add(PPort* port, const String* known = nullptr) {
        Place& place = places[port];
        place.order = nextOrder++;
        place.keyed = false;
        key(port, place, known);
    }

    void remove(PPort* port) {
        auto found = places.find(port);
        if (found == places.end()) return;
        unkey(port, found->second);
        places.erase(found);
    }

    void rekey(PPort* port) {
        auto found = places.find(port);
        if (found == places.end()) return;
        unkey(port, found->second);
        key(port, found->second);
    }

    bool contains(PPort* port) const { return places.count(port) != 0; }

    // Each round either answers or takes the first entry off the wanted key, so the loop ends at a
    // match or an empty key. The lookup is repeated from the start because rekey() may erase the
    // vector just examined.
    PPort* find(const ConstString& id) {
        const std::u16string wanted = keyOf(id);
        for (;;) {
            auto found = byID.find(wanted);
            if (found == byID.end() || found->second.empty()) return nullptr;
            PPort* first = found->second.front().port;
            String current;
            if (first->getPortID(current) && sameRegistryText(current, id)) return first;
            // Renamed without telling: it moves to its current ID and leaves this one.
            rekey(first);
        }
    }

    void addAlias(PAliasPort* alias) {
        PPortDescriptor* descriptor = alias->getDescriptor();
        if (descriptor) aliasesByID[keyOf(descriptor->getID())].push_back(alias);
    }

    // Needs the alias port's descriptor to compute the key, so it must run while the alias port is
    // still alive.
    void removeAlias(PAliasPort* alias) {
        PPortDescriptor* descriptor = alias->getDescriptor();
        if (!descriptor) return;
        auto found = aliasesByID.find(keyOf(descriptor->getID()));
        if (found == aliasesByID.end()) return;
        std::vector<PAliasPort*>& list = found->second;
        for (size_t i = 0; i < list.size(); i++)
            if (list[i] == alias) {
                list.erase(list.begin() + long(i));
                break;
            }
        if (list.empty()) aliasesByID.erase(found);
    }

    PAliasPort* findAlias(const ConstString& id) const {
        if (aliasesByID.empty()) return nullptr;
        auto found = aliasesByID.find(keyOf(id));
        return found == aliasesByID.end() || found->second.empty() ? nullptr : found->second.front();
    }

    void indexSettings(FAttributes* settings) {
        String id;
        // emplace leaves an existing entry alone, so a later set with the same ID does not
        // displace the first.
        if (settings->getString("ID", id)) settingsByID.emplace(keyOf(id), settings);
    }
};

const char16* const PPortRegistry::kSettingsName = u"Port Setup";
const char8* const PPortRegistry::kSettingsRoot = "PortSetup";

// ---- the one registry ----

PPortRegistry* PPortRegistry::instance() {
    // After terminate() this returns null, so callers have to expect it.
    if (!theRegistry && !registryClosed) theRegistry = new PPortRegistry;
    return theRegistry;
}

PPortRegistry* PPortRegistry::peekInstance() {
    return theRegistry;
}

bool PPortRegistry::terminate() {
    // The defaults may be written after the shut-down procedures: what the user set is kept anyway.
    if (theRegistry && portSetupLoaded) theRegistry->savePortSetup();
    // Saving comes before this, as the registry's data goes with it. The closed flag has to be set
    // after it, because destroyInstance() resets that flag to false.
    destroyInstance();
    registryClosed = true;
    return true;
}

// Used alone, without terminate(), it leaves the way open for instance() to build a new registry,
// which saves nothing until startUp() has run again.
void PPortRegistry::destroyInstance() {
    PPortRegistry* registry = theRegistry;
    // Ports told of the teardown find no registry to tell back.
    theRegistry = nullptr;
    portSetupLoaded = false;
    registryClosed = false;
    delete registry;
}

bool PPortRegistry::startUp() {
    if (PPortRegistry* registry = instance()) {
        // The result is not looked at: the flag is set even if nothing could be loaded, so that a
        // run that found no stored setup can still write one.
        registry->loadPortSetup();
        portSetupLoaded = true;
    }
    if (!saveCallbackAdded) {
        saveCallbackAdded = true;
        // The callback stays in place when the registry is destroyed; saveWithDefaults() copes by
        // checking for null.
        FDefaultPool::addBeforeSaveCallback(&saveWithDefaults);
    }
    return true;
}

void PPortRegistry::setStudioLookup(IPortStudioLookup* lookup) {
    studioLookup = lookup;
}

IPortStudioLookup* PPortRegistry::getStudioLookup() {
    return studioLookup;
}

void PPortRegistry::setPortSetupHook(PortSetupHook hook) {
    portSetupHook = hook;
}

PPortRegistry::PPortRegistry() : index(new PortIndex) {
    // These lists own their entries, so removing one releases it. An alias port is listed in both
    // ports and aliasPorts, and its one creation reference belongs to aliasPorts.
    aliasPorts.setOwnership(CmContainer::kOwning);
    idMappings.setOwnership(CmContainer::kOwning);
    portSettings.setOwnership(CmContainer::kOwning);
}

PPortRegistry::~PPortRegistry() {
    // The false argument matters as elsewhere in this class: the result is tested for null, and
    // then there is nothing to cancel.
    UpdateHandler* handler = UpdateHandler::instance(false);
    // Alias ports go with the registry: no peer may keep pointing at one.
    for (int32 i = aliasPorts.count() - 1; i >= 0; i--) {
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        alias->disconnectAll();
        // A deferred change still waiting would otherwise be delivered for a port that is gone.
        if (handler) handler->cancelDeferedChanges(static_cast<PPort*>(alias));
    }
    // The ports of living devices are no longer registered anywhere.
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // With the flag cleared, a later unregisterPort() for a surviving port returns at once.
        // Alias ports are left out because they are released below.
        if (!aliasPorts.containsIdentical(port)) port->setFlag(PPort::kPortRegistered, false);
    }
    // A posted "CheckAliasPort" message names this object as its receiver, so it must not outlive
    // it.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    if (handler) handler->cancelDeferedChanges(this);
    releasePortDescriptors();
    // Emptied before aliasPorts, so that this list does not hold pointers to alias ports already
    // released.
    ports.removeAll();
    aliasPorts.removeAll();
    delete index;
}

tresult PPortRegistry::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    // The port registry interface is served by the member registryPart, which forwards to this
    // object; other interfaces are left to the base class.
    if (iid == IPortRegistry::iid || iid == IPortRegistry::kAlternativeIid) {
        *obj = static_cast<IPortRegistry*>(&registryPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Carries out what scheduleAliasCheck() posted. The answer is 1 for this message even if nothing
// was removed, as removeAliasPort() tests again whether the port is an alias port without
// connections.
int32 PPortRegistry::handleMessage(FMessage* message) {
    if (message && message->isMessage("CheckAliasPort")) {
        CmObject* object = message->getObject("Port");
        if (object && object->isTypeOf("PPort")) removeAliasPort(static_cast<PPort*>(object));
        return 1;
    }
    return 0;
}

// ---- registration ----

bool PPortRegistry::registerPort(PPort* port) {
    if (!port) return false;
    // A port registered twice would stay listed after its one unregistration.
    if (index->contains(port)) return true;
    port->setFlag(PPort::kPortRegistered, true);
    port->assignNumber();
    // The ID is built once and used for the alias lookup, the settings and the index key.
    String id;
    const bool hasID = port->getPortID(id);
    if (hasID) {
        PAliasPort* alias = findAliasPort(id);
        // The alias port held the connections while this port was missing. It stays registered
        // here; once it has no connections, removeAliasPort() can take it out.
        if (alias && static_cast<PPort*>(alias) != port) port->takeOverConnections(alias);
        // Counterpart of the storing in unregisterPort(): a system port that comes back under the
        // same ID gets its settings again.
        if (port->isSubtype("system"))
            if (FAttributes* settings = findPortSettings(id)) port->restoreSettings(*settings);
    }
    // List and index are filled before the change is reported, so a listener that looks the port
    // up finds it.
    ports.add(port);
    index->add(port, hasID ? &id : nullptr);
    portChanged(port, kPortListChanged);
    return true;
}

// The flag decides whether there is anything to do, so a second call returns false without another
// notification.
bool PPortRegistry::unregisterPort(PPort* port) {
    if (!port || !port->hasFlag(PPort::kPortRegistered)) return false;
    port->setFlag(PPort::kPortRegistered, false);
    int32 at = indexOfPort(port);
    if (at >= 0) ports.removeAtIndex(at);
    index->remove(port);
    // Keeps the settings in memory at this point, because savePortSetup() later asks just the
    // ports still listed.
    if (port->isSubtype("system")) storePortSettings(port);
    portChanged(port, kPortListChanged);
    return true;
}

// To be called after the port has its new ID. The entry moves to the new key with its old order; a
// port that is not registered is ignored.
void PPortRegistry::portIDChanged(PPort* port) {
    if (port) index->rekey(port);
}

// Reports in a fixed order: the hook at once, dependents of this object later, then the listeners
// at once. The port may be null, in which case the listeners receive null too.
void PPortRegistry::portChanged(PPort* port, int32 code) {
    if (portSetupHook) portSetupHook(port, code);
    notifyChangedLater(code);
    if (listeners.empty()) return;
    IPort* changed = port ? port->getIPort() : nullptr;
    // A listener may remove itself (or others) while it is called.
    std::vector<IPortRegistryListener*> called(listeners);
    for (IPortRegistryListener* listener : called) listener->portChanged(changed, code);
}

int32 PPortRegistry::indexOfPort(PPort* port) const {
    return ports.indexOfIdentical(port);
}

PPort* PPortRegistry::getPort(int32 i) const {
    return i >= 0 && i < ports.count() ? static_cast<PPort*>(ports.at(i)) : nullptr;
}

// Looks among the registered ports, alias ports included, and creates nothing, unlike findPort().
PPort* PPortRegistry::findPortByID(const ConstString& id) const {
    if (id.isEmpty()) return nullptr;
    return index->find(id);
}

// Not a pure lookup: when the ID is unknown to the index, resolvePortID() may create and register
// an alias port for it.
PPort* PPortRegistry::findPort(const ConstString& id) {
    PPort* port = findPortByID(id);
    return port ? port : resolvePortID(id);
}

PPort* PPortRegistry::findPortByNumber(int32 number) const {
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->getNumber() == number) return port;
    }
    return nullptr;
}

// The pointer serves as a key and is not followed, so the question can be asked about a port that
// may be gone.
bool PPortRegistry::containsPort(const PPort* port) const {
    return port && index->contains(const_cast<PPort*>(port));
}

// The answer tells whether the container holds anything at the end, including what was in it
// before the call.
bool PPortRegistry::collectPorts(PPortSelectionInfo& filter, CmContainer& out) const {
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (!filter.accepts(port)) continue;
        // An owning container takes over a reference: it gets one of its own.
        if (out.getOwnership() == CmContainer::kOwning) port->addRef();
        // If the port was not taken, the reference added above is given back.
        if (!out.add(port) && out.getOwnership() == CmContainer::kOwning) port->release();
    }
    return !out.isEmpty();
}

bool PPortRegistry::isDeviceNameInUse(const char8* name) const {
    if (!name) return false;
    String wanted(name);
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // An alias port carries the device name of a missing device, which does not count as in
        // use.
        if (port->isSubtype("alias")) continue;
        String device;
        if (port->getDeviceName(device) && sameRegistryText(device, wanted)) return true;
    }
    return false;
}

// Duplicates are not filtered: a listener added twice is called twice, and removeListener() takes
// away one entry per call.
void PPortRegistry::addListener(IPortRegistryListener* listener) {
    if (listener) listeners.push_back(listener);
}

void PPortRegistry::removeListener(IPortRegistryListener* listener) {
    for (size_t i = 0; i < listeners.size(); i++)
        if (listeners[i] == listener) {
            listeners.erase(listeners.begin() + long(i));
            return;
        }
}

// Sorts sources before other ports, then by type, then by subtype; 0 means none of the three
// separates the ports.
int32 PPortRegistry::comparePorts(PPort* a, PPort* b) {
    if (a->isSource() != b->isSource()) return a->isSource() ? -1 : 1;
    if (!a->isType(b->getPortType())) {
        int32 order = byteOrder(a->getPortType(), b->getPortType());
        if (order != 0) return order;
    }
    if (!a->isSubtype(b->getPortSubtype())) {
        int32 rankA = subtypeRank(a);
        int32 rankB = subtypeRank(b);
        // Ranks count when both subtypes are in the table: "virtual" has 1 and "system" has 3, so
        // the virtual port comes first. If either is not listed, the text order decides.
        if (rankA >= 0 && rankB >= 0 && rankA != rankB) return rankA < rankB ? -1 : 1;
        return byteOrder(a->getPortSubtype(), b->getPortSubtype());
    }
    return 0;
}

// ---- alias ports ----

PAliasPort* PPortRegistry::findAliasPort(const ConstString& id) const {
    return index->findAlias(id);
}

PAliasPort* PPortRegistry::getAliasPort(int32 i) const {
    return i >= 0 && i < aliasPorts.count() ? static_cast<PAliasPort*>(aliasPorts.at(i)) : nullptr;
}

// Does not look for an existing alias port of the same ID; that is the caller's part. The caller
// also keeps its own reference to the descriptor: some release it right after, while
// resolvePortID() passes one that the project list holds.
PPort* PPortRegistry::createAliasPort(PPortDescriptor* descriptor) {
    if (!descriptor) return nullptr;
    auto* alias = new PAliasPort(descriptor);
    alias->setFlag(PPort::kPortRegistered, true);
    alias->assignNumber();
    ports.add(alias);
    index->add(alias);
    // This list takes the creation reference. Both lists and both index maps have to be filled
    // before the change is reported below.
    aliasPorts.add(alias);
    index->addAlias(alias);
    portChanged(alias, kPortListChanged);
    return alias;
}

PPort* PPortRegistry::replaceByAliasPort(PPort* port, bool moveConnections) {
    if (!port) return nullptr;
    String id;
    if (!port->getPortID(id)) return nullptr;
    // An alias port already standing for this ID is used again, so one ID does not get two of them
    // by this way.
    PPort* alias = findAliasPort(id);
    if (!alias) {
        auto* descriptor = new PPortDescriptor;
        descriptor->assignFromPort(port);
        alias = createAliasPort(descriptor);
        descriptor->release();
    }
    // If the port is itself the alias port found, there is nothing to move.
    if (alias && moveConnections && alias != port) alias->takeOverConnections(port);
    return alias;
}

// Refuses an alias port that still has connections, so those are not lost by a premature removal;
// callers that mean to drop them disconnect first.
bool PPortRegistry::removeAliasPort(PPort* port) {
    if (!port || !aliasPorts.containsIdentical(port) || port->countConnections() > 0) return false;
    auto* alias = static_cast<PAliasPort*>(port);
    int32 at = indexOfPort(port);
    if (at >= 0) ports.removeAtIndex(at);
    index->remove(port);
    index->removeAlias(alias);
    port->setFlag(PPort::kPortRegistered, false);
    // The port has left ports and the index by now, yet is still alive through aliasPorts, so
    // listeners get a valid object.
    portChanged(port, kPortListChanged);
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->cancelDeferedChanges(port);
    // Gives up the registry's reference, which may delete the port; hence it is the last step, and
    // the port is not used after it.
    aliasPorts.remove(port);
    return true;
}

// Puts the removal off to handleMessage(). The port may gain connections until the message
// arrives, and then it stays. Without a messenger no check takes place.
void PPortRegistry::scheduleAliasCheck(PPort* port) {
    if (!port) return;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return;
    auto* message = new FMessage("CheckAliasPort");
    message->setObject("Port", port, 2);
    messenger->postMessage(this, message);
}

void PPortRegistry::removeAliasPortsOfDevice(PDevice* device) {
    if (!device) return;
    const char8* name = device->getName();
    if (!name) return;
    String deviceName(name);
    // Runs backwards so that removing the current entry does not shift those still to be visited.
    // The bounds test inside covers a call in the loop that shortens the list by more than one.
    for (int32 i = aliasPorts.count() - 1; i >= 0; i--) {
        if (i >= aliasPorts.count()) continue;
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        PPortDescriptor* descriptor = alias->getDescriptor();
        String part;
        if (!descriptor || !descriptor->getID().getDevicePart(part) || !sameRegistryText(part, deviceName))
            continue;
        // Has to come first, as removeAliasPort() refuses a port with connections.
        alias->disconnectAll();
        removeAliasPort(alias);
    }
}

// ---- stored connections and missing ports ----

bool PPortRegistry::connectToRecordedPort(PPort* port, const PDeviceConnection& record) {
    if (!port) return false;
    // A record that names no port means there is nothing to connect, which counts as success.
    if (record.getKind() != PDeviceConnection::kPort || record.getName().isEmpty() ||
        record.getSecondName().isEmpty())
        return true;
    // The recorded port is on the other side: an input connects to a source.
    const bool recordedIsSource = port->isInput();
    PortID id;
    id.build(record.getName(), record.getSecondName(), recordedIsSource);
    // The cheapest source comes first. The steps that follow run just while no target is found,
    // down to a new alias port.
    PPort* target = findPortByID(id);
    if (!target) {
        bool askedByPath = false;
        // A backslash marks the device name as a path in the device tree. If that path leads to a
        // device, it alone is asked, and the search over the studio's devices is skipped even when
        // it has no such port.
        if (studioLookup && record.getName().findNext(0, char8('\\')) >= 0) {
            PDeviceNode* node = studioLookup->findDeviceNode(record.getName().text8());
            if (node && node->isTypeOf("PDevice")) {
                askedByPath = true;
                auto* device = static_cast<PDevice*>(node);
                const char8* portName = record.getSecondName().text8();
                target =
                    recordedIsSource ? device->findOutputByName(portName) : device->findInputByName(portName);
            }
        }
        // Asks the devices in turn and stops at the first hit. The last argument is the reversed
        // direction: true when an input is wanted.
        if (!askedByPath && studioLookup) {
            const char8* deviceName = record.getName().text8();
            const char8* portName = record.getSecondName().text8();
            const int32 count = studioLookup->countDevices();
            for (int32 i = 0; i < count && !target; i++)
                if (PDevice* device = studioLookup->getDevice(i))
                    target = device->findPort(deviceName, portName, !recordedIsSource);
        }
    }
    // May already return an alias port, made from the project's descriptor, which knows more about
    // the port than the record does.
    if (!target) target = resolvePortID(id);
    if (!target) {
        auto* descriptor = new PPortDescriptor;
        // The type is taken from the port being connected, since matches() refuses a descriptor
        // without one and the alias port could not be replaced later.
        descriptor->assignFromConnection(record, port->getPortType(), recordedIsSource);
        target = createAliasPort(descriptor);
        descriptor->release();
    }
    if (target) port->connect(target);
    return true;
}

// Writes the record that connectToRecordedPort() reads. The fields are reset first, so an
// unconnected port gives true with empty names, which the reader takes as nothing to connect.
// False means there is no port, or the connected one has no device name.
bool PPortRegistry::describeConnection(PPort* port, PDeviceConnection& record) {
    record.setKind(PDeviceConnection::kPort);
    record.setObject(nullptr);
    record.setName(String());
    record.setSecondName(String());
    record.setNumber(0);
    if (!port) return false;
    PPort* connected = port->firstRegisteredConnection();
    if (!connected) return true;
    String device;
    if (!connected->getDeviceName(device)) return false;
    record.setName(device);
    record.setSecondName(connected->getName());
    return true;
}

// A remembered mapping goes before the project's descriptors. An ID that neither knows gives null;
// one the project describes gives a port in any case, if need be an alias port.
PPort* PPortRegistry::resolvePortID(const ConstString& id) {
    if (PPort* mapped = findViaIDMapping(id)) return mapped;
    if (!projectDescriptors) return nullptr;
    PPortDescriptor* descriptor = projectDescriptors->findByID(id);
    if (!descriptor) return nullptr;
    // Subtypes compare without case, as everywhere.
    if (descriptor->getSubtype().compare(ConstString("system"), ConstString::kCaseInsensitive) == 0)
        if (PPort* match = findBestMatch(descriptor)) return match;
    // Reached for a subtype other than "system" without a search for a match, and for a system
    // port when no present port fits.
    return createAliasPort(descriptor);
}

PPort* PPortRegistry::findViaIDMapping(const ConstString& id) const {
    for (int32 i = 0; i < idMappings.count(); i++) {
        auto* mapping = static_cast<PPortIDMapping*>(idMappings.at(i));
        // The first mapping for this ID settles the answer, which is null if its destination is
        // not registered.
        if (sameRegistryText(mapping->sourceID, id)) return findPortByID(mapping->destID);
    }
    return nullptr;
}

// A strict match is returned at once. Otherwise the port with the same role and the fewest
// connections wins, and on a tie the earlier one: with 2, 1 and 1 connections the second port is
// taken.
PPort* PPortRegistry::findBestMatch(PPortDescriptor* descriptor) const {
    if (!descriptor) return nullptr;
    PPort* best = nullptr;
    int32 fewest = 0;
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // Only present ports: the alias port of another missing port of the same name would take
        // this one's connections under its own ID.
        if (!port->isVisible() || port->isSubtype("alias")) continue;
        if (descriptor->matches(port, false)) return port;
        if (descriptor->matches(port, true)) {
            int32 connections = port->countConnections();
            if (!best || connections < fewest) {
                best = port;
                fewest = connections;
            }
        }
    }
    return best;
}

// Adding the same pair again changes nothing, so a choice remembered repeatedly stays one entry.
// New pairs go to the end, and findViaIDMapping() reads from the front.
void PPortRegistry::addIDMapping(const ConstString& source, const ConstString& dest) {
    for (int32 i = 0; i < idMappings.count(); i++) {
        auto* mapping = static_cast<PPortIDMapping*>(idMappings.at(i));
        if (sameRegistryText(mapping->sourceID, source) && sameRegistryText(mapping->destID, dest)) return;
    }
    idMappings.add(new PPortIDMapping(source, dest));
}

PPortIDMapping* PPortRegistry::getIDMapping(int32 i) const {
    return i >= 0 && i < idMappings.count() ? static_cast<PPortIDMapping*>(idMappings.at(i)) : nullptr;
}

void PPortRegistry::checkMissingPorts(bool showDialog, const char8* type) {
    CmArray missing(0, 10);
    missing.setOwnership(CmContainer::kSharing);
    for (int32 i = 0; i < aliasPorts.count(); i++) {
        auto* alias = static_cast<PAliasPort*>(aliasPorts.at(i));
        // Without connections there is nothing to restore, so the port is not reported as missing.
        if (alias->countConnections() == 0) continue;
        if (showDialog && !alias->isVisible()) continue;
        if (type && !alias->isType(type)) continue;
        missing.add(alias);
    }
    // The missing-ports dialog comes with the skins and trees; until then the user's choice is
    // not asked for, and the alias ports keep their connections.
    if (missing.isEmpty() || showDialog) return;
    for (int32 i = missing.count() - 1; i >= 0; i--) {
        auto* alias = static_cast<PAliasPort*>(missing.at(i));
        PPortDescriptor* descriptor = alias->getDescriptor();
        if (!descriptor) continue;
        for (int32 p = 0; p < ports.count(); p++) {
            auto* port = static_cast<PPort*>(ports.at(p));
            // Strict matching: a port that merely shares the role does not take connections here.
            if (port->isSubtype("alias") || !descriptor->matches(port, false)) continue;
            port->takeOverConnections(alias);
            // The first match received every connection; later ones would get none.
            break;
        }
    }
}

// ---- port settings and the "Port Setup" file ----

FAttributes* PPortRegistry::findPortSettings(const ConstString& id) const {
    if (index->settingsByID.empty()) return nullptr;
    auto found = index->settingsByID.find(keyOf(id));
    return found == index->settingsByID.end() ? nullptr : found->second;
}

void PPortRegistry::storePortSettings(PPort* port) {
    if (!port) return;
    String id;
    if (!port->getPortID(id)) return;
    // An existing set is refilled in place, so the pointer held in settingsByID stays valid.
    FAttributes* settings = findPortSettings(id);
    if (!settings) {
        settings = new FAttributes;
        portSettings.add(settings);
        index->settingsByID.emplace(keyOf(id), settings);
    }
    settings->removeAll();
    // The ID is written again because removeAll() dropped it, and a set without it is rejected on
    // loading.
    settings->setString("ID", id);
    port->storeSettings(*settings);
}

bool PPortRegistry::loadPortSetup() {
    FAttributes tree;
    if (!loadSettingsTree(kSettingsName, kSettingsRoot, &tree)) return false;
    return restorePortSetup(tree);
}

// Takes every usable entry: a settings set needs its "ID" text, a mapping both IDs. Anything
// else in the lists is dropped and makes the answer false.
bool PPortRegistry::restorePortSetup(FAttributes& tree) {
    bool whole = true;
    // What was held before is dropped, not merged. The index map has to be cleared along with the
    // list, whose sets it points to.
    portSettings.removeAll();
    index->settingsByID.clear();
    idMappings.removeAll();

    const int32 settingsCount = tree.getListCount("Settings");
    // A missing list is no error; a key that is present but cannot be read as a list is.
    if (tree.contains("Settings") && !tree.rewindList("Settings")) whole = false;
    for (int32 i = 0; i < settingsCount; i++) {
        FAttributes* entry = tree.getNextFromSubList("Settings");
        String id;
        if (!entry || !entry->getString("ID", id) || id.isEmpty()) {
            whole = false;
        } else {
            // The list owns this copy; the entry read from the tree is released at the end of the
            // round.
            auto* settings = new FAttributes(*entry);
            portSettings.add(settings);
            index->indexSettings(settings);
        }
        if (entry) entry->release();
    }

    const int32 mappingCount = tree.getListCount("Mappings");
    if (tree.contains("Mappings") && !tree.rewindList("Mappings")) whole = false;
    for (int32 i = 0; i < mappingCount; i++) {
        FAttributes* entry = tree.getNextFromSubList("Mappings");
        auto* mapping = new PPortIDMapping;
        if (entry && mapping->restoreAttributes(*entry)) {
            idMappings.add(mapping);
        } else {
            // Not added to the owning list, so it has to be released here.
            mapping->release();
            whole = false;
        }
        if (entry) entry->release();
    }
    return whole;
}

bool PPortRegistry::savePortSetup() {
    // Refreshes the sets of the system ports still present. Those unregistered earlier were stored
    // at that time and are written from portSettings as well.
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        if (port->isSubtype("system")) storePortSettings(port);
    }
    FAttributes tree;
    for (int32 i = 0; i < portSettings.count(); i++) {
        auto* settings = static_cast<FAttributes*>(portSettings.at(i));
        // The tree receives a copy, so the originals stay in portSettings and in the index.
        if (settings->countAttributes() > 0) tree.addToSubList("Settings", new FAttributes(*settings));
    }
    for (int32 i = 0; i < idMappings.count(); i++) {
        auto* entry = new FAttributes;
        if (idMappings.at(i)->storeAttributes(*entry))
            tree.addToSubList("Mappings", entry);
        else
            entry->release();
    }
    // An empty setup is kept as the absence of the file, so that old mappings do not come back at
    // the next start; success then means that the file is gone.
    if (tree.countAttributes() == 0) {
        // The backup a previous save left would be read in place of the missing file.
        String previous(kSettingsName);
        previous.append(u"_old");
        deleteSettingsFile(previous.text16());
        deleteSettingsFile(kSettingsName);
        return !settingsFileExists(kSettingsName);
    }
    return saveSettingsTree(kSettingsName, kSettingsRoot, &tree, false);
}

// ---- project port descriptors ----

bool PPortRegistry::storePortDescriptors(FAttributes& attributes) {
    for (int32 i = 0; i < ports.count(); i++) {
        auto* port = static_cast<PPort*>(ports.at(i));
        // A port without connections needs no descriptor, as no stored connection of the project
        // will ask for it.
        if (port->countConnections() == 0 || port->isSubtype("merged") || port->isSubtype("alias")) continue;
        PPortDescriptor descriptor;
        descriptor.assignFromPort(port);
        auto* entry = new FAttributes;
        if (descriptor.storeAttributes(*entry))
            attributes.addToSubList("PortDescriptors", entry);
        else
            entry->release();
    }
    return true;
}

bool PPortRegistry::restorePortDescriptors(FAttributes& attributes) {
    // Descriptors of the project loaded before must not resolve IDs of the next one, so they go
    // even if the new list is empty or fails.
    releasePortDescriptors();
    const int32 count = attributes.getListCount("PortDescriptors");
    attributes.rewindList("PortDescriptors");
    for (int32 i = 0; i < count; i++) {
        FAttributes* entry = attributes.getNextFromSubList("PortDescriptors");
        auto* descriptor = new PPortDescriptor;
        bool restored = entry && descriptor->restoreAttributes(*entry);
        if (entry) entry->release();
        if (!restored) {
            // The list ends at the first entry that does not restore; what came before stays.
            descriptor->release();
            return false;
        }
        // Created with the first usable descriptor, so null tells resolvePortID() that the project
        // brought none.
        if (!projectDescriptors) projectDescriptors = new PPortDescriptorList;
        projectDescriptors->add(descriptor);
    }
    return true;
}

void PPortRegistry::releasePortDescriptors() {
    if (projectDescriptors) projectDescriptors->release();
    // Reset because resolvePortID() and the next restore test this pointer.
    projectDescriptors = nullptr;
}

// ---- IPortRegistry ----

IPort* PPortRegistry::RegistryPart::getPort(int32 i) {
    PPort* port = owner->getPort(i);
    return port ? port->getIPort() : nullptr;
}

// Uses the plain lookup, so asking through the interface does not create alias ports.
IPort* PPortRegistry::RegistryPart::findPort(const char8* id) {
    if (!id) return nullptr;
    PPort* port = owner->findPortByID(String(id));
    return port ? port->getIPort() : nullptr;
}

// Returns 0 when the port was unregistered, 1 when it was not registered; in both cases its
// connections are already cut. The port object itself is not deleted here.
int32 PPortRegistry::RegistryPart::removePort(IPort* port) {
    PPort* object = PPort::fromUnknown(port);
    if (!object) return kInvalidArgument;
    object->disconnectAll();
    return owner->unregisterPort(object) ? 0 : 1;
}

// Null names are treated as empty text, and an ID that comes out empty is delivered as empty text
// with result 0.
int32 PPortRegistry::RegistryPart::makePortID(IStringResult* receiver, const char8* device, const char8* port,
                                              bool isSource) {
    if (!receiver) return kInvalidArgument;
    PortID id;
    id.build(String(device ? device : ""), String(port ? port : ""), isSource);
    receiver->setText(id.isEmpty() ? "" : id.text8());
    return 0;
}
