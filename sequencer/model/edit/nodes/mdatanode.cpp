/*
 * Carries what nodes share: users above, events below, and the reporting of changes. An edit ends
 * in eventChanged, which sets update flags, asks for delivery on the first change since the last
 * one and widens the dirty ranges of the tracks that show the event; onChangeDelivered then
 * informs the primary track and clears the flags. Storage is left to derived classes: walks down
 * reach the events through newAccessor, while instance counts climb through the users. Priority
 * ranges and instance counts are cached behind node flags and worked out again once the flag is
 * cleared.
 */
#include "sequencer/model/edit/nodes/mdatanode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mnodepath.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/tlivemaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <vector>

CMOBJECT_REGISTER(MDataNode, CmObject, 0)

namespace {

// While this attribute exists the node has already reported a change; delivery removes it.
constexpr const char8* kUpdateContextList = "UpdateContextList";
constexpr const char8* kMaxPrio = "MaxPrio";
constexpr const char8* kMinPrio = "MinPrio";

// An accessor of the node for one walk, released when the walk ends.
class AccessorHold {
public:
    // newAccessor gives null for a node without event storage; next() then returns null at once
    // and the walk is empty.
    AccessorHold(MDataNode& node, int32 mode) : accessor(node.newAccessor(mode)) {}
    ~AccessorHold() {
        if (accessor) accessor->release();
    }
    AccessorHold(const AccessorHold&) = delete;
    AccessorHold& operator=(const AccessorHold&) = delete;

    MEvent* next() { return accessor ? accessor->next() : nullptr; }

private:
    MAccessor* accessor;
};

// The user as a track event, or null.
MTrackEvent* userTrackEvent(MEvent* user) {
    return user && user->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(user) : nullptr;
}

} // namespace

MDataNode::MDataNode(const char16* name) : name(name) {}

MDataNode::MDataNode(const MDataNode& other)
    : CmObject(other), name(other.name), timeDomain(other.timeDomain),
      nodeFlags(other.getNodeFlags() & kCopiedNodeFlags) {
    copyAttributeList(&attributes, other.attributes);
}

MDataNode::~MDataNode() {
    if (attributes) attributes->release();
}

CmObject* MDataNode::clone() const {
    return new MDataNode(*this);
}

void MDataNode::notifyChanged(int32 message) {
    notifyChangedLater(message);
}

// A node that the root does not queue has its change delivered on the spot; without a root the
// base class handles the message.
void MDataNode::notifyChangedLater(int32 message) {
    if (!root) {
        CmObject::notifyChangedLater(message);
        return;
    }
    if (!root->queueNode(this)) onChangeDelivered(message);
}

// Without a root, or while it loads, changes are simply forgotten. Otherwise the track gets its
// message first, while updateFlags still say what changed, and the clearing follows under the
// write lock. Removing the context list lets the next eventChanged report again.
void MDataNode::onChangeDelivered(int32) {
    if (!root || root->isLoading()) {
        updateFlags = 0;
        return;
    }
    MTrackEvent* track = userTrackEvent(getPrimaryUser());
    if (track) {
        FMessage done(MTrackEvent::kUpdateDone);
        done.setObject(MTrackEvent::kNodeAttribute, this, 0);
        track->handleMessage(&done);
    }
    root->lockWrite();
    if (track) track->clearDirtyRange();
    updateFlags = 0;
    removeAttributeValue(attributes, kUpdateContextList);
    root->unlockWrite();
}

void MDataNode::setName(const char16* text) {
    String newName(text);
    if (newName.compare(name, ConstString::kCaseSensitive) == 0) return;
    name = newName;
    setDirty(UpdateEvents | UpdateName);
    notifyChanged(1);
}

const String& MDataNode::getName() const {
    return name;
}

int32 MDataNode::getEventCount() const {
    return 0;
}

MEvent* MDataNode::getEventAt(int32) {
    return nullptr;
}

MAccessor* MDataNode::newAccessor(int32) {
    return nullptr;
}

