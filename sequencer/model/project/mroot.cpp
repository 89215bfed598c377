#include "sequencer/model/project/mroot.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtypedreads.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

CMOBJECT_REGISTER(MRoot, MGroupEvent, MRoot::kClassVersion)

namespace {

// A second name that makes the same class; roots are still stored as "MRoot".
MetaClass rootSecondName("Root of Engine", &MRoot::newInstance, nullptr, &MGroupEvent::metaClass,
                         MRoot::kClassVersion);

// The update flag that tells a marker track's node it became (or stopped being) the project's.
constexpr uint32 kMarkerTrackChanged = 1024;
constexpr double kDefaultSampleRate = 44100.0;
constexpr int32 kDefaultSampleSize = 16;
// The smallest binary form of an object reference (a back-reference or a null object).
constexpr int64 kSmallestObject = 4;

// A new marker track of root named "Marker" (translated), made by its class name so that the root
// does not depend on the marker area; null while no marker track class is registered. The made
// track is bare: it gets a content node (which holds its name and its markers) in the default
// time domain and, like every track, a connection, of kind 2 (to nothing), without which its
// stored form would not restore.
MTrackEvent* newMarkerTrack(MRoot* root) {
    ClassFactory* factory = ClassFactory::instance();
    if (!factory) return nullptr;
    CmObject* object = castToCmObject(factory->createInstance("MMarkerTrackEvent"));
    if (!object) return nullptr;
    if (!object->isTypeOf("MTrackEvent")) {
        object->release();
        return nullptr;
    }
    auto* track = static_cast<MTrackEvent*>(object);
    if (!track->getDataNode()) {
        auto* node = new MListNode(nullptr);
        track->setDataNode(node);
        node->release();
        MTrackEvent::setDefaultTimeDomain(track, root);
    }
    track->setName(FTranslator::instance()->translate(u"Marker"));
    if (!track->getTrack()) track->setTrack(new MTrack(root, PDeviceConnection()));
    return track;
}

using ModelReads::readTyped;
using ModelReads::replaceCounted;

// Readers hold the lock for the whole store, so that no structural change runs meanwhile.
class ReadLockHold {
public:
    explicit ReadLockHold(MRoot& root) : root(root) { root.lockRead(); }
    ~ReadLockHold() { root.unlockRead(); }
    ReadLockHold(const ReadLockHold&) = delete;
    ReadLockHold& operator=(const ReadLockHold&) = delete;

private:
    MRoot& root;
};

} // namespace

MRoot::MRoot() : updater(new MRootUpdater(this)), actionProcessor(new GActionProcessor) {
    setFlag(kFullEditLock, true);
    setOwnerRoot(this);
    updater->addDependent(this);
    actionProcessor->setObserver(&actionObserver);
}

MRoot::MRoot(IProjectDocument* document) : MRoot() {
    owner = document;
    pool = new PPool(this);
    auto* tempo = new MTempoTrackEvent(MTempoTrackEvent::kDefaultTempo);
    setTempoTrack(tempo);
    tempo->release();
    MSignatureTrackEvent* signature = MSignatureTrackEvent::createWithDefault();
    setSignatureTrack(signature);
    if (signature) signature->release();
    if (MTrackEvent* marker = newMarkerTrack(this)) {
        replaceTrack(markerTrack, marker);
        marker->release();
    }
    autoFade = MAutoFadeSetting::copyDefault();
}

MRoot::~MRoot() {
    // Nothing outside keeps pointing at the root or into its tree once it is gone: the project
    // manager's list and active project (a document that releases its root without removing
    // it), the edit in progress's replacements and the project windows' registrations.
    if (MProject* manager = MProject::instance()) manager->forgetRoot(this);
    ReplaceBatch::forgetRoot(this);
    ProjectWindowHooks::forgetRoot(this);
    // The history's commands point into the tree: they go while it is still whole.
    dropMacros();
    dropDeviceSetup();
    actionProcessor->setObserver(nullptr);
    actionProcessor->release();
    actionProcessor = nullptr;
    clearEventIDs();
    setDataNode(nullptr);
    if (markerTrack) markerTrack->setParentNode(nullptr);
    replaceTrack(markerTrack, nullptr);
    replaceTrack(tempoTrack, nullptr);
    replaceTrack(signatureTrack, nullptr);
    // The pool's media leave the root while it is still whole (someone may keep the pool).
    if (pool) pool->setRoot(nullptr);
    replaceCounted(pool, static_cast<PPool*>(nullptr));
    replaceCounted(workingDirectory, static_cast<FNPath*>(nullptr));
    replaceCounted(autoFade, static_cast<MAutoFadeSetting*>(nullptr));
    listeners.clear();
    updater->removeDependent(this);
    updater->release();
    updater = nullptr;
}

