#include "sequencer/model/project/mtrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

CMOBJECT_REGISTER(MTrackEvent, MEvent, 2)

namespace {

constexpr int32 kLanesEnabledId = eventAttributeId("LExp");
constexpr int32 kOldLanesEnabledId = eventAttributeId("Auto");
constexpr int32 kDropCacheId = eventAttributeId("DrpC");
constexpr int32 kFromTemplateId = eventAttributeId("fttp");
constexpr int32 kInPlaceId = eventAttributeId("InPl");

// The change a track announces when a flag that views show changes.
constexpr int32 kTrackChanged = 1;

// Loaded tracks never keep these: the remembered mute and the active-lane mark.
constexpr uint32 kClearedOnLoad = MEvent::kRememberedMute | MEvent::kActive;

// The distance from the right locator below which an end counts as fitting.
constexpr double kLocatorTolerance = 1e-5;

// A delay that is not a finite number would make every time of the track's events one too.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

MTrackEvent* trackEventOf(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

MTrack* asConnection(CmObject* object) {
    return object && object->isTypeOf("MTrack") ? static_cast<MTrack*>(object) : nullptr;
}

// Lane nodes have the lane flag; their lanes switch on through the "lanesEnabled" flag word of
// the node (the lane model adds the real switch).
constexpr uint32 kTrackLanesOn = 0x800;

bool lanesEnabled(MDataNode* lanes) {
    return lanes && lanes->hasNodeFlag(kTrackLanesOn);
}

// The connected object's mixer-channel interface, borrowed from the node (null when it is none).
IMixerChannel* mixerChannelOf(MTrack* connection) {
    if (!connection || connection->getConnection().getKind() != PDeviceConnection::kDeviceNumber)
        return nullptr;
    PDeviceNode* node = connection->getConnectedObject();
    void* found = nullptr;
    if (!node || node->queryInterface(IMixerChannel::iid, &found) != kResultOk || !found) return nullptr;
    auto* channel = static_cast<IMixerChannel*>(found);
    // The node keeps the interface alive for as long as it lives.
    channel->release();
    return channel;
}

// The transport while one runs, else null.
TGTransport* transport() {
    return TGTransport::getTransport();
}

} // namespace

MTrackEvent::MTrackEvent() : loopHandler(new TrackLoopHandler(this)) {}

MTrackEvent::MTrackEvent(MDataNode* node, MTrack* track) : loopHandler(new TrackLoopHandler(this)) {
    if (track) {
        track->addRef();
        connection = track;
    }
    setDataNode(node);
}

MTrackEvent::MTrackEvent(const MTrackEvent& other)
    : MEvent(other), height(other.height), connection(other.connection),
      loopHandler(new TrackLoopHandler(this)), trackFlags(other.trackFlags), start(other.start),
      length(other.length), delay(other.delay), loopStart(other.loopStart), loopEnd(other.loopEnd),
      colorController(other.colorController), channelExtension(other.channelExtension) {
    if (connection) connection->addRef();
    if (colorController) colorController->addRef();
    if (channelExtension) channelExtension->addRef();
    setDataNode(other.dataNode);
    setLaneNode(other.laneNode);
    // The copy is not coupled with the source's channel: it is no dependent of its parameter.
    removeAttribute(EventAttributes::kSelection);
}

MTrackEvent::~MTrackEvent() {
    releaseChannelCoupling();
    if (MTrack* old = connection) {
        connection = nullptr;
        old->release();
    }
    setDataNode(nullptr);
    setLaneNode(nullptr);
    // Nothing posted for the track may reach it once it is gone.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    // Whoever still holds the loop handler or the colour controller never reaches this track.
    loopHandler->forgetTrack();
    loopHandler->release();
    if (colorController) {
        if (colorController->getTrack() == this) colorController->forgetTrack();
        colorController->release();
    }
    if (channelExtension) channelExtension->release();
}

CmObject* MTrackEvent::clone() const {
    return new MTrackEvent(*this);
}

// --- stored forms ---

bool MTrackEvent::storeAttributes(FAttributes& attributes) {
    bool done = MEvent::storeAttributes(attributes);
    if (connection) done = attributes.setObject(kTrackDeviceKey, connection, false) && done;
    if (!(CopyModeFlags::partialStore & CopyModeFlags::kOmitHeight) && height != 0 &&
        height != kDefaultHeight)
        attributes.setInt(kHeightKey, height);
    if (delay != 0.0) attributes.setFloat(kDelayKey, delay);
    return done;
}

bool MTrackEvent::restoreAttributes(FAttributes& attributes) {
    if (!MEvent::restoreAttributes(attributes)) return false;
    const bool fromTemplate = (CopyModeFlags::restoreMode & CopyModeFlags::kTemplate) != 0;
    if (connection) {
        // The XML object form reads back as a tree: the connection takes its settings from it.
        FAttributes* tree = attributes.getObjectAttributes(kTrackDeviceKey);
        if (!tree) tree = attributes.getAttributes(kTrackDeviceKey);
        if (tree) {
            connection->restoreAttributes(*tree);
            if (fromTemplate) {
                if (FMessenger* messenger = FMessenger::instance())
                    messenger->postMessage(this, new FMessage(kTemplateApplied), false);
            }
        }
    } else {
        // A stored class name decides what is made: anything that is no connection is dropped.
        CmObject* object = attributes.getObject(kTrackDeviceKey, "MTrack");
        if (MTrack* track = asConnection(object)) {
            connection = track;
            if (fromTemplate) setAttributeInt(kFromTemplateId, 1);
        } else if (object) {
            object->release();
        }
    }
    if (!connection) return false;
    if (!(CopyModeFlags::partialStore & CopyModeFlags::kOmitHeight)) {
        int32 stored = 0;
        if (!attributes.getInt(kHeightKey, stored)) stored = 0;
        height = stored == 0 ? kDefaultHeight : stored;
    }
    double stored = 0.0;
    delay = attributes.getFloat(kDelayKey, stored) ? finiteOrZero(stored) : 0.0;
    if (isMuted()) connection->setMuted(true);
    return true;
}

bool MTrackEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (lanesEnabled(laneNode)) setAttributeInt(kLanesEnabledId, 1);
    bool done = MEvent::save(archive);
    // Kept only while the event part is written.
    removeAttribute(kDropCacheId);
    removeAttribute(kLanesEnabledId);
    done = archive.writeObject(connection) && done;
    done = stream->writeInt32(height) && done;
    done = stream->writeDouble(delay) && done;
    done = archive.writeObject(nullptr) && done;
    return done && archive.checkStream() == 0;
}

