/*
 * Ties a project track to a studio device: it learns the device's kind, keeps the two names equal
 * and takes the track out when the device goes. Activation is the hub: it classifies the connected
 * device, settles which name wins, then makes the track a dependent of the title and the device.
 * From then on notify carries changes back until stopListening ends it. Kinds pass
 * boundedDeviceKind before they are kept, so deviceType fits the name table. The two walks at the
 * end work as a pair, linked by a mark on each track the first one mutes.
 */
#include "sequencer/model/project/mdevicetrackevent.h"

#include "sequencer/base/objects/metaclass.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <strings.h>

#include <vector>

CMOBJECT_REGISTER(MDeviceTrackEvent, MTrackEvent, 1)

namespace {

constexpr uint32 kDeviceTrackEditLocks = MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock;

// Indexed by DeviceKind, so the order must follow the enum: kEffect is 7 and entry 7 is "effect".
// Entry 0 is null because an undetermined kind has no name.
const char8* const kDeviceKindNames[] = {
    nullptr,  "group",  "plugin",     "ioChannel",    "instrumentChannel", "instrumentAutomation",
    "rewire", "effect", "midiDevice", "genericDevice"};

bool isSizableDeviceKind(int32 kind) {
    return kind == MDeviceTrackEvent::kGroup || kind == MDeviceTrackEvent::kEffect;
}

// Compares in 64 bits before narrowing: a stored 4294967297 would turn into 1, a group, if it were
// cast first, but here it gives 0. So do -1 and 10, while 7 stays 7.
int32 boundedDeviceKind(int64 stored) {
    return stored >= MDeviceTrackEvent::kUndetermined && stored <= MDeviceTrackEvent::kLastKind
               ? int32(stored)
               : 0;
}

// The kind code a device tells through its device-track interface; -1 without one.
int32 deviceTrackKindCode(PDeviceNode* device) {
    IDeviceTrackDevice* part = nullptr;
    if (device->queryInterface(IDeviceTrackDevice::iid, reinterpret_cast<void**>(&part)) != kResultOk ||
        !part)
        return -1;
    const int32 code = part->getDeviceKindCode();
    part->release();
    return code;
}

bool deviceTrackInstrumentFrozen(PDeviceNode* device) {
    IDeviceTrackDevice* part = nullptr;
    if (device->queryInterface(IDeviceTrackDevice::iid, reinterpret_cast<void**>(&part)) != kResultOk ||
        !part)
        return false;
    const bool frozen = part->isInstrumentFrozen();
    part->release();
    return frozen;
}

bool deviceTrackAnswersGeneric(PDeviceNode* device) {
    FUnknown* part = nullptr;
    if (device->queryInterface(MDeviceTrackEvent::kGenericDeviceIid, reinterpret_cast<void**>(&part)) !=
            kResultOk ||
        !part)
        return false;
    part->release();
    return true;
}

const char16* deviceTrackText(const String& text) {
    return text.text16();
}

bool sameDeviceTrackText(const char16* a, const char16* b) {
    return String(a ? a : u"") == String(b ? b : u"");
}

bool emptyDeviceTrackText(const char16* text) {
    return !text || !*text;
}

MDeviceTrackEvent::ArrangementMaker deviceTrackArrangementMaker = nullptr;

} // namespace

MDeviceTrackEvent::MDeviceTrackEvent() : MTrackEvent() {
    auto* content = new MListNode();
    setDataNode(content);
    content->release();
    setSizable(false);
}

MDeviceTrackEvent::MDeviceTrackEvent(MRoot* root, const PDeviceConnection& record, int32 kind)
    : MTrackEvent() {
    auto* content = new MListNode();
    setDataNode(content);
    content->release();
    setTrack(new MTrack(root, record));
    deviceType = boundedDeviceKind(kind);
    if (root) content->setRoot(root);
    setSizable(isSizableDeviceKind(deviceType));
}

// Neither the heard objects nor the channel-setup part is copied: the copy listens to nothing
// until its own activation, and its part refers to the copy itself.
MDeviceTrackEvent::MDeviceTrackEvent(const MDeviceTrackEvent& other)
    : MTrackEvent(other), deviceType(other.deviceType) {}

MDeviceTrackEvent::~MDeviceTrackEvent() {
    stopListening();
}

void MDeviceTrackEvent::setKind(int32 kind) {
    deviceType = boundedDeviceKind(kind);
    setSizable(isSizableDeviceKind(deviceType));
}