tresult MRoot::queryInterface(const TUID& id, void** obj) {
    if (id == IRoot::iid || id == IRoot::kAlternateIid) {
        addRef();
        *obj = static_cast<IRoot*>(&rootInterface);
        return kResultOk;
    }
    if (id == IRootInfo::iid) {
        addRef();
        *obj = static_cast<IRootInfo*>(&infoInterface);
        return kResultOk;
    }
    return MGroupEvent::queryInterface(id, obj);
}

CmObject* MRoot::clone() const {
    return nullptr;
}

// Persistence

namespace {
// The root whose whole save runs on this thread and has told its listeners already.
thread_local const MRoot* listenersToldFor = nullptr;
} // namespace

MRoot::ListenersToldScope::ListenersToldScope(MRoot& root) : previous(listenersToldFor) {
    root.tellListenersBeforeSave();
    listenersToldFor = &root;
}

MRoot::ListenersToldScope::~ListenersToldScope() {
    listenersToldFor = previous;
}

void MRoot::tellListenersBeforeSave() {
    if (listenersToldFor == this) return;
    // A listener may remove itself while it is told.
    const std::vector<IRootListener*> told = listeners;
    for (IRootListener* listener : told) listener->beforeSave(&rootInterface);
}

bool MRoot::storeAttributes(FAttributes& attributes) {
    tellListenersBeforeSave();
    ReadLockHold hold(*this);
    MGroupEvent::storeAttributes(attributes);
    const int32 partial = CopyModeFlags::partialStore;
    auto storeObject = [&attributes](const char8* key, CmObject* object) {
        if (!object) return;
        object->addRef();
        attributes.setObject(key, object, true);
    };
    if (!(partial & CopyModeFlags::kOmitProjectFiles)) {
        storeObject(kWorkingDirectoryKey, workingDirectory);
        storeObject(kPoolKey, pool);
    }
    storeObject(kTempoTrackKey, tempoTrack);
    storeObject(kSignatureTrackKey, signatureTrack);
    storeObject(kMarkerTrackKey, markerTrack);
    storeObject(kAutoFadeKey, autoFade);
    if (!(partial & CopyModeFlags::kOmitEventIDs)) {
        purgeEventIDs();
        for (const EventID& entry : eventIDs) {
            auto* item = new FAttributes;
            item->setInt(kIDKey, entry.id);
            item->setObject(kEventKey, entry.event, false);
            attributes.addToSubList(kEventIDsKey, item);
        }
    }
    return true;
}