bool MTrackEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The layout of this part follows the version the archive recorded for "MTrackEvent" itself,
    // whatever version the kind of track that was written has: the record's own version when
    // the track is of this very class, else the one in its class chain. An archive that records
    // no chain answers 0, which no track part ever had: the written class's version stands in.
    const bool ownClass = std::strcmp(getClassName(), "MTrackEvent") == 0;
    const int32 recorded = ownClass ? 0 : archive.getClassVersion("MTrackEvent");
    const int32 version = recorded > 0 ? recorded : archive.getVersion();
    if (version != 1 && version != 2) return false;
    if (!MEvent::load(archive)) return false;
    setFlags(getFlags() & ~kClearedOnLoad);

    replaceConnection(nullptr);
    if (CmObject* object = archive.readObject("MTrack")) {
        // A forged class name may make anything: only a connection is kept.
        if (MTrack* track = asConnection(object)) {
            connection = track;
        } else {
            object->release();
            return false;
        }
    }
    int32 storedHeight = 0;
    if (version == 1) {
        uint32 color = 0;
        if (!stream->readUInt32(color) || !stream->readInt32(storedHeight)) return false;
        if (color != 0) setColor(int32(color));
        height = storedHeight;
    } else {
        double storedDelay = 0.0;
        if (!stream->readInt32(storedHeight) || !stream->readDouble(storedDelay)) return false;
        height = storedHeight;
        delay = finiteOrZero(storedDelay);
        // The archive takes over the reference to the reserved object and releases it with
        // itself; an archive that keeps no objects leaves it to be released here.
        if (CmObject* reserved = archive.readObject("MAutomationNode")) {
            if (!archive.retainObject(reserved)) reserved->release();
        }
    }
    if (connection && isMuted()) connection->setMuted(true);

    // The lanes' state travels as an event attribute, under its older key or the current one.
    int64 lanes = 0;
    const FIntIDAttribute* entry = findAttribute(kOldLanesEnabledId);
    if (!entry) entry = findAttribute(kLanesEnabledId);
    if (entry && entry->getKind() == FAttributeValue::kInteger) lanes = entry->getInt();
    removeAttribute(kOldLanesEnabledId);
    removeAttribute(kLanesEnabledId);
    if (lanes > 0 && laneNode) laneNode->setNodeFlags(kTrackLanesOn, true);
    return archive.checkStream() == 0;
}

