// The coupling of a track with the device node or mixer channel it plays through while its
// project is active: activation and deactivation, selection mirrored with the channel's selection
// parameter, record enable and its record-follows-selection rule, mute, lock, the change
// notifications and messages of a track and the track-control interface.

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/meventcontroller.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/itrackcontrol.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackeventpreferences.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/project/mtrackprovider.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>

namespace {

// The change message of events and nodes.
constexpr int32 kActivationChanged = 1;
constexpr int32 kTemplatePendingId = eventAttributeId("fttp");
// The selection parameter is a main-thread link of the active track: never stored or copied.
constexpr int32 kSelectionOptions = EventAttributes::kNotStored | EventAttributes::kNotCopied;
// Only a parameter of this value kind (an on/off switch) mirrors the track's selection.
constexpr int32 kSwitchValueKind = 1;
// The lane node's "lanes shown" bit (as in mtrackevent.cpp).
constexpr uint32 kActivationLanesOn = 0x800;
// The update flags of a state change (events) and of a mute (content and events).
constexpr uint32 kStateChangeFlags = MDataNode::UpdateEvents;
constexpr uint32 kMuteFlags = MDataNode::UpdateContent | MDataNode::UpdateEvents;

ITrackListCollection* collectionOf(MRoot* root) {
    return ProjectWindowHooks::getTrackListCollection(root);
}

// The connected channel completes the template it was restored from.
void applyTemplate(PDeviceNode* object) {
    if (IMixerChannel* channel = getMixerChannel(object)) channel->finishRestore();
}

void markChanged(MDataNode* node, uint32 flags) {
    if (!node) return;
    node->setDirty(flags);
    node->notifyChanged(kActivationChanged);
}

bool nameIs(const char8* name, const char8* expected) {
    return name && std::strcmp(name, expected) == 0;
}

MContext* editContextOf(FUnknown* pointer) {
    CmObject* object = pointer ? castToCmObject(pointer) : nullptr;
    return object && object->isTypeOf("MEditContext") ? static_cast<MContext*>(object) : nullptr;
}

} // namespace

// --- settings ---

bool MTrackEvent::isSyncProjectAndMixerSelection() {
    return TrackEventPreferences::syncSelectionFlag();
}

void MTrackEvent::setSyncProjectAndMixerSelection(bool on) {
    TrackEventPreferences::syncSelectionFlag() = on;
}

// --- interfaces ---

tresult MTrackEvent::queryInterface(const TUID& iid, void** obj) {
    if (iid == IEventObject::iid || iid == IEventObject::kAlternateIid) {
        addRef();
        *obj = static_cast<IEventObject*>(&trackObject);
        return kResultOk;
    }
    if (iid == ITrackControl::iid || iid == ITrackControl::kSecondIid || iid == ITrackControl::kThirdIid) {
        addRef();
        *obj = static_cast<ITrackControl*>(&controlPart);
        return kResultOk;
    }
    return MEvent::queryInterface(iid, obj);
}

// --- activation ---

namespace {

// The parameter under 'Slct', when the entry holds one.
UValue* heldSelectionParameter(const MEvent& track) {
    const FIntIDAttribute* entry = track.findAttribute(EventAttributes::kSelection);
    if (!entry) return nullptr;
    CmObject* object = entry->getObject();
    return object ? castToUValue(object) : nullptr;
}

} // namespace

void MTrackEvent::releaseChannelCoupling() {
    if (UValue* selection = heldSelectionParameter(*this)) selection->removeDependent(this);
    removeAttribute(EventAttributes::kSelection);
    // The node coupled with, not what the connection holds now: the connection may have been
    // given another object, or none, since.
    PDeviceNode* object = coupledObject;
    if (!object) return;
    coupledObject = nullptr;
    if (object->getObserver() == this) object->setObserver(nullptr);
    // The channel borrowed these from the track; none may outlive the coupling.
    if (IMixerChannel* channel = getMixerChannel(object)) {
        channel->setLoopHandler(nullptr);
        channel->setColorControllerInterface(nullptr);
        channel->setChannelExtensionInterface(nullptr);
        channel->setTrackProvider(nullptr);
    }
    object->release();
}

void MTrackEvent::replaceConnection(MTrack* track) {
    if (track == connection) {
        // The caller's reference is handed over; the track keeps one.
        if (track) track->release();
        return;
    }
    releaseChannelCoupling();
    MTrack* old = connection;
    connection = track;
    if (old && drivesConnection) old->deactivate();
    drivesConnection = false;
    if (old) old->release();
}