bool MRoot::restoreAttributes(FAttributes& attributes) {
    // The events the IDs name are taken first: a tree read from a file may hold them only while
    // the event part has not yet taken its content out of it.
    std::vector<EventID> storedIDs;
    attributes.rewindList(kEventIDsKey);
    const int32 count = attributes.getListCount(kEventIDsKey);
    for (int32 i = 0; i < count; ++i) {
        FAttributes* item = attributes.getNextFromSubList(kEventIDsKey);
        if (!item) break;
        int64 id = 0;
        CmObject* object = nullptr;
        if (item->getInt(kIDKey, id) && id > 0 && id <= INT32_MAX)
            object = item->getObject(kEventKey, "MEvent");
        item->release();
        if (!object) continue;
        if (object->isTypeOf("MEvent"))
            storedIDs.push_back({int32(id), static_cast<MEvent*>(object)});
        else
            object->release();
    }

    const bool closing = isClosing();
    const bool restored = MGroupEvent::restoreAttributes(attributes);
    // The construction and closing bits are the root's state, never stored values.
    setFlag(kFullEditLock, areUpdatesSuspended());
    setFlag(kClosing, closing);
    if (!restored) {
        for (const EventID& entry : storedIDs) entry.event->release();
        return false;
    }

    replaceCounted(workingDirectory, readTyped<FNPath>(attributes, kWorkingDirectoryKey, "FNPath"));
    if (PPool* read = readTyped<PPool>(attributes, kPoolKey, "PPool")) replaceCounted(pool, read);
    if (MTrackEvent* track = readTyped<MTrackEvent>(attributes, kTempoTrackKey, "MTempoTrackEvent")) {
        setTempoTrack(track);
        track->release();
    }
    if (MTrackEvent* track = readTyped<MTrackEvent>(attributes, kSignatureTrackKey, "MSignatureTrackEvent")) {
        setSignatureTrack(track);
        track->release();
    }
    MTrackEvent* marker = readTyped<MTrackEvent>(attributes, kMarkerTrackKey, "MMarkerTrackEvent");
    if (!marker) {
        // The older layout keeps the marker track inside the set "Marker".
        if (FAttributes* old = attributes.getAttributes(kOldMarkerKey))
            marker = readTyped<MTrackEvent>(*old, kMarkerTrackKey, "MMarkerTrackEvent");
    }
    if (marker) {
        replaceTrack(markerTrack, marker);
        marker->release();
    }
    if (auto* fades = readTyped<MAutoFadeSetting>(attributes, kAutoFadeKey, "MAutoFadeSetting"))
        replaceCounted(autoFade, fades);

    clearEventIDs();
    for (const EventID& entry : storedIDs) appendEventID(entry.id, entry.event);
    for (const EventID& entry : storedIDs) entry.event->release();
    finishRestore();
    return true;
}

namespace {

// The tempo and signature tracks' own nodes measure in the maps of the tracks themselves while
// they are bound to the root; an archive cannot read back an object that holds itself through
// its node, so both tracks are written unbound and bound again afterwards (a load binds them).
class TimeTracksUnbound {
public:
    TimeTracksUnbound(MRoot& root, MTrackEvent* tempo, MTrackEvent* signature)
        : root(root), tracks{tempo, signature} {
        for (MTrackEvent* track : tracks)
            if (track) track->setRoot(nullptr);
    }
    ~TimeTracksUnbound() {
        for (MTrackEvent* track : tracks)
            if (track) track->setRoot(&root);
    }
    TimeTracksUnbound(const TimeTracksUnbound&) = delete;
    TimeTracksUnbound& operator=(const TimeTracksUnbound&) = delete;

private:
    MRoot& root;
    MTrackEvent* tracks[2];
};

} // namespace

bool MRoot::save(CmArchive& archive) {
    tellListenersBeforeSave();
    ReadLockHold hold(*this);
    TimeTracksUnbound unbound(*this, tempoTrack, signatureTrack);
    if (!MGroupEvent::save(archive)) return false;
    for (CmObject* object : std::initializer_list<CmObject*>{workingDirectory, pool, markerTrack, tempoTrack,
                                                             signatureTrack, autoFade})
        if (!archive.writeObject(object)) return false;
    purgeEventIDs();
    FStream* stream = archive.getStream();
    stream->writeInt32(int32(eventIDs.size()));
    for (const EventID& entry : eventIDs) {
        stream->writeInt32(entry.id);
        if (!archive.writeObject(entry.event)) return false;
    }
    return archive.checkStream() == 0;
}