const char8* MDeviceTrackEvent::kindName(int32 kind) {
    return kind > kUndetermined && kind <= kLastKind ? kDeviceKindNames[kind] : nullptr;
}

const char8* MDeviceTrackEvent::getKindName() const {
    return kindName(deviceType);
}

// Class first, code second, since the same code has two meanings: 8 is an input/output channel for
// a mixer channel but instrument automation for a control effect. A device of one of these two
// classes is decided there; an unlisted code such as 4 gives kUndetermined without trying the
// later tests.
int32 MDeviceTrackEvent::classifyDevice(PDeviceNode* device) {
    if (!device) return kUndetermined;
    if (device->isTypeOf(kMixerChannelClass)) {
        switch (deviceTrackKindCode(device)) {
        case 2:
            return kGroup;
        case 3:
            return kInstrumentChannel;
        case 5:
            return kRewire;
        case 6:
            return kEffect;
        case 7:
        case 8:
            return kIOChannel;
        default:
            return kUndetermined;
        }
    }
    if (device->isTypeOf(kControlEffectClass)) {
        switch (deviceTrackKindCode(device)) {
        case 2:
            return kPlugin;
        case 8:
            return kInstrumentAutomation;
        default:
            return kUndetermined;
        }
    }
    if (device->isTypeOf(kMidiNodeClass) || device->isTypeOf(kMidiDeviceClass)) return kMidiDevice;
    if (device->isTypeOf(kPluginDeviceClass) || deviceTrackAnswersGeneric(device)) return kGenericDevice;
    return kUndetermined;
}

PDeviceNode* MDeviceTrackEvent::getDevice() const {
    MTrack* connection = getTrack();
    return connection ? connection->getConnectedObject() : nullptr;
}

void MDeviceTrackEvent::setArrangementMaker(ArrangementMaker maker) {
    deviceTrackArrangementMaker = maker;
}

tresult MDeviceTrackEvent::queryInterface(const TUID& iid, void** obj) {
    if (iid == ITrackChannelSetup::iid) {
        // The part forwards its counting to the track, so the reference taken here is the one that
        // a release on the part gives back.
        addRef();
        *obj = static_cast<ITrackChannelSetup*>(&channelSetup);
        return kResultOk;
    }
    return MTrackEvent::queryInterface(iid, obj);
}

bool MDeviceTrackEvent::setChannelCount(int32 count) {
    MTrack* connection = getTrack();
    if (getDevice() || !isSizableDeviceKind(deviceType) || !connection || count < 1 ||
        !deviceTrackArrangementMaker)
        return false;
    FObject* arrangement = deviceTrackArrangementMaker(count);
    if (!arrangement) return false;
    // The record is a copy: the arrangement reaches the connection only when setConnection writes
    // it back.
    PDeviceConnection record = connection->getConnection();
    record.setObject(arrangement);
    connection->setConnection(record);
    arrangement->release();
    return true;
}

// "GROUP" matches only a track of kind 1, while "device" matches them all; an undetermined track
// has no second name.
bool MDeviceTrackEvent::hasKindName(const char8* kind) const {
    if (!kind) return false;
    if (strcasecmp(kind, kDeviceKindName) == 0) return true;
    const char8* own = getKindName();
    return own && strcasecmp(kind, own) == 0;
}

// --- stored forms ---

bool MDeviceTrackEvent::storeAttributes(FAttributes& attributes) {
    bool done = MTrackEvent::storeAttributes(attributes);
    // Kind 0 writes no key, which restoreAttributes reads back as kUndetermined. The write stands
    // before done in the expression so that it still runs when the base part failed.
    if (deviceType != kUndetermined) done = attributes.setInt(kDeviceTypeKey, deviceType) && done;
    return done;
}

bool MDeviceTrackEvent::restoreAttributes(FAttributes& attributes) {
    if (!MTrackEvent::restoreAttributes(attributes)) return false;
    int64 stored = 0;
    setKind(attributes.getInt(kDeviceTypeKey, stored) ? boundedDeviceKind(stored) : kUndetermined);
    return true;
}

bool MDeviceTrackEvent::save(CmArchive& archive) {
    bool done = MTrackEvent::save(archive);
    FStream* stream = archive.getStream();
    // Unlike the attribute form, 0 is written too, because load expects an int32 after the track
    // part whatever the kind.
    done = stream && stream->writeInt32(deviceType) && done;
    return done && archive.checkStream() == 0;
}