bool MTrackEvent::activate() {
    MEvent::activate();
    // A second activation replaces the coupling of the first.
    releaseChannelCoupling();
    if (connection) {
        connection->attachTrackEvent(this);
        // A connection already connected (by a copy of this track sharing it, or by an earlier
        // activation of this one) stays with whoever connected it.
        const bool wasActive = connection->isActive();
        connection->activate();
        if (!wasActive && connection->isActive()) drivesConnection = true;
    }
    removeAttribute(EventAttributes::kFrozen);
    removeAttribute(EventAttributes::kCopied);

    PDeviceNode* connected = connection ? connection->getConnectedObject() : nullptr;
    // A copy sharing a connection that another track drives and observes leaves that track's
    // coupling alone: the channel stays with the track that connected it.
    const bool othersCoupling = connected && !drivesConnection && connected->getObserver() &&
                                connected->getObserver() != static_cast<CmObject*>(this);
    PDeviceNode* object = othersCoupling ? nullptr : connected;
    if (object) {
        object->addRef();
        coupledObject = object;
        MTrackEventColorController* colors = ensureColorController();
        if (IMixerChannel* channel = getMixerChannel(object)) {
            channel->setLoopHandler(loopHandler);
            channel->setColorControllerInterface(colors);
            channel->setChannelExtensionInterface(channelExtension);
            auto* provider = new PTrackProvider(this);
            channel->setTrackProvider(static_cast<ITrackProvider*>(provider));
            provider->release();
        }
        colors->attach();
    }

    if (object && connection->isActive()) {
        UValue* selection = object->getParameterValue(IMixerChannel::kSelectionTag);
        if (selection && selection->getKind() == kSwitchValueKind) {
            selection->addDependent(this);
            // Held weakly: the parameter tells its dependents when it goes (notify, code 2).
            setAttributeObjectByKind(EventAttributes::kSelection, selection, 0, kSelectionOptions);
            if ((selection->getValue() > 0) != isSelected()) selection->setValue(isSelected() ? 1 : 0);
        }
        object->setObserver(this);
    }

    if (recordFollowsSelection() && isSelected()) postTriggerRecordEnable();

    if (findAttribute(kTemplatePendingId)) {
        removeAttribute(kTemplatePendingId);
        applyTemplate(connected);
    }
    return true;
}

bool MTrackEvent::deactivate() {
    if (connection && connection->getConnectedObject() && isFrozen())
        setAttributeInt(EventAttributes::kFrozen, 1);
    releaseChannelCoupling();
    if (connection && drivesConnection) connection->deactivate();
    drivesConnection = false;
    MEvent::deactivate();
    if (colorController && colorController->getTrack() == this) colorController->detach();
    return true;
}

// --- selection, record enable, mute ---

void MTrackEvent::setSelected(bool on) {
    if (isSelected() == on) return;
    MEvent::setSelected(on);
    if (isSyncProjectAndMixerSelection())
        if (ITrackListCollection* collection = collectionOf(getRoot()))
            collection->requestProjectToMixerSync();
    if (recordFollowsSelection()) postTriggerRecordEnable();
    if (CmObject* controller = getCachedEventController()) {
        FMessage message(kTrackSelectionChanged);
        controller->handleMessage(&message);
    }
}

void MTrackEvent::setRecording(bool on) {
    MEvent::setRecording(on);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(this, new FMessage(kRecordStateChanged), false);
}

void MTrackEvent::setMuted(bool on) {
    MEvent::setMuted(on);
    if (connection) connection->setMuted(on);
    markChanged(dataNode, kMuteFlags);
    notifyChanged(kActivationChanged);
}

void MTrackEvent::postTriggerRecordEnable() {
    MTrackEvent* receiver = getParentTrack();
    if (!receiver) receiver = this;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->postMessage(receiver, new FMessage(kTriggerRecordEnable), true);
}