// The flags are set in every case; the early returns skip the notification and the range report.
// The first change since the last delivery stores the list and notifies, and later ones just widen
// the ranges.
void MDataNode::eventChanged(MEvent* event, bool contentChanged) {
    setDirty(contentChanged ? UpdateEvents | UpdateContent : uint32(UpdateEvents));
    MEvent* primary = getPrimaryUser();
    if (primary && primary->isTrack()) {
        setDirty(UpdateTrackContent);
        MTrackEvent* track = userTrackEvent(primary);
        if (track && !track->acceptsDirtyRanges()) return;
    }
    if (!hasNodeFlag(NodeReportsChanges) || !root || root->areUpdatesSuspended()) return;

    FStringIDAttribute* cell = findAttributeValue(attributes, kUpdateContextList);
    CmObject* cached = cell ? cell->getObject() : nullptr;
    if (!cached || !cached->isTypeOf("CmLinkedList")) {
        auto* list = new CmLinkedList;
        list->setOwnership(CmContainer::kSharing);
        // The list marks the node as reported until the change is delivered: never stored, never
        // copied with the node.
        setAttributeValueObject(&attributes, kUpdateContextList, list, 1,
                                FAttributeValue::kCreateNotStored | FAttributeValue::kCreateNotCopied);
        notifyChanged(1);
    }
    // The contexts are collected for each change and not kept: a context holds its event, and a
    // node keeping the contexts of its own users would keep itself and its project alive when the
    // project goes before the change is delivered.
    CmLinkedList contexts;
    contexts.setOwnership(CmContainer::kSharing);
    collectUpdateContexts(contexts);
    reportChangeRange(event, contexts);
    contexts.removeAll();
}

const TTimeDomain& MDataNode::getTimeDomain() const {
    return timeDomain;
}

TTimeDomain& MDataNode::getTimeDomain() {
    return timeDomain;
}

void MDataNode::setTimeDomain(const TTimeDomain& domain) {
    timeDomain = domain;
}

bool MDataNode::contextsChanged() {
    setDirty(UpdateContexts);
    notifyChanged(1);
    return true;
}

bool MDataNode::resetContexts() {
    removeAttributeValue(attributes, kUpdateContextList);
    if (root && !root->isLoading()) {
        setDirty(UpdateContexts);
        notifyChanged(1);
    }
    return true;
}

bool MDataNode::removeEvent(MEvent*) {
    return false;
}

bool MDataNode::addEvent(MEvent*) {
    return false;
}

// Order matters: root is null while onChangeDelivered runs, so that call cannot message a track or
// take a lock. The new root is in place before the events receive theirs and before
// placementChanged.
void MDataNode::setRoot(MRoot* newRoot) {
    if (newRoot == root) return;
    // Leaving a root, also for another one: the old root must not keep the node in its queue.
    if (root) {
        root->forgetNode(this);
        root = nullptr;
    }
    // Changes made while detached are dropped (no root is set, so only the flags go).
    if (newRoot) onChangeDelivered(1);
    root = newRoot;
    if (root && timeDomain.type == TTimeDomain::kMusicalTicks)
        timeDomain.setMusical(root->getTempoTrack(), root->getSignatureTrack(), TTimeDomain::kMusicalTicks);
    {
        AccessorHold walk(*this, kUnlocked);
        while (MEvent* event = walk.next()) event->setRoot(root);
    }
    if (root) placementChanged();
}

void MDataNode::flushTrackUpdates() {
    MEvent* primary = getPrimaryUser();
    if (primary && primary->isTrack()) primary->notify(this, 1);
    if (!(updateFlags & UpdateDomain)) return;
    // Upward through the users: tracks forget their dirty ranges, other users lead to the node
    // that holds them. Each node is visited once, so shared nodes cost nothing twice.
    std::vector<MDataNode*> work{this};
    // The list grows during the loop, so it is walked by index; an iterator would be invalidated
    // by push_back. The climb stops at tracks and goes on through the holding nodes of other
    // users.
    for (size_t i = 0; i < work.size(); i++) {
        for (CmLinkedListIterator it(&work[i]->users); !it.isDone();) {
            auto* user = static_cast<MEvent*>(it.next());
            if (MTrackEvent* track = userTrackEvent(user)) {
                track->clearDirtyRange();
            } else if (MDataNode* holder = user->getParentNode()) {
                if (std::find(work.begin(), work.end(), holder) == work.end()) work.push_back(holder);
            }
        }
    }
}