bool MDeviceTrackEvent::load(CmArchive& archive) {
    if (!MTrackEvent::load(archive)) return false;
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(stored)) return false;
    setKind(boundedDeviceKind(stored));
    return archive.checkStream() == 0;
}

// --- activation ---

void MDeviceTrackEvent::stopListening() {
    // A second call does nothing, as both pointers are null after the first. The track leaves the
    // dependents before it gives up the reference, since that reference may be the last one.
    if (heardTitle) {
        heardTitle->removeDependent(this);
        heardTitle->release();
        heardTitle = nullptr;
    }
    if (heardDevice) {
        heardDevice->removeDependent(this);
        heardDevice->release();
        heardDevice = nullptr;
    }
}

bool MDeviceTrackEvent::activate() {
    // Read before the base activation, so the choice of name below rests on the list ID the track
    // came with.
    int64 listId = 0;
    if (const FIntIDAttribute* entry = findAttribute(EventAttributes::kTrackListId))
        if (entry->isInteger()) listId = entry->getInt();
    MTrackEvent::activate();
    // A device track is never edit-locked while active.
    setFlags(getFlags() & ~kDeviceTrackEditLocks);

    PDeviceNode* device = getDevice();
    if (deviceType == kUndetermined) {
        if (!device) return true;
        setKind(classifyDevice(device));
    }
    if (!device) return true;
    UStringValue* title = device->getTitleValue();
    if (!title) return true;

    MDataNode* content = getDataNode();
    // MEvent::getName is the track's own name. The overridden getName answers the device's title,
    // and comparing that with the title would never show a difference.
    const char16* name = MEvent::getName();
    // A named, sizable track with a list ID above 0 passes its name to the device: an effect track
    // "Hall" on a device titled "FX 1" retitles it "Hall". With list ID 0 the effect track takes
    // "FX 1" instead, further down.
    if (canSize() && content && listId > 0 && !emptyDeviceTrackText(name) &&
        !sameDeviceTrackText(name, device->getTitle()))
        device->setTitle(name);
    name = MEvent::getName();
    // A named group wins over the device's title with any list ID; an unnamed group and the other
    // kinds take the title.
    if (deviceType == kGroup && !emptyDeviceTrackText(name)) {
        if (!sameDeviceTrackText(name, device->getTitle())) device->setTitle(name);
    } else if (content) {
        const String titleText(device->getTitle() ? device->getTitle() : u"");
        MEvent::setName(deviceTrackText(titleText));
    }

    // Drops what an earlier activation registered, or a second activate would lose those
    // references. Registration comes after the names are settled, so a first activation does not
    // hear its own title change.
    stopListening();
    title->addDependent(this);
    title->addRef();
    heardTitle = title;
    device->addDependent(this);
    device->addRef();
    heardDevice = device;

    if (CmObject* controller = getCachedEventController())
        if (content) controller->notify(content, 1);
    return true;
}

bool MDeviceTrackEvent::deactivate() {
    if (PDeviceNode* device = getDevice()) {
        if (UValue* index = device->findValue(IMixerChannel::kMixerIndexName)) index->setValue(0);
    }
    stopListening();
    return MTrackEvent::deactivate();
}

void MDeviceTrackEvent::notify(CmObject* sender, int32 message) {
    PDeviceNode* device = getDevice();
    // The device heard since activation: the connection may have let go of it already when it
    // announces that it goes.
    if (sender && heardDevice && sender == static_cast<CmObject*>(heardDevice)) {
        if (message != kDeviceRemoved && message != kDeviceClosed) return;
        MRoot* root = getRoot();
        if (!root) return;
        // The removal may release this track: it is held until the walk is over.
        addRef();
        // The folder's node is held as well, because removing the track may drop the last other
        // reference to it and its count is read afterwards.
        MDataNode* holder = getParentNode();
        if (holder) holder->addRef();
        stopListening();
        root->removeTracksNow({this});
        if (holder) {
            // The folder goes only when its node is now empty and it belongs to the same root;
            // with one other track left inside, folder is null and it stays.
            MEvent* folder = holder->getEventCount() == 0 ? holder->getPrimaryUser() : nullptr;
            if (folder && folder->isTrack() && folder->getRoot() == root)
                root->removeTracksNow({static_cast<MTrackEvent*>(folder)});
            holder->release();
        }
        // May destroy the track, so nothing of it is touched after this line.
        release();
        return;
    }
    if (sender && heardTitle && sender == static_cast<CmObject*>(heardTitle)) {
        auto* value = static_cast<UValue*>(sender);
        if (message == UValue::kChanged && value->getTag() == kTitleTag && value->plugIsEnabled() && device &&
            !sameDeviceTrackText(device->getTitle(), MEvent::getName())) {
            const String titleText(device->getTitle() ? device->getTitle() : u"");
            // Set through MEvent, because the track's own setName would write the title again
            // while its change is being handled.
            MEvent::setName(deviceTrackText(titleText));
        }
        return;
    }
    MTrackEvent::notify(sender, message);
}