bool MRoot::load(CmArchive& archive) {
    // The layout of this part follows the version the archive recorded for "MRoot" itself, also
    // when a class derived from the root (with versions of its own) was written. Without such a
    // record (the root was written under its second name) the written class's version counts.
    const int32 recorded = archive.getClassVersion("MRoot");
    const int32 version = recorded > 0 ? recorded : archive.getVersion();
    const bool closing = isClosing();
    const bool loaded = MGroupEvent::load(archive);
    setFlag(kFullEditLock, areUpdatesSuspended());
    setFlag(kClosing, closing);
    if (!loaded) return false;

    // A project that was never given a folder stores no working directory: a null object there
    // is no error, only a broken stream is.
    FNPath* directory = readTyped<FNPath>(archive, "FNPath");
    if (!directory) {
        if (archive.getStatus() == CmArchive::kStreamError) return false;
        archive.resetStatus();
    }
    replaceCounted(workingDirectory, directory);
    PPool* readPool = readTyped<PPool>(archive, "PPool");
    if (!readPool) return false;
    replaceCounted(pool, readPool);
    if (MTrackEvent* marker = readTyped<MTrackEvent>(archive, "MMarkerTrackEvent")) {
        replaceTrack(markerTrack, marker);
        marker->release();
    } else if (archive.getStatus() != CmArchive::kStreamError) {
        archive.resetStatus();
    }
    MTrackEvent* tempo = readTyped<MTrackEvent>(archive, "MTempoTrackEvent");
    if (!tempo) return false;
    setTempoTrack(tempo);
    tempo->release();
    MTrackEvent* signature = readTyped<MTrackEvent>(archive, "MSignatureTrackEvent");
    if (!signature) return false;
    setSignatureTrack(signature);
    signature->release();

    if (version >= 1 && version <= 4) {
        // Objects of older layouts that the root no longer keeps.
        if (CmObject* zoom = archive.readObject("PZoomLocations")) zoom->release();
        if (version <= 3)
            if (CmObject* list = archive.readObject("PTrackList")) list->release();
        if (archive.getStatus() == CmArchive::kStreamError) return false;
        archive.resetStatus();
    }
    if (version > 1) {
        if (auto* fades = readTyped<MAutoFadeSetting>(archive, "MAutoFadeSetting"))
            replaceCounted(autoFade, fades);
        if (archive.getStatus() == CmArchive::kStreamError) return false;
        archive.resetStatus();
    }
    clearEventIDs();
    if (version > 2 && !loadEventIDs(archive, version >= 6)) return false;
    finishRestore();
    return archive.checkStream() == 0;
}

bool MRoot::loadEventIDs(CmArchive& archive, bool wideIDs) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (wideIDs) {
        if (!stream->readInt32(count)) return archive.checkStream(), false;
    } else {
        int16 narrow = 0;
        if (!stream->readInt16(narrow)) return archive.checkStream(), false;
        count = narrow;
    }
    // A forged count is refused before anything is read for it.
    const int64 entrySize = (wideIDs ? 4 : 2) + kSmallestObject;
    const int64 remaining = stream->remainingBytes();
    if (count < 0 || (remaining >= 0 && int64(count) * entrySize > remaining)) {
        archive.setError(CmArchive::kStreamError, "MRoot");
        return false;
    }
    for (int32 i = 0; i < count; ++i) {
        int32 id = 0;
        bool read = false;
        if (wideIDs) {
            read = stream->readInt32(id);
        } else {
            int16 narrow = 0;
            read = stream->readInt16(narrow);
            id = narrow;
        }
        if (!read) return archive.checkStream(), false;
        CmObject* object = archive.readObject("MEvent");
        if (!object) {
            if (archive.getStatus() == CmArchive::kStreamError) return false;
            archive.resetStatus();
            continue;
        }
        if (object->isTypeOf("MEvent")) appendEventID(id, static_cast<MEvent*>(object));
        object->release();
    }
    return true;
}

void MRoot::finishRestore() {
    if (!pool) pool = new PPool(this);
    if (!tempoTrack) {
        auto* tempo = new MTempoTrackEvent(MTempoTrackEvent::kDefaultTempo);
        setTempoTrack(tempo);
        tempo->release();
    }
    if (!signatureTrack) {
        if (MSignatureTrackEvent* signature = MSignatureTrackEvent::createWithDefault()) {
            setSignatureTrack(signature);
            signature->release();
        }
    }
    if (!markerTrack) {
        if (MTrackEvent* marker = newMarkerTrack(this)) {
            replaceTrack(markerTrack, marker);
            marker->release();
        }
    }
    if (!autoFade) autoFade = MAutoFadeSetting::copyDefault();
    stateFlags &= ~kModified;
    pool->setRoot(this);
    // The tracks take the root's length; the root binds them (replaceTrack) and its own node.
    for (MTrackEvent* track : {tempoTrack, signatureTrack, markerTrack})
        if (track) track->setRoot(this);
    // The time tracks carry the root's length.
    for (MTrackEvent* track : {tempoTrack, signatureTrack})
        if (track) track->setLength(getLength());
    if (MDataNode* node = getContentNode()) node->setRoot(this);
    // A read project's connections carry their mixer indexes before it is ever activated.
    renumberTracks();
}

// Event IDs