// Acquire and release must come in pairs with the same kind and the same root in place; a node
// without a root locks nothing, and neither does any other kind.
void MDataNode::lockRoot(int32 kind, bool acquire) {
    if (!root) return;
    if (kind == kReaderLock)
        acquire ? root->lockRead() : root->unlockRead();
    else if (kind == kWriterLock)
        acquire ? root->lockWrite() : root->unlockWrite();
}

// Only records the bits; telling others is left to the caller's notifyChanged. UpdateInstances
// also voids the cached count, so countInstances sums again.
void MDataNode::setDirty(uint32 bits) {
    updateFlags |= bits;
    if (bits & UpdateInstances) setNodeFlags(NodeCountCached, false);
}

// The instance count is a sum over the users, so adding or removing one voids the cached value.
void MDataNode::addUser(MEvent* user) {
    if (!user) return;
    users.append(user);
    setNodeFlags(NodeCountCached, false);
}

void MDataNode::removeUser(MEvent* user) {
    if (!user) return;
    users.removeObject(user);
    setNodeFlags(NodeCountCached, false);
}

MEvent* MDataNode::getPrimaryUser() const {
    return static_cast<MEvent*>(users.getFirst());
}

// Holding node and root are set before the change is reported, so whoever is told finds the event
// in place. For an event being recorded, or in a quiet node, UpdateEvents and UpdateList are still
// set but UpdateContent is not.
void MDataNode::eventAdded(MEvent* event) {
    if (!event) return;
    event->setParentNode(this);
    if (root) event->setRoot(root);
    // The new event may lie outside the cached range, so the next priority query scans again.
    setNodeFlags(NodePriorityCached, false);
    if (!event->isRecording() && !hasNodeFlag(NodeQuiet)) setDirty(UpdateContent);
    setDirty(UpdateEvents | UpdateList);
    eventChanged(event, false);
    tellPlacementBelow(event);
}

void MDataNode::eventRemoved(MEvent* event) {
    if (!event) return;
    // An event held by another node keeps its holding node.
    if (event->getParentNode() == this) event->setParentNode(nullptr);
    if (!event->isRecording() && !hasNodeFlag(NodeQuiet)) setDirty(UpdateContent);
    setDirty(UpdateEvents | UpdateList);
    eventChanged(event, false);
    tellPlacementBelow(event);
}

void MDataNode::tellPlacementBelow(MEvent* event) {
    if (!root || !root->isQueueingChanges()) return;
    // Each node once: nodes shared by several events (a clip played twice, a shared part) and
    // a loop of holders a forged file can make cost one visit.
    std::vector<MDataNode*> work;
    std::unordered_set<MDataNode*> reached;
    auto reach = [&](MEvent* from) {
        const int32 extras = from->countExtraNodes();
        // Index -1 stands for the main data node, 0 and up for the extra ones: with two extras the
        // loop takes getDataNode, extra 0 and extra 1.
        for (int32 i = -1; i < extras; ++i) {
            MDataNode* node = i < 0 ? from->getDataNode() : from->getExtraNode(i);
            if (node && reached.insert(node).second) work.push_back(node);
        }
    };
    reach(event);
    // Goes by index, since reach appends to work as the walk goes down. If two events of node A
    // share node B, work becomes A, B and B is told once.
    for (size_t i = 0; i < work.size(); ++i) {
        MDataNode* node = work[i];
        node->placementChanged();
        AccessorHold walk(*node, kUnlocked);
        while (MEvent* below = walk.next()) reach(below);
    }
}

namespace {
// Empty tags that give the three recursive walks different MNodePathStep types.
struct InstanceCountWalk;
struct InstancesChangedWalk;
struct DirtyDeepWalk;
// Set when a count came round a loop of holders; read and cleared by the outermost count.
thread_local bool instanceCountLoopSeen = false;
} // namespace

