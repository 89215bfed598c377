#include "sequencer/model/project/mtrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/ttimedomain.h"

#include <cmath>

CMOBJECT_REGISTER(MTrackEvent, MEvent, 2)

namespace {

constexpr const char8* kHeightKey = "Height";
constexpr const char8* kDelayKey = "Delay";

// Event attribute ids: four characters, the first in the lowest byte.
constexpr int32 fourCC(const char (&code)[5]) {
    return int32(uint32(uint8(code[0])) | uint32(uint8(code[1])) << 8 | uint32(uint8(code[2])) << 16 |
                 uint32(uint8(code[3])) << 24);
}
constexpr int32 kColorId = fourCC("Colr");
constexpr int32 kLanesEnabledId = fourCC("LExp");
constexpr int32 kOldLanesEnabledId = fourCC("Auto");
constexpr int32 kDropCacheId = fourCC("DrpC");

// Loaded tracks never keep these: the remembered mute and the active-lane mark.
constexpr uint32 kClearedOnLoad = MEvent::kRememberedMute | MEvent::kActive;

// A delay that is not a finite number would make every time of the track's events one too.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

MTrackEvent* asTrackEvent(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

} // namespace

MTrackEvent::MTrackEvent() = default;

MTrackEvent::MTrackEvent(MDataNode* node) {
    setDataNode(node);
}

MTrackEvent::MTrackEvent(const MTrackEvent& other)
    : MEvent(other), height(other.height), trackFlags(other.trackFlags), start(other.start),
      length(other.length), delay(other.delay), loopStart(other.loopStart), loopEnd(other.loopEnd) {
    setDataNode(other.dataNode);
}

MTrackEvent::~MTrackEvent() {
    setDataNode(nullptr);
}

CmObject* MTrackEvent::clone() const {
    return new MTrackEvent(*this);
}

bool MTrackEvent::storeAttributes(FAttributes& attributes) {
    bool done = MEvent::storeAttributes(attributes);
    if (!(CopyModeFlags::storeMode & CopyModeFlags::kOmitHeight) && height != 0 && height != kDefaultHeight)
        attributes.setInt(kHeightKey, height);
    if (delay != 0.0) attributes.setFloat(kDelayKey, delay);
    return done;
}

bool MTrackEvent::restoreAttributes(FAttributes& attributes) {
    if (!MEvent::restoreAttributes(attributes)) return false;
    if (!(CopyModeFlags::storeMode & CopyModeFlags::kOmitHeight)) {
        int32 stored = 0;
        if (!attributes.getInt(kHeightKey, stored)) stored = 0;
        height = stored == 0 ? kDefaultHeight : stored;
    }
    double stored = 0.0;
    delay = attributes.getFloat(kDelayKey, stored) ? finiteOrZero(stored) : 0.0;
    return true;
}

bool MTrackEvent::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    bool done = MEvent::save(archive);
    // Kept only while the event part is written.
    removeAttribute(kDropCacheId);
    removeAttribute(kLanesEnabledId);
    // No track connection yet: its reference is written as null.
    done = archive.writeObject(nullptr) && done;
    stream->writeInt32(height);
    stream->writeDouble(delay);
    done = archive.writeObject(nullptr) && done;
    return done && archive.checkStream() == 0;
}

bool MTrackEvent::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The class version belongs to this class: read it before the event part reads its own.
    const int32 version = archive.getVersion();
    if (version != 1 && version != 2) return false;
    if (!MEvent::load(archive)) return false;
    setFlags(getFlags() & ~kClearedOnLoad);

    // Whatever stands in the connection's place is read and dropped: connections come with the
    // track model.
    if (CmObject* connection = archive.readObject("MTrack")) connection->release();
    int32 storedHeight = 0;
    if (version == 1) {
        uint32 color = 0;
        if (!stream->readUInt32(color) || !stream->readInt32(storedHeight)) return false;
        if (color != 0) setAttributeInt(kColorId, int64(color));
        height = storedHeight;
    } else {
        double storedDelay = 0.0;
        if (!stream->readInt32(storedHeight) || !stream->readDouble(storedDelay)) return false;
        height = storedHeight;
        delay = finiteOrZero(storedDelay);
        // The reserved object is handed to the archive, which releases it with itself.
        if (CmObject* reserved = archive.readObject("MAutomationNode")) {
            archive.retainObject(reserved);
            reserved->release();
        }
    }
    // The lanes' state travels as an event attribute; lanes come with the track model.
    removeAttribute(kOldLanesEnabledId);
    removeAttribute(kLanesEnabledId);
    return archive.checkStream() == 0;
}

int32 MTrackEvent::handleMessage(FMessage* message) {
    if (!message) return 0;
    // Both are answered by the track's event controller, which the event model adds later; the
    // base track consumes neither.
    if (message->isMessage(kUpdateDone) || message->isMessage(kWriteAccessInRecord)) return 0;
    return MEvent::handleMessage(message);
}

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
    MEvent::setRoot(root);
}

void MTrackEvent::setParentNode(MDataNode* node) {
    if (trackFlags & kWantsRootChanged) {
        if (MRoot* root = getRoot()) onRootChanged(node != nullptr, root);
    }
    MEvent::setParentNode(node);
}

bool MTrackEvent::isLocked() const {
    return (trackFlags & kPermanentLock) || isFrozen() || isEditLocked();
}

bool MTrackEvent::isFrozen() const {
    return false;
}

bool MTrackEvent::isLaneTrack() const {
    return false;
}

bool MTrackEvent::isPlayable() const {
    return !(trackFlags & kNotPlayable);
}

void MTrackEvent::pushLoopRangeToTrack() {}

void MTrackEvent::onRootChanged(bool, MRoot*) {}

bool MTrackEvent::isRootLevel() const {
    if (getParentNode()) return false;
    MRoot* root = getRoot();
    return root && (root->getTempoTrackEvent() == this || root->getSignatureTrackEvent() == this);
}

uint32 MTrackEvent::getInstanceCount() const {
    return isRootLevel() ? 1 : MEvent::getInstanceCount();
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
    return asTrackEvent(holder->getPrimaryUser());
}

MTrackEvent* MTrackEvent::findRangeTarget() const {
    if (!isPlayable()) return nullptr;
    const MTrackEvent* target = this;
    // Lanes may sit in lanes; a chain that leads back to where it began has no owner.
    while (target->isLaneTrack()) {
        MTrackEvent* parent = target->getParentTrack();
        if (!parent || parent == target || parent == this || !parent->isPlayable()) return nullptr;
        target = parent;
    }
    return const_cast<MTrackEvent*>(target);
}

void MTrackEvent::extendDirtyRange(double rangeStart, double rangeEnd) {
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

bool MTrackEvent::getDirtyRange(double& rangeStart, double& rangeEnd) const {
    MTrackEvent* target = findRangeTarget();
    if (!target || !(target->loopStart < target->loopEnd)) return false;
    rangeStart = target->loopStart;
    rangeEnd = target->loopEnd;
    return true;
}

void MTrackEvent::clearDirtyRange() {
    if (isLaneTrack()) {
        MTrackEvent* parent = getParentTrack();
        if (parent && parent != this) {
            parent->loopStart = 0.0;
            parent->loopEnd = -1.0;
        }
    }
    loopStart = 0.0;
    loopEnd = -1.0;
}