MEvent* MTrackEvent::duplicate(int32 mode) {
    if (mode != 0) return MEvent::duplicate(mode);
    CmObject* object = nullptr;
    {
        CopyModeScope copying(CopyModeFlags::restoreMode, CopyModeFlags::kCopy);
        FMemoryStream stream;
        bool written = false;
        {
            CmBinaryArchive writer(&stream, true);
            written = writer.writeObject(this) && writer.checkStream() == 0;
        }
        if (written) {
            stream.rewind();
            CmBinaryArchive reader(&stream, false);
            object = reader.readObject("MTrackEvent");
            if (object && (!object->isTypeOf("MTrackEvent") || reader.checkStream() != 0)) {
                object->release();
                object = nullptr;
            }
        }
    }
    auto* copy = static_cast<MTrackEvent*>(object);
    if (!copy) return nullptr;
    if (CmOrderedArray* list = copy->getAttributeList()) {
        for (int32 index = list->count() - 1; index >= 0; --index) {
            auto* entry = static_cast<FAttributeValue*>(list->at(index));
            if (entry && entry->hasMark(FAttributeValue::kNotCopied)) list->removeAtIndex(index);
        }
    }
    copy->setAttributeInt(EventAttributes::kCopied, 1);
    return copy;
}

// --- event overrides ---

void MTrackEvent::setStart(double value) {
    start = value;
}

double MTrackEvent::getStart() const {
    return start;
}

void MTrackEvent::setLength(double value) {
    length = value;
}

double MTrackEvent::getLength() const {
    if (dataNode) {
        if (MRoot* root = dataNode->getRoot())
            return TTimeDomain::convert(gSecondsDomain, dataNode->getTimeDomain(), root->getLength());
    }
    return length;
}

void MTrackEvent::setActive(bool on) {
    setFlag(kActive, on);
    notifyChanged(kTrackChanged);
}

bool MTrackEvent::setDataNode(MDataNode* node) {
    if (node == dataNode) return true;
    if (MDataNode* old = dataNode) {
        dataNode = nullptr;
        old->removeUser(this);
        old->release();
    }
    if (node) {
        node->addRef();
        dataNode = node;
        node->addUser(this);
    }
    return true;
}

void MTrackEvent::setRoot(MRoot* root) {
    if (root && (trackFlags & kWantsRootChanged) && !getRoot()) onRootChanged(true, root);
    if (connection) connection->setOwner(root);
    MEvent::setRoot(root);
}

void MTrackEvent::setParentNode(MDataNode* node) {
    if (trackFlags & kWantsRootChanged) {
        if (MRoot* root = getRoot()) onRootChanged(node != nullptr, root);
    }
    MEvent::setParentNode(node);
}

uint32 MTrackEvent::getInstanceCount() const {
    return isRootLevel() ? 1 : MEvent::getInstanceCount();
}

// --- track operations ---

bool MTrackEvent::isLocked() const {
    return (trackFlags & kPermanentLock) || isFrozen() || isEditLocked();
}

bool MTrackEvent::isEditLocked() const {
    return limitLocked || MEvent::isEditLocked();
}

bool MTrackEvent::recordFollowsSelection() const {
    MTrackEvent* parent = getParentTrack();
    return parent && parent != this && parent->recordFollowsSelection();
}

bool MTrackEvent::isRecordFollowSuppressed() const {
    return false;
}

bool MTrackEvent::setLaneNode(MDataNode* node) {
    if (node == laneNode) return false;
    if (MDataNode* old = laneNode) {
        laneNode = nullptr;
        old->removeUser(this);
        old->release();
    }
    if (node) {
        node->addRef();
        laneNode = node;
        node->addUser(this);
    }
    return true;
}

bool MTrackEvent::isLaneTrack() const {
    return false;
}

bool MTrackEvent::isFolder() const {
    return false;
}