// Each user answers with its own instance count and the node adds them: users placed 2 and 3 times
// give 5, no users give 0.
int32 MDataNode::countInstances() {
    if (hasNodeFlag(NodeCountCached)) return cachedInstanceCount;
    // A node reached again on its own climb lies in a loop of holders, which places it nowhere
    // in the project: it adds no instance there.
    MNodePathStep<InstanceCountWalk> step(this);
    if (!step.isNew()) {
        instanceCountLoopSeen = true;
        return 0;
    }
    int64 sum = 0;
    for (CmLinkedListIterator it(&users); !it.isDone();)
        sum += static_cast<MEvent*>(it.next())->getInstanceCount();
    // The sum is 64 bits wide and capped: two users with 2,000,000,000 each come to 4,000,000,000
    // and are stored as 2,147,483,647.
    const int32 count = int32(std::min<int64>(sum, INT32_MAX));
    // Read before the outermost step clears it; inner counts leave it set, so the counts still
    // open further out also go uncached.
    const bool loop = instanceCountLoopSeen;
    if (step.isOutermost()) instanceCountLoopSeen = false;
    // A count taken around a loop depends on where the climb began: it is not kept.
    if (loop) return count;
    cachedInstanceCount = count;
    setNodeFlags(NodeCountCached, true);
    return cachedInstanceCount;
}

void MDataNode::instancesChanged() {
    MNodePathStep<InstancesChangedWalk> step(this);
    if (!step.isNew()) return;
    // This node's count is voided before the nodes below are visited, since theirs are built on it
    // and a recount must not meet the old value.
    setDirty(UpdateInstances);
    notifyChanged(1);
    AccessorHold walk(*this, kUnlocked);
    while (MEvent* event = walk.next()) {
        MDataNode* content = event->getDataNode();
        if (!content) break;
        content->instancesChanged();
    }
}

void MDataNode::setDirtyDeep(uint32 bits) {
    MNodePathStep<DirtyDeepWalk> step(this);
    if (!step.isNew()) return;
    setDirty(bits);
    notifyChanged(1);
    // The extent of the change is not known here, so the whole time line of the primary track is
    // marked, if that track takes ranges.
    if (bits & UpdateEvents) {
        MTrackEvent* track = userTrackEvent(getPrimaryUser());
        if (track && track->acceptsDirtyRanges()) track->extendDirtyRange(0.0, kTimelineEnd);
    }
    AccessorHold walk(*this, kUnlocked);
    while (MEvent* event = walk.next())
        if (MDataNode* content = event->getDataNode()) content->setDirtyDeep(bits);
}

bool MDataNode::readPriorityAttribute(const char8* key, int64& value) const {
    FStringIDAttribute* cell = findAttributeValue(attributes, key);
    if (!cell) return false;
    value = cell->getInt();
    return true;
}

// The cached value is checked against the limits because nextMaxPriority can push it past
// kHighestPriority. Such a value voids the cache, and the rescan renumbers the events if one of
// them really lies outside.
int32 MDataNode::getMaxPriority() {
    int64 value = 0;
    if (hasNodeFlag(NodePriorityCached)) {
        if (!readPriorityAttribute(kMaxPrio, value) || value > kHighestPriority || value < INT32_MIN)
            setNodeFlags(NodePriorityCached, false);
        else
            return int32(value);
    }
    updatePriorityRange();
    return readPriorityAttribute(kMaxPrio, value) ? int32(value) : 0;
}

// Mirror of getMaxPriority: here nextMinPriority can carry the cached value below kLowestPriority.
int32 MDataNode::getMinPriority() {
    int64 value = 0;
    if (hasNodeFlag(NodePriorityCached)) {
        if (!readPriorityAttribute(kMinPrio, value) || value < kLowestPriority || value > INT32_MAX)
            setNodeFlags(NodePriorityCached, false);
        else
            return int32(value);
    }
    updatePriorityRange();
    return readPriorityAttribute(kMinPrio, value) ? int32(value) : 0;
}

// The new value is stored at once, so with a maximum of 7 two calls in a row give 8 and 9 even if
// no event uses 8 yet. On an empty node the first call gives 1.
int32 MDataNode::nextMaxPriority() {
    int32 priority = getMaxPriority() + 1;
    setAttributeValueInt(&attributes, kMaxPrio, priority);
    return priority;
}

