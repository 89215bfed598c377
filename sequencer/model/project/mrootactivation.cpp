// The project root's activation and deactivation, the device setup it keeps while its project is
// not the active one, and its idle step (mroot.h).
//
// While a project is active the studio's device setup is the project's: deactivation keeps a
// snapshot of it in the root and activation gives it back, or the setup read from the project
// file's "Devices" record, or the studio's defaults for a project that has neither. The root's
// undo history is the studio's while the root is active.
#include "sequencer/model/project/mroot.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <vector>

namespace {

// A track not placed in the track list (the tempo, signature and marker tracks usually are not).
bool isUnplaced(const MTrackEvent* track) {
    return track && !track->getParentNode();
}

bool holdsNoEvents(MEvent& event) {
    MAccessor* reader = event.newAccessor(MAccessor::kRead);
    if (!reader) return true;
    const bool empty = reader->next() == nullptr;
    reader->release();
    return empty;
}

void deliverAllDeferredChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

} // namespace

bool MRoot::activate() {
    if (isActive()) return true;
    const uint32 modified = stateFlags & kModified;
    stateFlags |= kActivationRunning;

    // The transport device shows this project's end and markers.
    if (ITransportDevice* device = ITransportDevice::getDevice()) {
        device->setProjectLength(TTime(TTimeDomain::kSeconds, 1.0, getLength()));
        device->setMarkerTrack(markerTrack ? rootInterface.getMarkerTrackInterface() : nullptr);
    }
    if (provider) provider->onProjectActivated();

    const bool restored = restoreDeviceSetup();
    if (PStudio* studio = PStudio::instance()) studio->setUndoHistory(actionProcessor);

    // The transport runs on this project's maps. The update pass tells it of their changes
    // (mrootupdater.cpp), so it does not observe the tracks themselves.
    TGTransport* transport = TGTransport::getTransport();
    if (transport) transport->setTempoSignatureTracks(getTempoTrack(), getSignatureTrack());
    for (MTrackEvent* track : {signatureTrack, tempoTrack})
        if (isUnplaced(track)) track->activate();
    if (transport)
        if (UpdateHandler* handler = UpdateHandler::instance(false)) {
            IDependent* listener = static_cast<CmObject*>(transport);
            if (FUnknown* map = getSignatureTrack()) handler->removeDependent(map, listener);
            if (FUnknown* map = getTempoTrack()) handler->removeDependent(map, listener);
        }
    if (isUnplaced(markerTrack)) markerTrack->activate();

    sendBeforeActivate();
    setActive(true);
    MGroupEvent::activate();
    activateContent(true);
    endConstruction();

    if (PStudio* studio = PStudio::instance()) studio->afterProjectActivated();
    renumberTracks();
    if (ITransportDevice* device = ITransportDevice::getDevice())
        device->locate(device->getSongPosition(), ITransportDevice::kLocateOnActivation);

    // Kept once: a closed macro may have put the root on the list already.
    if (IMainLoop* controller = IMainLoop::instance()) {
        controller->removeIdleListener(this);
        controller->addIdleListener(this);
    }
    if (owner) owner->projectActivated(&rootInterface);

    stateFlags = (stateFlags & ~(kModified | kActivationRunning)) | modified | kActivatedOnce;
    return restored;
}

bool MRoot::deactivate() {
    if (!isActive()) return true;
    const uint32 modified = stateFlags & kModified;
    if (owner) owner->projectDeactivating(&rootInterface);

    PStudio* studio = PStudio::instance();
    if (!isClosing()) {
        auto* snapshot = new FAttributes;
        if (!studio || !studio->storeDeviceStates(*snapshot)) {
            snapshot->release();
            snapshot = nullptr;
        }
        setDeviceSnapshot(snapshot);
    }
    MTrack::snapshotAllConnections();

    for (MTrackEvent* track : {markerTrack, signatureTrack, tempoTrack})
        if (isUnplaced(track)) track->deactivate();
    if (ITransportDevice* device = ITransportDevice::getDevice()) device->setMarkerTrack(nullptr);
    if (TGTransport* transport = TGTransport::getTransport())
        transport->setTempoSignatureTracks(nullptr, nullptr);

    activateContent(false);
    MGroupEvent::deactivate();
    setActive(false);
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);

    if (studio) {
        studio->resetDeviceStates();
        if (studio->getUndoHistory() == actionProcessor) studio->setUndoHistory(nullptr);
    }
    stateFlags = (stateFlags & ~kModified) | modified;
    if (isClosing()) deliverAllDeferredChanges();
    return true;
}