void MTrackEvent::applyRecordFollowsSelection() {
    if (isLaneTrack() || isRecordFollowSuppressed() || !recordFollowsSelection()) return;
    if (!connection || !connection->isActive()) return;
    PDeviceNode* object = connection->getConnectedObject();
    if (!object) return;
    UValue* recordEnable = object->getParameterValue(IMixerChannel::kRecordEnableTag);
    if (!recordEnable || !recordEnable->plugIsEnabled()) return;

    bool wanted = isSelected();
    // A track whose lanes are shown records while one of its lanes is selected: its lanes follow
    // its own entry in the track list.
    ITrackListCollection* collection = collectionOf(getRoot());
    if (!wanted && laneNode && laneNode->hasNodeFlag(kActivationLanesOn) && collection) {
        if (TrackListEntry* own = collection->findEntry(this)) {
            int32 index = collection->indexOfEntry(own);
            int32 count = collection->countEntries();
            for (int32 next = index < 0 ? count : index + 1; next < count; ++next) {
                MTrackEvent* lane = collection->getEntryTrack(collection->getEntry(next));
                if (!lane) continue;
                MDataNode* holder = lane->getParentNode();
                if (!holder || holder->getPrimaryUser() != this) break;
                if (lane->isSelected()) {
                    wanted = true;
                    break;
                }
            }
        }
    }
    int32 value = wanted ? 1 : 0;
    if (recordEnable->getValue() != value) recordEnable->setValue(value);
}

// --- lock ---

void MTrackEvent::setPermanentLock(bool on) {
    bool changed = isPermanentLock() != on;
    setTrackFlag(kPermanentLock, on);
    if (changed) markChanged(dataNode, kStateChangeFlags);
    if (PDeviceNode* object = connection ? connection->getConnectedObject() : nullptr)
        object->setFreezeLock(on, 0);
}

void MTrackEvent::setEditLocked(bool on) {
    if (((getFlags() & kFullEditLock) != 0) == on) return;
    setFlag(kEditLockMask, on);
    markChanged(dataNode, kStateChangeFlags);
}

// --- notifications and messages ---

void MTrackEvent::notify(CmObject* sender, int32 message) {
    if (!sender) return MEvent::notify(sender, message);
    UValue* selection = heldSelectionParameter(*this);
    if (selection && sender == selection) {
        if (message == UValue::kDestroyed) {
            selection->removeDependent(this);
            removeAttribute(EventAttributes::kSelection);
        } else if (message == UValue::kChanged && isSyncProjectAndMixerSelection()) {
            ITrackListCollection* collection = collectionOf(dataNode ? dataNode->getRoot() : nullptr);
            if (collection && collection->findEntry(this)) collection->requestMixerToProjectSync();
        }
        return;
    }
    if (message == PDeviceNode::kFreezeChanged && PDeviceNode::cast(sender)) {
        markChanged(dataNode, kStateChangeFlags);
        return;
    }
    // The lane node follows the content node's changes.
    if (sender == dataNode) laneNodeFollowsContent(laneNode, dataNode);
    MEvent::notify(sender, message);
}

int32 MTrackEvent::handleMessage(FMessage* message) {
    if (!message) return 0;
    PDeviceNode* object = connection ? connection->getConnectedObject() : nullptr;
    if (message->isMessage(kRecordStateChanged)) {
        if (ITrackListCollection* collection = collectionOf(getRoot())) collection->updateRecordState(this);
        return 1;
    }
    if (message->isMessage(kTriggerRecordEnable)) {
        applyRecordFollowsSelection();
        return 1;
    }
    if (message->isMessage(kUpdateState)) {
        if (object) object->handleMessage(message);
        return 1;
    }
    if (message->isMessage(kHasOutput)) {
        CmObject* device = message->getObject("Device");
        return device && object && device == object ? 1 : 0;
    }
    if (message->isMessage(kUpdateDone)) {
        if (CmObject* controller = getCachedEventController()) controller->handleMessage(message);
        return 0;
    }
    if (message->isMessage(kTemplateApplied)) {
        applyTemplate(object);
        return 1;
    }
    if (message->isMessage(kTestConstraints)) {
        if (laneNode) laneNode->handleMessage(message);
        return 0;
    }
    // Answered by the track's event controller, which the event model adds later.
    if (message->isMessage(kWriteAccessInRecord)) return 0;
    return MEvent::handleMessage(message);
}

// --- the track's event interface ---

tresult MTrackEvent::TrackEventObject::setSelected(FUnknown* context, bool on) {
    auto& track = static_cast<MTrackEvent&>(getEvent());
    MRoot* root = track.getRoot();
    if (!root)
        if (MContext* edit = editContextOf(context)) root = edit->getRoot();
    if (ITrackListCollection* collection = collectionOf(root)) {
        if (TrackListEntry* entry = collection->findEntry(&track)) {
            collection->selectEntry(entry, on);
            return kResultOk;
        }
    }
    track.setSelected(on);
    return kResultOk;
}