int32 MDataNode::nextMinPriority() {
    int32 priority = getMinPriority() - 1;
    setAttributeValueInt(&attributes, kMinPrio, priority);
    return priority;
}

void MDataNode::updatePriorityRange() {
    bool empty = getEventCount() == 0;
    // An empty node gets 0 to 0; otherwise the extremes start reversed so that the first event
    // sets both.
    int32 highest = empty ? 0 : INT32_MIN;
    int32 lowest = empty ? 0 : INT32_MAX;
    bool outOfRange = false;
    {
        AccessorHold read(*this, kRead);
        while (MEvent* event = read.next()) {
            int32 priority = event->getPriority();
            if (priority < kLowestPriority || priority > kHighestPriority) {
                outOfRange = true;
                break;
            }
            highest = std::max(highest, priority);
            lowest = std::min(lowest, priority);
        }
    }
    if (outOfRange) {
        // Renumber 0, 1, ... keeping the order: equal priorities stay equal.
        std::vector<int32> distinct;
        {
            AccessorHold read(*this, kRead);
            while (MEvent* event = read.next()) distinct.push_back(event->getPriority());
        }
        // Sorting and removing repeats makes the position in this list the new priority: 40, 9, 9,
        // 5 give the list 5, 9, 40 and become 2, 1, 1, 0.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        AccessorHold write(*this, kUnlocked);
        while (MEvent* event = write.next()) {
            auto at = std::lower_bound(distinct.begin(), distinct.end(), event->getPriority());
            event->setPriority(int32(at - distinct.begin()));
        }
        lowest = 0;
        highest = int32(distinct.size()) - 1;
    }
    setAttributeValueInt(&attributes, kMinPrio, lowest);
    setAttributeValueInt(&attributes, kMaxPrio, highest);
    setNodeFlags(NodePriorityCached, true);
}

// A point event acts from the previous one of its class to the next. With points at 0, 4 and 8,
// the one at 4 gives 0 to 8; the one at 8 with upperBound 100 gives 4 to 100.
void MDataNode::getChangeRange(MEvent* event, double upperBound, double& start, double& end) {
    start = event->getStart();
    if (!event->isPointEvent()) {
        end = start + event->getLength();
        return;
    }
    MEvent* previous = event->previousOfSameClass();
    MEvent* next = event->nextOfSameClass();
    // Uses the event's own start, so it must come before start is replaced by the previous
    // point's.
    end = next ? next->getStart() : std::max(upperBound, start);
    start = previous ? previous->getStart() : 0.0;
}

void MDataNode::collectUpdateContexts(CmLinkedList& list) {
    MContext::getNodeContexts(this, list);
}

// Each context places the event on its own track, so one edit in a shared node can widen several
// tracks, each by its own range.
void MDataNode::reportChangeRange(MEvent* event, CmLinkedList& contexts) {
    if (!event) return;
    for (CmLinkedListIterator it(&contexts); !it.isDone();) {
        CmObject* entry = it.next();
        if (!entry || !entry->isTypeOf("MContext")) continue;
        auto* context = static_cast<MContext*>(entry);
        MTrackEvent* track = context->getTrack();
        if (!track) continue;
        double rangeStart = context->getEventStart(event);
        double rangeEnd = 0.0;
        if (!event->isPointEvent()) {
            rangeEnd = context->getEventEnd(event);
        } else {
            // A point's effect lasts from the previous one of its class to the next one.
            MEvent* previous = event->previousOfSameClass();
            MEvent* next = event->nextOfSameClass();
            rangeEnd = next ? context->getEventStart(next) : std::max(kTimelineEnd, rangeStart);
            rangeStart = previous ? context->getEventStart(previous) : 0.0;
        }
        // A NaN could pass through std::min and std::max into the track's range, so that context
        // is left out.
        if (std::isnan(rangeStart) || std::isnan(rangeEnd)) continue;
        track->extendDirtyRange(std::min(rangeStart, rangeEnd), std::max(rangeStart, rangeEnd));
    }
}