MTrackEvent* MTrackEvent::getEnclosingFolder(bool outermost) const {
    MTrackEvent* found = nullptr;
    MDataNode* node = getParentNode();
    // A chain of holders that leads back to itself has no outermost folder: it ends where it
    // would repeat the track it began with.
    for (int32 guard = 0; node && guard < 4096; ++guard) {
        MEvent* owner = node->getPrimaryUser();
        if (!owner || owner == this) break;
        MTrackEvent* track = owner->isTrack() ? trackEventOf(owner) : nullptr;
        if (track && track->isFolder()) {
            if (!outermost) return track;
            found = track;
        }
        node = owner->getParentNode();
    }
    return found;
}

bool MTrackEvent::expandEnclosingFolders() {
    MDataNode* holder = getParentNode();
    MTrackEvent* owner = holder ? trackEventOf(holder->getPrimaryUser()) : nullptr;
    return owner && owner != this && owner->expandEnclosingFolders();
}

bool MTrackEvent::canRemove(int32 mode) const {
    if (mode == 1 && dataNode && dataNode->getEventCount() > 0) return false;
    if ((getFlags() & kNotMovable) || isFrozen()) return false;
    return true;
}

bool MTrackEvent::canRemoveTrack() const {
    return canEdit() && !(getFlags() & kNotSizable);
}

bool MTrackEvent::setTrack(MTrack* track) {
    replaceConnection(track);
    return true;
}

bool MTrackEvent::extendStartToLeftLocator(MEvent* event, MContext* context) {
    TGTransport* current = transport();
    if (!event || !context || !current || !current->isCycleEnabled()) return true;
    const double left = current->getLeftLocator().convertTo(gSecondsDomain);
    if (context->getEventStart(event) > left) context->setEventStartKeepEnd(event, left);
    return true;
}

bool MTrackEvent::fitEndToRightLocator(MEvent* event, MContext* context) {
    TGTransport* current = transport();
    if (!event || !context || !current || !current->isCycleEnabled()) return true;
    const double right = current->getRightLocator().convertTo(gSecondsDomain);
    const double eventStart = context->getEventStart(event);
    if (std::fabs(context->getEventEnd(event) - right) >= kLocatorTolerance)
        context->setEventLengthSeconds(event, right - eventStart);
    return true;
}

bool MTrackEvent::isFrozen() const {
    if (connection) {
        if (PDeviceNode* node = connection->getConnectedObject())
            return node->hasNodeFlag(PDeviceNode::kNodeFrozen);
    }
    const FIntIDAttribute* entry = findAttribute(EventAttributes::kFrozen);
    return entry && entry->getKind() == FAttributeValue::kInteger && entry->getInt() != 0;
}

FObject* MTrackEvent::getSoloClient() const {
    return nullptr;
}

bool MTrackEvent::isPlayable() const {
    return !(trackFlags & kNotPlayable);
}

FAttributes* MTrackEvent::getRoutingState() const {
    IMixerChannel* channel = mixerChannelOf(connection);
    if (!channel) return nullptr;
    auto* state = new (std::nothrow) FAttributes;
    if (state && !channel->getRoutingState(*state)) {
        state->release();
        return nullptr;
    }
    return state;
}

bool MTrackEvent::setRoutingState(FAttributes* attributes) {
    IMixerChannel* channel = attributes ? mixerChannelOf(connection) : nullptr;
    return channel && channel->setRoutingState(*attributes);
}

void MTrackEvent::onRootChanged(bool, MRoot*) {}

bool MTrackEvent::isRootLevel() const {
    if (getParentNode()) return false;
    MRoot* root = getRoot();
    return root && (root->getTempoTrackEvent() == this || root->getSignatureTrackEvent() == this);
}

TTempoTrack* MTrackEvent::getTempoMap() {
    return nullptr;
}

TSignatureTrack* MTrackEvent::getSignatureMap() {
    return nullptr;
}

MTrackEvent* MTrackEvent::getParentTrack() const {
    MDataNode* holder = getParentNode();
    if (!holder || !holder->hasNodeFlag(MDataNode::NodeLane)) return nullptr;
    return trackEventOf(holder->getPrimaryUser());
}