// --- name, removal, solo ---

void MDeviceTrackEvent::setName(const char16* name) {
    if (PDeviceNode* device = getDevice())
        if (UStringValue* title = device->getTitleValue()) title->setString(name);
    MEvent::setName(name);
}

const char16* MDeviceTrackEvent::getName() const {
    if (PDeviceNode* device = getDevice()) return device->getTitle();
    return MEvent::getName();
}

bool MDeviceTrackEvent::canRemove(int32 mode) const {
    if (mode == 1 || deviceType == kInstrumentChannel || deviceType == kInstrumentAutomation) return false;
    return MTrackEvent::canRemove(mode);
}

FObject* MDeviceTrackEvent::getSoloClient() const {
    PDeviceNode* device = getDevice();
    if (!device || !getMixerChannel(device)) return nullptr;
    // The cast serves only as a test: callers get the device as an FObject and cast again, as
    // frozenWalkParticipant does.
    return dynamic_cast<PSoloClient*>(static_cast<FObject*>(device)) ? device : nullptr;
}

// --- the frozen-instrument walks ---

namespace {

// The track the walks handle, or null.
MTrackEvent* frozenWalkTrack(MEvent* event) {
    if (!event || !event->isTypeOf("MTrackEvent")) return nullptr;
    if (!event->isTypeOf("MDeviceTrackEvent") && !event->isTypeOf("MInstrumentTrackEvent") &&
        !event->isTypeOf("MAudioTrackEvent"))
        return nullptr;
    return static_cast<MTrackEvent*>(event);
}

PSoloClient* frozenWalkParticipant(MTrackEvent* track) {
    return dynamic_cast<PSoloClient*>(track->getSoloClient());
}

} // namespace

namespace DeviceTrackWalks {

int32 openFrozenInstrumentMutes(MEvent* event) {
    if (!event || !event->isTrack()) return 2;
    MTrackEvent* track = frozenWalkTrack(event);
    if (!track) return 0;
    PSoloClient* participant = frozenWalkParticipant(track);
    MTrack* connection = track->getTrack();
    PDeviceNode* device = connection ? connection->getConnectedObject() : nullptr;
    // A channel that is muted already is passed over without a mark, so the closing walk leaves it
    // muted. Only a mute made here is undone there.
    if (participant && device && device->isTypeOf(MDeviceTrackEvent::kMixerChannelClass) &&
        device->isTypeOf(MDeviceTrackEvent::kSynthChannelClass) && deviceTrackInstrumentFrozen(device) &&
        !participant->isMuted()) {
        if (PSoloManager* manager = PSoloManager::instance()) {
            track->setAttributeInt(MDeviceTrackEvent::kFrozenMuteId, 1);
            manager->setMute(participant, true);
        }
    }
    return 0;
}

int32 closeFrozenInstrumentMutes(MEvent* event) {
    if (!event || !event->isTrack()) return 2;
    MTrackEvent* track = frozenWalkTrack(event);
    if (!track) return 0;
    PSoloClient* participant = frozenWalkParticipant(track);
    const FIntIDAttribute* mark = track->findAttribute(MDeviceTrackEvent::kFrozenMuteId);
    if (participant && mark && mark->isInteger() && mark->getInt() != 0)
        if (PSoloManager* manager = PSoloManager::instance()) manager->setMute(participant, false);
    // Removed even when there was no participant or manager to unmute, so that an old mark cannot
    // unmute the channel in a later closing walk.
    track->removeAttribute(MDeviceTrackEvent::kFrozenMuteId);
    return 0;
}

} // namespace DeviceTrackWalks