// Ticks and bars alike carry their two maps: a bars domain has no period to write.
bool MDataNode::saveLocalDomain(CmArchive& archive) const {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(timeDomain.type)) return false;
    if (timeDomain.isMusical())
        return stream->writeUInt64(TLiveMaps::keyOf(timeDomain.tempoTrack)) &&
               stream->writeUInt64(TLiveMaps::keyOf(timeDomain.signatureTrack));
    // The rate is written, not the period: a period of 0.5 becomes 2.0, and loadLocalDomain hands
    // the number straight to setType.
    return stream->writeDouble(1.0 / timeDomain.period);
}

bool MDataNode::loadLocalDomain(CmArchive& archive, TTimeDomain& domain) {
    FStream* stream = archive.getStream();
    int32 type = 0;
    if (!stream || !stream->readInt32(type)) return false;
    if (TTimeDomain::isMusicalType(type)) {
        uint64 tempoKey = 0;
        uint64 signatureKey = 0;
        if (!stream->readUInt64(tempoKey) || !stream->readUInt64(signatureKey)) return false;
        // Keys name maps of this process that are still alive; a key of a map that has gone (or
        // never was) finds nothing, and the domain falls back to seconds.
        TTempoTrack* tempo = TLiveMaps::findTempoTrack(tempoKey);
        TSignatureTrack* signature = TLiveMaps::findSignatureTrack(signatureKey);
        const bool found = tempo && signature;
        if (found)
            domain.setMusical(tempo, signature, type);
        else
            domain.setType(TTimeDomain::kSeconds, 1.0);
        // Each lookup hands over a reference, dropped here once setMusical has used the maps; if
        // only one map was found it is released too.
        if (tempo) tempo->release();
        if (signature) signature->release();
        return found;
    }
    double rate = 0.0;
    if (!stream->readDouble(rate)) return false;
    // Beyond zero, negative, infinite and NaN rates this refuses one so small that its reciprocal
    // overflows, such as 1e-310.
    if (!std::isfinite(rate) || rate <= 0.0 || !std::isfinite(1.0 / rate)) return false;
    domain.setType(type, rate);
    return true;
}

// Values are read into locals, so a stream error leaves name and domain as they were. Save and
// load choose the domain's form by the same kCopy flag, so both must run with the same setting.
bool MDataNode::load(CmArchive& archive) {
    setNodeFlags(NodePriorityCached, false);
    String loadedName;
    if (!loadedName.readFromArchive(archive)) {
        archive.checkStream();
        return false;
    }
    TTimeDomain loadedDomain(timeDomain);
    const bool domainRead = (CopyModeFlags::restoreMode & CopyModeFlags::kCopy)
                                ? loadLocalDomain(archive, loadedDomain)
                                : loadedDomain.load(archive);
    if (archive.checkStream() != 0) return false;
    // A domain that could not be read keeps the node's name; the domain is what its reader left
    // (unchanged, or seconds when the maps it names are missing).
    timeDomain = loadedDomain;
    if (!domainRead) return false;
    name = loadedName;
    return true;
}

bool MDataNode::save(CmArchive& archive) {
    if (!name.writeToArchive(archive)) {
        archive.checkStream();
        return false;
    }
    const bool written = (CopyModeFlags::restoreMode & CopyModeFlags::kCopy) ? saveLocalDomain(archive)
                                                                             : timeDomain.save(archive);
    // checkStream stands first so that it also runs when the domain could not be written.
    return archive.checkStream() == 0 && written;
}

// The parameter hides the node's own attributes member, which is not stored here. An empty name
// leaves no entry, and restoreAttributes turns a missing entry back into an empty name.
bool MDataNode::storeAttributes(FAttributes& attributes) {
    if (!name.isEmpty()) attributes.setString("Name", name);
    return timeDomain.storeAttributes(attributes, "Domain");
}

bool MDataNode::restoreAttributes(FAttributes& attributes) {
    setNodeFlags(NodePriorityCached, false);
    String restored;
    if (!attributes.getString("Name", restored)) restored.assign(static_cast<const char16*>(nullptr));
    name = restored;
    return timeDomain.restoreAttributes(attributes, "Domain");
}