void MRoot::endConstruction() {
    if ((getFlags() & kFullEditLock) == 0) return;
    if (holdsNoEvents(*this)) deliverAllDeferredChanges();
    setQueueingChanges(true);
}

FAttributes* MRoot::getDeviceSnapshot() {
    if (deviceSnapshot) {
        deviceSnapshot->addRef();
        return deviceSnapshot;
    }
    PStudio* studio = PStudio::instance();
    if (!isActive() || !studio) return nullptr;
    auto* current = new FAttributes;
    if (studio->storeDeviceStates(*current)) return current;
    current->release();
    return nullptr;
}

void MRoot::setDeviceSnapshot(FAttributes* snapshot) {
    if (snapshot == deviceSnapshot) {
        // The caller hands over a reference to what is kept already.
        if (snapshot) snapshot->release();
        return;
    }
    if (deviceSnapshot) deviceSnapshot->release();
    deviceSnapshot = snapshot;
}

void MRoot::setDeviceArchive(FMemoryStream* stream) {
    if (stream != deviceArchive) {
        if (deviceArchive) deviceArchive->release();
        deviceArchive = stream;
    } else if (stream) {
        stream->release();
    }
    if (deviceArchive) deviceArchive->rewind();
}

bool MRoot::restoreDeviceSetup() {
    PStudio* studio = PStudio::instance();
    // Without a studio nothing can take the setup: it stays for a later activation.
    if (!studio) return !deviceArchive && !deviceSnapshot;
    if (deviceArchive) {
        FMemoryStream* archive = deviceArchive;
        deviceArchive = nullptr;
        archive->rewind();
        bool result = false;
        {
            CmBinaryArchive reader(archive, false);
            result = studio->loadDeviceStates(reader);
        }
        archive->release();
        // The file's setup supersedes an older snapshot, which would otherwise be handed out as
        // the active project's setup.
        setDeviceSnapshot(nullptr);
        return result;
    }
    if (deviceSnapshot) {
        FAttributes* snapshot = deviceSnapshot;
        deviceSnapshot = nullptr;
        const bool result = studio->restoreDeviceStates(*snapshot);
        snapshot->release();
        return result;
    }
    studio->resetDeviceStates();
    return true;
}

void MRoot::activateContent(bool on) {
    MDataNode* node = getContentNode();
    if (!node) return;
    // The track list activates its tracks in list order and deactivates them from the last.
    if (auto* list = dynamic_cast<MTrackList*>(node)) {
        if (on)
            list->activate();
        else
            list->deactivate();
        return;
    }
    std::vector<MEvent*> events;
    if (MAccessor* reader = newAccessor(MAccessor::kRead)) {
        for (MEvent* event = reader->next(); event; event = reader->next()) events.push_back(event);
        reader->release();
    }
    if (on) {
        for (MEvent* event : events) event->activate();
    } else {
        for (auto event = events.rbegin(); event != events.rend(); ++event) (*event)->deactivate();
    }
}

void MRoot::sendBeforeActivate() {
    CmArray tracks;
    MTrackCollector collector(tracks, MTrackCollector::kIncludeAutomation, nullptr);
    if (MDataNode* node = getContentNode()) ::collectTracks(collector, node);
    for (MTrackEvent* track : {tempoTrack, signatureTrack, markerTrack})
        if (isUnplaced(track)) tracks.add(track);
    for (int32 i = 0; i < tracks.count(); i++) {
        FMessage message("Before Activate");
        static_cast<CmObject*>(tracks.at(i))->handleMessage(&message);
    }
}

void MRoot::dropDeviceSetup() {
    setDeviceArchive(nullptr);
    setDeviceSnapshot(nullptr);
    // A root that goes while still active leaves nothing behind that points into its tree: the
    // studio's hold on its history (whose commands would be freed after the tree), the
    // transport's on its maps and the transport device's on its marker track.
    if (!isActive()) return;
    if (ITransportDevice* device = ITransportDevice::getDevice()) device->setMarkerTrack(nullptr);
    if (PStudio* studio = PStudio::instance())
        if (studio->getUndoHistory() == actionProcessor) studio->setUndoHistory(nullptr);
    if (TGTransport* transport = TGTransport::getTransport())
        if (tempoTrack && transport->getTempoTrack() == getTempoTrack())
            transport->setTempoSignatureTracks(nullptr, nullptr);
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
}