bool MRoot::appendEventID(int32 id, MEvent* event) {
    // A file may name events in any order and twice: only entries that keep the IDs ascending and
    // each event once are taken, so that new IDs stay unique.
    if (id <= 0 || (!eventIDs.empty() && id <= eventIDs.back().id)) return false;
    for (const EventID& entry : eventIDs)
        if (entry.event == event) return false;
    event->addRef();
    eventIDs.push_back({id, event});
    return true;
}

void MRoot::clearEventIDs() {
    std::vector<EventID> old;
    old.swap(eventIDs);
    for (const EventID& entry : old) entry.event->release();
}

int32 MRoot::registerEventID(MEvent* event) {
    if (!event || event->isExcludedFromEventIDs()) return 0;
    for (const EventID& entry : eventIDs)
        if (entry.event == event) return entry.id;
    const int32 last = eventIDs.empty() ? 0 : eventIDs.back().id;
    if (last == INT32_MAX) return 0;
    event->addRef();
    eventIDs.push_back({last + 1, event});
    return last + 1;
}

MEvent* MRoot::getEventByID(int32 id, bool onlyIfPresent) const {
    for (const EventID& entry : eventIDs) {
        if (entry.id != id) continue;
        if (!onlyIfPresent) return entry.event;
        std::vector<MEvent*> present;
        collectProjectEvents(present);
        return std::find(present.begin(), present.end(), entry.event) != present.end() ? entry.event
                                                                                       : nullptr;
    }
    return nullptr;
}

namespace {

class CollectAll : public MEventFilter {
public:
    bool accepts(MEvent*) override { return true; }
};

void collectBelow(MEvent* event, std::vector<MEvent*>& list) {
    if (!event || !event->getDataNode()) return;
    CollectAll filter;
    TArray<MEvent*> found;
    event->collectEvents(filter, found, true);
    for (int32 i = 0; i < found.total(); ++i) list.push_back(found.at(i));
}

} // namespace

void MRoot::collectProjectEvents(std::vector<MEvent*>& list) const {
    collectBelow(const_cast<MRoot*>(this), list);
    // The time and marker tracks outside the track list count with everything they hold.
    for (MTrackEvent* track : {tempoTrack, signatureTrack, markerTrack}) {
        if (!track || track->getParentNode()) continue;
        list.push_back(track);
        collectBelow(track, list);
    }
}

void MRoot::purgeEventIDs() {
    if (eventIDs.empty()) return;
    std::vector<MEvent*> present;
    collectProjectEvents(present);
    const std::unordered_set<MEvent*> set(present.begin(), present.end());
    for (size_t i = eventIDs.size(); i-- > 0;) {
        if (set.count(eventIDs[i].event)) continue;
        MEvent* gone = eventIDs[i].event;
        eventIDs.erase(eventIDs.begin() + std::ptrdiff_t(i));
        gone->release();
    }
}

// Members

void MRoot::setWorkingDirectory(FNPath* path) {
    if (path) path->addRef();
    replaceCounted(workingDirectory, path);
}

void MRoot::setAutoFadeSettings(MAutoFadeSetting* setting) {
    if (setting) setting->addRef();
    replaceCounted(autoFade, setting);
}

double MRoot::getSampleRate() const {
    return provider ? provider->getSampleRate() : kDefaultSampleRate;
}

void MRoot::setClosing() {
    setUpdatesSuspended(true);
    setFlag(kClosing, true);
}

bool MRoot::isModified() const {
    return (stateFlags & kModified) != 0 ||
           (actionProcessor && actionProcessor->getCurrentPosition() != savedPosition) ||
           (pool && pool->isModified());
}

void MRoot::markSaved() {
    if (actionProcessor) {
        actionProcessor->markSaved();
        savedPosition = actionProcessor->getCurrentPosition();
    }
    stateFlags &= ~kModified;
    if (pool) pool->clearModified();
}