// --- the track-control interface ---

FUnknown* MTrackEvent::TrackControlPart::findParameter(int32 tag) {
    // The cached event controller's value of that tag first, then the connected node's parameter.
    UValue* value = nullptr;
    if (CmObject* cached = track.getCachedEventController())
        if (auto* controller = dynamic_cast<MEventController*>(cached))
            value = controller->findParameterByTag(tag);
    PDeviceNode* object = track.connection ? track.connection->getConnectedObject() : nullptr;
    if (!value && object) value = object->getParameterValue(tag);
    return value ? UValue::getPlugInterface(value) : nullptr;
}

bool MTrackEvent::TrackControlPart::isLinearTimeBase() {
    const TTimeDomain& domain = track.dataNode ? track.dataNode->getTimeDomain() : track.getTimeDomain();
    return domain.type != TTimeDomain::kMusicalTicks;
}

tresult MTrackEvent::TrackControlPart::setTimeBase(FUnknown* context, bool linear, FUnknown* target) {
    MContext* edit = editContextOf(context);
    if (!edit) return kInvalidArgument;
    MDataNode* node = track.dataNode;
    if (!node) return kResultFalse;
    TTimeDomain domain;
    if (!linear) {
        // Ticks without the project's tempo and signature maps cannot be placed in time.
        MRoot* root = edit->getRoot();
        if (!root || !root->getTempoTrack() || !root->getSignatureTrack()) return kResultFailed;
        domain.setMusical(root->getTempoTrack(), root->getSignatureTrack());
    }
    auto* commandTarget = target ? dynamic_cast<MCommandTarget*>(castToCmObject(target)) : nullptr;
    bool atOnce = !commandTarget || commandTarget->getMode() == MCommandTarget::kExecuteOnly;
    if (node->getEventCount() == 0 && atOnce) {
        // Nothing to convert and nothing collects: the empty node takes the domain at once.
        node->setTimeDomain(domain);
        return kResultOk;
    }
    // The content moves into the domain through commands that keep every event where it sounds:
    // the track is converted in the context of the node that holds it.
    static FTranslatedString timeBaseTitle = {u"Time Base", nullptr};
    MDataNode* holder = track.getParentNode();
    MContext* placing = holder ? MContext::createForNode(holder) : nullptr;
    if (!placing) {
        placing = edit;
        placing->addRef();
    }
    auto* macro = new MMacroCommand;
    CmArray visited;
    visited.setOwnership(CmContainer::kSharing);
    const bool converted = track.changeTimeDomain(placing, macro, domain, &visited);
    placing->release();
    if (!converted) {
        macro->release();
        return kResultFailed;
    }
    if (commandTarget) {
        commandTarget->submit(macro);
        return kResultOk;
    }
    const bool performed = MCommand::perform(macro, FTranslatedString::get(timeBaseTitle), edit->getRoot());
    macro->release();
    return performed ? kResultOk : kResultFailed;
}

FUnknown* MTrackEvent::TrackControlPart::getChannelInterface() {
    PDeviceNode* object = track.connection ? track.connection->getConnectedObject() : nullptr;
    return object ? static_cast<FUnknown*>(object->getDeviceNodeInterface()) : nullptr;
}

tresult MTrackEvent::TrackControlPart::getLoopRange(double* start, double* end) {
    if (!start || !end) return kInvalidArgument;
    return track.getLoopRange(*start, *end) ? kResultOk : kResultFalse;
}

tresult MTrackEvent::TrackControlPart::setProperty(const char8* name, bool value) {
    if (const tresult own = track.setKindProperty(name, value); own != kNotImplemented) return own;
    if (nameIs(name, "lock")) {
        track.setEditLocked(value);
        return kResultOk;
    }
    if (nameIs(name, "permanentLock")) {
        track.setPermanentLock(value);
        return kResultOk;
    }
    return kNotImplemented;
}

tresult MTrackEvent::TrackControlPart::getProperty(const char8* name) {
    if (const tresult own = track.getKindProperty(name); own != kNotImplemented) return own;
    if (nameIs(name, "lock")) return (track.getFlags() & kFullEditLock) ? kResultOk : kResultFalse;
    if (nameIs(name, "permanentLock")) return track.isPermanentLock() ? kResultOk : kResultFalse;
    return kInvalidArgument;
}