bool MTrackEvent::canMoveToNode(MDataNode* node) const {
    MDataNode* holder = getParentNode();
    if (!node || !holder) return false;
    if (std::string_view(node->getClassName()) != std::string_view(holder->getClassName())) return false;
    if (holder->hasNodeFlag(MDataNode::NodeLane) && node != holder) return false;
    return true;
}

double MTrackEvent::getEffectiveDelay() const {
    return connection ? connection->getDelay() + delay : delay;
}

bool MTrackEvent::isInPlaceEditing() const {
    const FIntIDAttribute* entry = findAttribute(kInPlaceId);
    return entry && entry->getKind() == FAttributeValue::kInteger && entry->getInt() > 0;
}

void MTrackEvent::setInPlaceEditing(bool on) {
    if (on)
        setAttributeInt(kInPlaceId, 1);
    else
        removeAttribute(kInPlaceId);
    notifyChanged(kTrackChanged);
}

void MTrackEvent::setTrackLoopActive(bool on) {
    setTrackFlag(kTrackLoopOn, on);
    loopHandler->publishSnapshot();
}

bool MTrackEvent::isTrackLoopActive() const {
    if (!(trackFlags & kTrackLoopOn)) return false;
    TGTransport* current = transport();
    return !current || current->getMode() != kTransportModeWithoutTrackLoops;
}

MTrackEventColorController* MTrackEvent::ensureColorController() {
    // A copy shares its source's controller until it needs one: then it makes its own, so that
    // what it hands out speaks for this track and never for a track that may be gone.
    if (!colorController || colorController->getTrack() != this) {
        if (colorController) colorController->release();
        colorController = new MTrackEventColorController(this);
    }
    return colorController;
}

void MTrackEvent::setChannelExtension(FObject* extension) {
    FObject* old = channelExtension;
    channelExtension = extension;
    if (old && old != extension) old->release();
}

void MTrackEvent::setDefaultTimeDomain(MTrackEvent* track, MRoot* root) {
    if (!track || !root) return;
    track->setTimeDomain(gSecondsDomain);
}

// --- loop range ---

MTrackEvent* MTrackEvent::laneOwner() const {
    if (!dataNode) return nullptr;
    MTrackEvent* owner = trackEventOf(dataNode->getPrimaryUser());
    return owner && owner != this ? owner : nullptr;
}

MTrackEvent* MTrackEvent::findRangeTarget() const {
    if (!isPlayable()) return nullptr;
    const MTrackEvent* target = this;
    // A lane's range lives on the track whose content it shows; a chain of lanes that leads
    // back to where it began has no such track.
    for (int32 guard = 0; target->isLaneTrack(); ++guard) {
        MTrackEvent* owner = target->laneOwner();
        if (!owner || owner == this || !owner->isPlayable() || guard >= 64) return nullptr;
        target = owner;
    }
    return const_cast<MTrackEvent*>(target);
}

void MTrackEvent::extendLoopRange(double rangeStart, double rangeEnd) {
    MTrackEvent* target = findRangeTarget();
    if (!target) return;
    if (target->loopStart > target->loopEnd) {
        target->loopStart = rangeStart;
        target->loopEnd = rangeEnd;
        return;
    }
    target->loopStart = std::fmin(target->loopStart, rangeStart);
    target->loopEnd = std::fmax(target->loopEnd, rangeEnd);
}

bool MTrackEvent::getLoopRange(double& rangeStart, double& rangeEnd) const {
    MTrackEvent* target = findRangeTarget();
    if (!target || !(target->loopStart < target->loopEnd)) return false;
    rangeStart = target->loopStart;
    rangeEnd = target->loopEnd;
    return true;
}

void MTrackEvent::clearLoopRange() {
    if (isLaneTrack()) {
        if (MTrackEvent* owner = laneOwner()) {
            owner->loopStart = 0.0;
            owner->loopEnd = -1.0;
        }
    }
    loopStart = 0.0;
    loopEnd = -1.0;
}

void MTrackEvent::pushLoopRangeToTrack() {
    if (!connection) return;
    double from = 0.0, to = 0.0;
    if (isPlayable()) {
        const MTrackEvent* source = this;
        if (isLaneTrack()) source = laneOwner();
        if (source && source->loopStart < source->loopEnd) {
            from = source->loopStart;
            to = source->loopEnd;
        }
    }
    connection->setLoopRange(from, to);
}