void MRoot::addRootListener(IRootListener* listener) {
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void MRoot::removeRootListener(IRootListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void MRoot::setMarkerTrack(MTrackEvent* track) {
    if (!track || track == markerTrack) return;
    if (MDataNode* node = track->getDataNode()) {
        node->setDirty(kMarkerTrackChanged);
        node->notifyChanged(1);
    }
    // The transport locates to the active project's markers only: an inactive project's new
    // track reaches the device when that project is activated.
    if (isActive())
        if (ITransportDevice* device = ITransportDevice::getDevice())
            device->setMarkerTrack(static_cast<FUnknown*>(static_cast<FObject*>(track)));
    // The old track's node hears of the change while the root still holds the track.
    MTrackEvent* old = markerTrack;
    if (old)
        if (MDataNode* node = old->getDataNode()) {
            node->setDirty(kMarkerTrackChanged);
            node->notifyChanged(1);
        }
    replaceTrack(markerTrack, track);
    if (MDataNode* node = getContentNode()) node->setDirty(1);
}

// Interfaces

float MRoot::RootInterface::getSampleRateFloat() {
    return root.provider ? float(root.provider->getSecondSampleRate()) : float(kDefaultSampleRate);
}

int32 MRoot::RootInterface::getSampleSize() {
    return root.provider ? root.provider->getSampleSize() : kDefaultSampleSize;
}

const FNPath* MRoot::RootInterface::getDocumentPath() {
    return root.getDocumentPath();
}

namespace {

FUnknown* eventInterface(MEvent* event) {
    return event ? static_cast<FUnknown*>(static_cast<FObject*>(event)) : nullptr;
}

} // namespace

FUnknown* MRoot::RootInterface::getMarkerTrackInterface() {
    return eventInterface(root.markerTrack);
}

FUnknown* MRoot::RootInterface::getTempoTrackInterface() {
    return eventInterface(root.tempoTrack);
}

FUnknown* MRoot::RootInterface::getSignatureTrackInterface() {
    return eventInterface(root.signatureTrack);
}

const char16* MRoot::InfoInterface::getDocumentTitle() {
    const char16* title = root.owner ? root.owner->getTitle() : nullptr;
    return title ? title : u"";
}
void MRoot::setLength(double value) {
    // A length read from a file may be anything: not a number and below 0 count as 0.
    if (!(value > 0.0)) value = 0.0;
    if (value > kMaxLength) value = kMaxLength;
    if (value == getLength()) return;
    MGroupEvent::setLength(value);
    if (tempoTrack) tempoTrack->setLength(value);
    if (signatureTrack) signatureTrack->setLength(value);
    // The document keeps the length in its setup and saves what changed.
    if (owner) owner->rootChanged(&rootInterface, IProjectDocument::kLengthChanged);
    // The active project's length bounds the transport's positions; a take that grew the
    // project past it hands the new length back through here.
    if (isActive())
        if (ITransportDevice* device = ITransportDevice::getDevice())
            device->setProjectLength(TTime(TTimeDomain::kSeconds, 1.0, value));
}

double MRoot::getEnd() const {
    return getStart() + getLength();
}

bool MRoot::setDataNode(MDataNode* node) {
    MDataNode* old = getContentNode();
    if (node == old) return true;
    if (old) old->setRoot(nullptr);
    MGroupEvent::setContentNode(node);
    if (node) node->setRoot(this);
    return true;
}

bool MRoot::queueNode(MDataNode* node) {
    return updater ? updater->queue(node) : false;
}

void MRoot::forgetNode(MDataNode* node) {
    if (updater) updater->forget(node);
}

bool MRoot::hasPendingUpdates() const {
    return updater && updater->hasQueuedNodes();
}

void MRoot::setTempoTrack(MTrackEvent* track) {
    replaceTrack(tempoTrack, track);
}

void MRoot::setSignatureTrack(MTrackEvent* track) {
    replaceTrack(signatureTrack, track);
}

TTempoTrack* MRoot::getTempoTrack() const {
    return tempoTrack ? tempoTrack->getTempoMap() : nullptr;
}

TSignatureTrack* MRoot::getSignatureTrack() const {
    return signatureTrack ? signatureTrack->getSignatureMap() : nullptr;
}

void MRoot::notify(CmObject* sender, int32 message) {
    if (sender && sender == updater) {
        updater->deliverChanges();
        return;
    }
    MGroupEvent::notify(sender, message);
}

void MRoot::replaceTrack(MTrackEvent*& slot, MTrackEvent* track) {
    if (track == slot) return;
    MTrackEvent* old = slot;
    if (track) {
        track->addRef();
        slot = track;
        track->setRoot(this);
        // The time tracks carry the root's length.
        if (&slot != &markerTrack) track->setLength(getLength());
    } else {
        slot = nullptr;
    }
    if (old) {
        old->setRoot(nullptr);
        old->release();
    }
}
