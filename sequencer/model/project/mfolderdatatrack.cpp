/*
 * Summarises the tracks inside a folder as blocks on a data track. A full rebuild walks the child
 * tracks through nested contexts, feeds their material events into a merge index that joins
 * overlapping ones into ranges, and replaces the old blocks with one per range. Blocks carry the
 * list of events they cover, which the mute-only refresh uses in place of another walk. Changes
 * arrive through notify; a recording child stops the rebuild, keeps the old blocks and leaves the
 * track waiting until recordStopped posts a rebuild message. The display mode is shared by all
 * data tracks and set from a preference.
 */
#include "sequencer/model/project/mfolderdatatrack.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mfolderhandler.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackkinds.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <typeinfo>
#include <unordered_set>

CMOBJECT_REGISTER(MFolderDataEvent, MEvent, 1)
CMOBJECT_REGISTER(MFolderDataTrack, MTrackEvent, 1)

namespace {

// One mode for the whole process; isDataShown reads it at each rebuild, so a change shows only
// after one.
int32 showDataMode = MFolderDataTrack::kAlwaysShowData;

// The change a node announces for its events.
constexpr int32 kFolderDataChanged = 1;
// Update flags of the child list that the data track answers.
constexpr uint32 kExpandFlag = 0x400;
constexpr uint32 kTrackContentFlag = MDataNode::UpdateTrackContent;
constexpr uint32 kContentOrEvents = MDataNode::UpdateContent | MDataNode::UpdateEvents;
constexpr uint32 kRedrawFlags = 0x806;

MFolderTrack* folderOf(MEvent* event) {
    return event && event->isTypeOf("MFolderTrack") ? static_cast<MFolderTrack*>(event) : nullptr;
}

MFolderDataTrack* dataTrackOf(CmObject* object) {
    return object && object->isTypeOf("MFolderDataTrack") ? static_cast<MFolderDataTrack*>(object) : nullptr;
}

MFolderDataEvent* blockOf(CmObject* object) {
    return object && object->isTypeOf("MFolderDataEvent") ? static_cast<MFolderDataEvent*>(object) : nullptr;
}

// Material is what plays: time signatures, markers and cycle markers only structure the time.
bool isFolderMaterial(MEvent* event) {
    return !event->isPointEvent() && !event->isTypeOf("MRangeMarkerEvent") &&
           !event->isTypeOf("MMarkerEvent");
}

bool isMusicalDomain(const TTimeDomain& domain) {
    return domain.type == TTimeDomain::kMusicalTicks;
}

// Whether a child track takes part in the summary: hidden tracks and tempo and signature tracks
// do not.
bool summarises(MTrackEvent* track) {
    // Asked at each level of the walk, so a hidden nested folder leaves out its whole content too.
    return !track->isHidden() && !(track->getTrackFlags() & MTrackEvent::kNoTrackNumber);
}

bool sameEdge(double a, double b) {
    // Strictly below the tolerance, so two edges exactly kEdgeTolerance apart count as different.
    return std::fabs(a - b) < MFolderDataTrack::kEdgeTolerance;
}

// +1 for each muted covered event, -1 for each other one; the block is muted above 0.
bool mostlyMuted(const MContextCandidateList& covered) {
    // Three muted and two audible events give 1 and mute the block; two of each give 0 and leave
    // it audible. MFolderRange::tally keeps the same balance while a rebuild merges.
    int32 count = 0;
    for (int32 group = 0; group < covered.groupCount(); ++group)
        for (int32 index = 0; index < covered.eventCount(group); ++index)
            count += covered.eventAt(group, index)->isMuted() ? 1 : -1;
    return count > 0;
}

} // namespace

// The ranges of one rebuild, found by their starts: an event is compared only with the ranges
// that can reach it (those starting no earlier than the longest range before it), so that a
// rebuild over many blocks does not compare every event with every block. Taking part and the
// order of the ranges (the first made absorbs the event, the later ones are folded into it) are
// as if every range were compared in the order they were made.
struct MFolderMergeIndex {
    MFolderMergeIndex() = default;
    MFolderMergeIndex(const MFolderMergeIndex&) = delete;
    MFolderMergeIndex& operator=(const MFolderMergeIndex&) = delete;
    ~MFolderMergeIndex() {
        // Releases the ranges still held, which is the case when a recording ends the rebuild
        // early; after takeInOrder there are none.
        for (auto& entry : byStart) entry.second->release();
    }

    void insert(MFolderRange* range) {
        // Takes over the caller's reference. maxLength only grows, even when long ranges are
        // folded away; a value too large widens the search in merge but misses nothing.
        byStart.emplace(range->start, range);
        maxLength = std::max(maxLength, range->end - range->start);
    }

    // Whether the range [g, l] takes part for the event [a, e].
    static bool takesPart(double g, double l, double a, double e) {
        // Range [0, 8] and event [4, 12] overlap by 4, as much as their starts differ, so they
        // join. Event [6, 12] overlaps by 2 against differences of 6 and 4 and, with a tolerance
        // below 2, stays out. Event [8, 12] only touches the range and stays out as well.
        if (l < a || g > e) return false;
        const double overlap = std::min(l, e) - std::max(g, a);
        if (!(overlap > 0.0)) return false;
        // Containment in either direction joins however short the overlap is: event [10, 11]
        // belongs to range [0, 100] although the edges differ by 10 and 89.
        const bool contains = (g <= a && l >= e) || (a <= g && e >= l);
        return contains || overlap + MFolderDataTrack::kEdgeTolerance >= std::fabs(g - a) ||
               overlap + MFolderDataTrack::kEdgeTolerance >= std::fabs(l - e);
    }

    void merge(MEvent* event, MContext* context, double a, double e) {
        // A rebuild meets the events of one context together; a run counts each such stretch.
        // The first run of a context that no earlier run had lets a range that has taken nothing
        // in this run append the event as a new group without searching its groups (the only
        // way a range gets a context's group is by taking an event of it, or by folding in a
        // range that did, which happens only while taking an event of the same run).
        if (context != runContext) {
            runContext = context;
            ++run;
            // insert tells whether the context is new. For contexts met as A, B, A the third run
            // is not fresh, as ranges may already hold a group of A.
            freshRun = seenContexts.insert(context).second;
        }
        hits.clear();
        // Walks back from the last range that starts at or before e. No range is longer than
        // maxLength, so one starting before a - maxLength ends before a, and so do all the earlier
        // ones; hence the break.
        auto at = byStart.upper_bound(e);
        while (at != byStart.begin()) {
            --at;
            MFolderRange* range = at->second;
            if (range->start < a - maxLength - MFolderDataTrack::kEdgeTolerance) break;
            if (takesPart(range->start, range->end, a, e)) hits.push_back(at);
        }
        if (hits.empty()) {
            auto* range = new MFolderRange(a, e, event, context);
            // order is the age of the range and decides below which one absorbs the others.
            range->order = nextOrder++;
            range->lastRun = run;
            insert(range);
            return;
        }
        std::sort(hits.begin(), hits.end(),
                  [](auto left, auto right) { return left->second->order < right->second->order; });
        const auto firstAt = hits.front();
        MFolderRange* first = firstAt->second;
        const double firstStart = first->start;
        taking.clear();
        for (size_t index = 1; index < hits.size(); ++index) {
            taking.push_back(hits[index]->second);
            // Erasing a multimap entry leaves the other iterators valid, so firstAt and the
            // remaining hits can still be used. The range itself lives on in taking.
            byStart.erase(hits[index]);
        }
        // With [0, 4] made before [6, 10], an event [2, 8] meets both: the older range grows to
        // [0, 8] here and to [0, 10] when the other is folded in.
        first->start = std::min(first->start, a);
        first->end = std::max(first->end, e);
        // Both conditions are needed: the context must be new to this rebuild and the range must
        // not have taken an event in this run, or one context would get two groups.
        if (freshRun && first->lastRun != run)
            first->candidates->addInNewGroup(event, context);
        else
            first->candidates->add(event, context, false);
        first->tally(event);
        first->lastRun = run;
        for (MFolderRange* folded : taking) {
            first->start = std::min(first->start, folded->start);
            first->end = std::max(first->end, folded->end);
            first->candidates->takeFrom(*folded->candidates, false);
            // Keys and balances are sums, so adding them gives the same result as if the events
            // had come one by one.
            first->contentKey += folded->contentKey;
            first->mutedBalance += folded->mutedBalance;
            folded->release();
        }
        // A range whose start stays keeps its entry (the order among equal starts is the ranges'
        // own, not the entries'); only a new start needs a new entry.
        if (first->start == firstStart) {
            maxLength = std::max(maxLength, first->end - first->start);
        } else {
            // A multimap key cannot be changed in place, so the range gets a new entry under its
            // earlier start.
            byStart.erase(firstAt);
            insert(first);
        }
    }

    // Whether event is material (isFolderMaterial). The type tests are asked once for each run of
    // events of one class, the usual case of a track's events, not for every event.
    bool isMaterial(MEvent* event) {
        // Asked for each event, outside the cached answer, which is kept per class only.
        if (event->isPointEvent()) return false;
        const std::type_info& type = typeid(*event);
        if (!materialType || *materialType != type) {
            materialType = &type;
            materialClass = isFolderMaterial(event);
        }
        return materialClass;
    }

    // The ranges by start, those of equal starts in the order they were made: the order the
    // blocks take in the data track's node (which keeps its events by start), so that each is
    // appended at the end. The index is empty afterwards.
    std::vector<MFolderRange*> takeInOrder() {
        std::vector<MFolderRange*> ranges;
        ranges.reserve(byStart.size());
        for (auto& entry : byStart) ranges.push_back(entry.second);
        // The caller takes over the references; clearing the map keeps the destructor from
        // releasing the ranges again.
        byStart.clear();
        std::stable_sort(ranges.begin(), ranges.end(), [](MFolderRange* left, MFolderRange* right) {
            return left->start < right->start || (left->start == right->start && left->order < right->order);
        });
        return ranges;
    }

    std::multimap<double, MFolderRange*> byStart;
    std::vector<std::multimap<double, MFolderRange*>::iterator> hits;
    std::vector<MFolderRange*> taking;
    double maxLength = 0.0;
    uint64 nextOrder = 0;
    // Not held: the ranges' candidate lists hold the contexts that matter.
    const MContext* runContext = nullptr;
    std::unordered_set<const MContext*> seenContexts;
    uint64 run = 0;
    bool freshRun = false;
    const std::type_info* materialType = nullptr;
    bool materialClass = false;
};

// --- MFolderRange ---

MFolderRange::MFolderRange(double start, double end, MEvent* event, MContext* context)
    : start(start), end(end), candidates(new MContextCandidateList) {
    if (candidates->add(event, context, false)) tally(event);
}

MFolderRange::MFolderRange(const MFolderRange& other)
    : CmObject(), start(other.start), end(other.end), candidates(other.candidates),
      contentKey(other.contentKey), mutedBalance(other.mutedBalance) {
    // The copy shares the candidate list instead of duplicating it, so a change through one range
    // shows in the other.
    if (candidates) candidates->addRef();
}

void MFolderRange::tally(MEvent* event) {
    // The sum of addresses does not depend on the order of the events and may wrap around; rebuild
    // uses it to find the block that covers the same events as a selected one did.
    contentKey += uint64(reinterpret_cast<uintptr_t>(event));
    mutedBalance += event->isMuted() ? 1 : -1;
}

MFolderRange::~MFolderRange() {
    if (candidates) candidates->release();
}

// --- MFolderDataEvent ---

MFolderDataEvent::MFolderDataEvent(const MFolderDataEvent& other)
    : MEvent(other), contentKey(other.contentKey), start(other.start), length(other.length) {}

bool MFolderDataEvent::canEdit() const {
    // While the track waits for a recording to end, its blocks are those from before the
    // recording, so they cannot be edited.
    MFolderDataTrack* track = getDataTrack();
    return !(track && track->isWaiting()) && MEvent::canEdit();
}

void MFolderDataEvent::setName(const char16*) {}

const char16* MFolderDataEvent::getName() const {
    MFolderDataTrack* track = getDataTrack();
    return track ? track->getName() : MFolderTrack::kDefaultName;
}

bool MFolderDataEvent::split(MContext*, double, MEvent**, MEvent**) {
    return false;
}

MFolderDataTrack* MFolderDataEvent::getDataTrack() const {
    const FIntIDAttribute* entry = findAttribute(kParentId);
    return entry ? dataTrackOf(entry->getObject()) : nullptr;
}

MContextCandidateList* MFolderDataEvent::getCovered() const {
    // Null until rebuild or getCandidates has attached a list to the block.
    const FIntIDAttribute* entry = findAttribute(kCoveredId);
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("MContextCandidateList") ? static_cast<MContextCandidateList*>(object)
                                                               : nullptr;
}

bool MFolderDataEvent::collectCandidates(MContextCandidateList& list) {
    MFolderDataTrack* track = getDataTrack();
    if (!track) return false;
    track->collectCovered(this, list);
    return true;
}

// --- MFolderDataTrack ---

int32 MFolderDataTrack::getShowDataMode() {
    return showDataMode;
}

void MFolderDataTrack::setShowDataMode(int32 mode) {
    if (mode == showDataMode) return;
    // Stored before the rebuilds below, because they read it through isDataShown.
    showDataMode = mode;
    MProject* projects = MProject::instance();
    if (!projects) return;
    for (const CmLink* link = projects->getProjects().getHead(); link; link = link->next) {
        auto* root = static_cast<MRoot*>(link->object);
        if (!root) continue;
        // The tracks are gathered first and rebuilt afterwards, so the walk over the track list is
        // over when rebuild starts to change nodes.
        CmArray folders;
        MTrackCollector collector(folders);
        collectTracks(collector, root->getDataNode());
        for (int32 index = 0; index < folders.count(); ++index) {
            MFolderTrack* folder = folderOf(static_cast<MEvent*>(folders.at(index)));
            if (MFolderDataTrack* data = folder ? dataTrackOf(folder->getDataTrack()) : nullptr)
                data->rebuild(true);
        }
    }
}

MFolderDataTrack::MFolderDataTrack() = default;

MFolderDataTrack::MFolderDataTrack(MContext* context) : folderContext(context) {
    if (folderContext) folderContext->addRef();
    MRoot* root = folderContext ? folderContext->getRoot() : nullptr;
    MFolderTrack* folder = getFolderTrack();
    auto* node = new MListNode(folder ? folder->getName() : nullptr);
    setDataNode(node);
    node->release();
    setTrack(new MTrack(root, PDeviceConnection()));
    if (folder) {
        folder->setDataTrack(this);
        setLength(folder->getLength());
        setStart(folder->getStart());
    }
    if (root) setRoot(root);
    // Needs the context, the node and the root set above; without a node it would return at once
    // and leave no blocks.
    rebuild(true);
    if (root) MEvent::setParentNode(root->getDataNode());
    if (folder && folder->isSelected()) setSelected(true);
}

MFolderDataTrack::MFolderDataTrack(const MFolderDataTrack& other)
    : MTrackEvent(other), folderContext(other.folderContext) {
    if (folderContext) folderContext->addRef();
}

MFolderDataTrack::~MFolderDataTrack() {
    stopWaiting();
    // A rebuild posted by recordStopped may still be queued with this track as its receiver.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    // A clone shares the context without being the folder's data track, so the link is cleared
    // only when it points here.
    if (MFolderTrack* folder = getFolderTrack())
        if (folder->getDataTrack() == this) folder->setDataTrack(nullptr);
    // Not held by the root's track list: the pointer was only set for the contexts.
    MEvent::setParentNode(nullptr);
    if (folderContext) folderContext->release();
}

CmObject* MFolderDataTrack::clone() const {
    return new MFolderDataTrack(*this);
}

MFolderTrack* MFolderDataTrack::getFolderTrack() const {
    return folderContext ? folderOf(folderContext->getObject()) : nullptr;
}

bool MFolderDataTrack::isDataShown() const {
    if (showDataMode == kNeverShowData) return false;
    // Without a folder the answer is false in this mode, as nothing tells whether it is collapsed.
    if (showDataMode == kHideDataWhenExpanded) {
        MFolderTrack* folder = getFolderTrack();
        return folder && !folder->isExpanded();
    }
    return true;
}

void MFolderDataTrack::stopWaiting() {
    // Cleared even when not listening, because rebuild sets the flag also when there is no
    // transport to listen to.
    setFlag(kRecording, false);
    if (!listening) return;
    listening = false;
    if (TGTransport* transport = TGTransport::getTransport()) transport->removeListener(this);
}

// Refreshes the muted flags from the lists attached to the blocks, without walking the child
// tracks. Blocks without a list keep their flag.
void MFolderDataTrack::recomputeMuted() {
    MDataNode* own = getDataNode();
    for (MEvent* event : nodeEntriesOf(own)) {
        MFolderDataEvent* block = blockOf(event);
        MContextCandidateList* covered = block ? block->getCovered() : nullptr;
        if (!covered) continue;
        block->MEvent::setFlag(kMuted, mostlyMuted(*covered));
        own->eventChanged(block, false);
    }
}

// With data shown, a full run has three steps: gather ranges from the children, note which blocks
// are selected, replace the blocks. The own node is not touched before the gathering is complete,
// so a recording met halfway leaves the old blocks whole.
void MFolderDataTrack::rebuild(bool full) {
    if (isWaiting()) return;
    MDataNode* own = getDataNode();
    if (!own) return;
    if (!isDataShown()) {
        MAccessor* writer = own->newAccessor(MAccessor::kWrite);
        if (writer) {
            writer->removeAll();
            writer->release();
        }
        return;
    }
    if (!full) {
        recomputeMuted();
        return;
    }

    MFolderMergeIndex index;
    // Cleared so that the flag follows the present content; the first child found to be musical
    // sets it again below.
    setTrackFlag(kMusicalContent, false);
    bool locked = false;
    MDataNode* children = folderContext ? folderContext->getDataNode() : nullptr;
    for (MEvent* event : nodeEntriesOf(children)) {
        auto* track = event->isTrack() ? static_cast<MTrackEvent*>(event) : nullptr;
        if (!track || !summarises(track)) continue;
        auto* context = new MContext(folderContext, track);
        bool musical = (getTrackFlags() & kMusicalContent) != 0;
        if (!musical) {
            MFolderTrack* nested = folderOf(track);
            MTrackEvent* nestedData = nested ? nested->getDataTrack() : nullptr;
            if ((nestedData && (nestedData->getTrackFlags() & kMusicalContent)) ||
                isMusicalDomain(context->getTimeDomain()))
                musical = true;
        }
        // musical starts from what earlier children showed and mergeContext can only turn it on,
        // so the tests stop once one musical child is found.
        const bool complete = mergeContext(context, index, musical);
        context->release();
        if (musical) setTrackFlag(kMusicalContent, true);
        if (!complete) {
            locked = true;
            break;
        }
    }
    if (locked) {
        // The blocks stay as they are until the recording ends.
        setFlag(kRecording, true);
        // The answer of addListener is kept so that stopWaiting removes the track only when it was
        // added. The ranges gathered so far are released with the index.
        if (!listening)
            if (TGTransport* transport = TGTransport::getTransport())
                listening = transport->addListener(this);
        return;
    }
    const std::vector<MFolderRange*> ranges = index.takeInOrder();

    // Collected before removeAll, because the selection is a state of the blocks that are about to
    // go.
    std::vector<uint64> selectedKeys;
    const std::vector<MEvent*> old = nodeEntriesOf(own);
    for (MEvent* event : old)
        if (MFolderDataEvent* block = blockOf(event); block && block->isSelected())
            selectedKeys.push_back(block->getContentKey());
    MRange selection;
    const bool hasSelection = getSelectionRange(selection.start, selection.end);

    MAccessor* writer = own->newAccessor(MAccessor::kWrite);
    if (!writer) {
        // takeInOrder has emptied the index, so the ranges have to be released here by hand.
        for (MFolderRange* range : ranges) range->release();
        return;
    }
    writer->removeAll();
    for (MFolderRange* range : ranges) {
        auto* block = new MFolderDataEvent;
        block->setAttributeObjectByKind(MFolderDataEvent::kParentId, this, 0, EventAttributes::kNotStored);
        block->setStart(range->start);
        block->setLength(range->end - range->start);
        if (MContextCandidateList* covered = range->candidates) {
            // One reference for the block's attribute: the range gives up its own at the end of
            // the loop, and the list lives on with the block.
            covered->addRef();
            block->setAttributeObjectByKind(MFolderDataEvent::kCoveredId, covered,
                                            EventAttributes::kOwnedObject, EventAttributes::kNotStored);
            block->setContentKey(range->contentKey);
            if (range->mutedBalance > 0) block->MEvent::setFlag(kMuted, true);
        }
        // Two signs select a block again: both edges match the remembered range, or its key equals
        // that of a block selected before. With the range [4, 8] a block [4, 8] is selected, while
        // [4, 10] needs a matching key.
        const bool bySelection =
            hasSelection && sameEdge(range->start, selection.start) && sameEdge(range->end, selection.end);
        const bool byKey =
            std::find(selectedKeys.begin(), selectedKeys.end(), block->getContentKey()) != selectedKeys.end();
        if (bySelection || byKey) block->setSelected(true);
        // A block the node refuses has no other holder, so its creation reference is released
        // here.
        if (!writer->insert(block)) block->release();
        range->release();
    }
    writer->release();
    // The range serves one replacement of the blocks; the early returns above leave it in place
    // for a later rebuild.
    removeAttribute(kSelectionRangeId);
}

// Goes depth first into nested tracks. False means that a recording event was met; it passes up
// through every level at once, and rebuild then drops the ranges gathered so far.
bool MFolderDataTrack::mergeContext(MContext* context, MFolderMergeIndex& ranges, bool& musical) {
    for (MEvent* event : nodeEntriesOf(context->getDataNode())) {
        if (event->isTrack()) {
            auto* track = static_cast<MTrackEvent*>(event);
            if (!summarises(track)) continue;
            auto* child = new MContext(context, event);
            const bool complete = mergeContext(child, ranges, musical);
            child->release();
            if (!complete) return false;
            continue;
        }
        // Tested before the material check, so a recording event of any class stops the rebuild.
        if (event->isRecording()) return false;
        if (!ranges.isMaterial(event)) continue;
        if (!musical)
            if (MDataNode* content = event->getDataNode();
                content && isMusicalDomain(content->getTimeDomain()))
                musical = true;
        ranges.merge(event, context, context->getEventStart(event), context->getEventEnd(event));
    }
    return true;
}

void MFolderDataTrack::collectCovered(MFolderDataEvent* block, MContextCandidateList& list) {
    if (!block || !folderContext) return;
    // Events of the folder's node that are no tracks are skipped; only what the tracks hold can be
    // covered.
    for (MEvent* event : nodeEntriesOf(folderContext->getDataNode())) {
        if (!event->isTrack()) continue;
        auto* context = new MContext(folderContext, event);
        collectFrom(context, block, list);
        context->release();
    }
}

void MFolderDataTrack::collectFrom(MContext* context, MFolderDataEvent* block, MContextCandidateList& list) {
    const double blockStart = block->getStart();
    const double blockEnd = blockStart + block->getLength();
    for (MEvent* event : nodeEntriesOf(context->getDataNode())) {
        if (event->isTrack()) {
            auto* child = new MContext(context, event);
            collectFrom(child, block, list);
            child->release();
            continue;
        }
        if (!isFolderMaterial(event)) continue;
        const double s = context->getEventStart(event);
        const double t = context->getEventEnd(event);
        // The event must lie within the block, with tolerance at the edges. For a block [4, 8] and
        // a tolerance below 1, [4, 6] and [5, 8] are listed, [3, 6] and [6, 9] are not. The strict
        // comparisons also drop events of no length at 4 or at 8.
        if ((s >= blockStart || sameEdge(s, blockStart)) && s < blockEnd && t > blockStart &&
            (t <= blockEnd || sameEdge(t, blockEnd)))
            list.add(event, context, false);
    }
}

MContextCandidateList* MFolderDataTrack::getCandidates(MContext* context, MEvent* event) {
    MFolderDataTrack* track = context ? dataTrackOf(context->getObject()) : nullptr;
    MFolderDataEvent* block = blockOf(event);
    if (!track || !block) return nullptr;
    // The list a rebuild attached is used as it is; a block without one gets its list here and
    // keeps it for the next call. The returned pointer carries no reference of its own: the block
    // holds the list.
    if (MContextCandidateList* cached = block->getCovered()) return cached;
    auto* list = new MContextCandidateList;
    track->collectCovered(block, *list);
    block->setAttributeObjectByKind(MFolderDataEvent::kCoveredId, list, EventAttributes::kOwnedObject,
                                    EventAttributes::kNotStored);
    return list;
}

void MFolderDataTrack::setSelectionRange(double start, double end) {
    setAttributeObjectByKind(kSelectionRangeId, new MFolderSelection(MRange(start, end)),
                             EventAttributes::kOwnedObject, EventAttributes::kNotStored);
}

bool MFolderDataTrack::getSelectionRange(double& start, double& end) const {
    const FIntIDAttribute* entry = findAttribute(kSelectionRangeId);
    CmObject* object = entry ? entry->getObject() : nullptr;
    // start and end keep their values when no range is remembered.
    if (!object || !object->isTypeOf("MFolderSelection")) return false;
    const MRange& range = static_cast<MFolderSelection*>(object)->range;
    start = range.start;
    end = range.end;
    return true;
}

int32 MFolderDataTrack::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kRebuild)) {
        // Has to come before rebuild, which returns at once while the track waits.
        stopWaiting();
        rebuild(true);
        return 1;
    }
    if (message->isMessage(MFolderTrack::kSelectNone) || message->isMessage(MFolderTrack::kFindObjects)) {
        MFolderTrack* folder = getFolderTrack();
        return folder ? folder->handleMessage(message) : 0;
    }
    return 0;
}

void MFolderDataTrack::notify(CmObject* sender, int32 message) {
    MFolderTrack* folder = getFolderTrack();
    MDataNode* children = folder ? folder->getDataNode() : nullptr;
    MRoot* root = children ? children->getRoot() : getRoot();
    if (sender && root && sender == root->getTempoTrackEvent()) {
        // A tempo change shifts musical material in time, so only summaries that hold some are
        // built again.
        if (getTrackFlags() & kMusicalContent) rebuild(true);
        return;
    }
    if (!sender || sender != children) return MTrackEvent::notify(sender, message);
    // Nothing is done for a child list without events, nor while an existing root is not queueing
    // changes; without a root the second test falls away.
    if (children->getEventCount() == 0 || (root && !root->isQueueingChanges())) return;
    const uint32 pending = children->getUpdateFlags();
    // Expanding or collapsing matters in this mode alone, as isDataShown then depends on it; the
    // rebuild empties or fills the track.
    if (showDataMode == kHideDataWhenExpanded && (pending & kExpandFlag)) {
        rebuild(true);
        return;
    }
    if ((pending & kTrackContentFlag) && (pending & kContentOrEvents)) {
        MDataNode* own = getDataNode();
        // Tests for equality: flags that are exactly kMuteOnlyFlags take the short way through
        // recomputeMuted, and one further bit leads to a full rebuild.
        rebuild(!(own && own->getUpdateFlags() == kMuteOnlyFlags));
        return;
    }
    if (pending & kRedrawFlags) {
        // The blocks stay as they are; the node is only marked and announced as changed.
        if (MDataNode* own = getDataNode()) {
            own->setDirty(MDataNode::UpdateEvents);
            own->notifyChanged(kFolderDataChanged);
        }
    }
}

void MFolderDataTrack::recordStarted(double) {}

void MFolderDataTrack::recordStopped(double) {
    // Told under the transport's listener lock, perhaps off the main thread: the wait ends with
    // the posted message, on the main thread.
    if (FMessenger* messenger = FMessenger::instance()) messenger->postMessage(this, new FMessage(kRebuild));
}

MEvent* MFolderDataTrack::duplicate(int32) {
    return nullptr;
}

const char16* MFolderDataTrack::getName() const {
    MFolderTrack* folder = getFolderTrack();
    return folder ? folder->getName() : MTrackEvent::getName();
}

bool MFolderDataTrack::isLocked() const {
    MFolderTrack* folder = getFolderTrack();
    return folder ? folder->isLocked() : MTrackEvent::isLocked();
}

void MFolderDataTrack::setTimeDomain(const TTimeDomain&) {}

MEventHandler* MFolderDataTrack::getHandler() const {
    return MFolderEventHandler::forDataTracks();
}

MTrackEvent* MFolderDataTrack::getEnclosingFolder(bool outermost) const {
    // The parent node set in the constructor is the root's, so the nesting is asked from the
    // folder and not from this track.
    MFolderTrack* folder = getFolderTrack();
    return folder ? folder->getEnclosingFolder(outermost) : nullptr;
}

// --- the folder track kind and the show-data preference ---

namespace FolderDataPreferences {

namespace {

FTranslatedString kFolderName = {WideLiteralCache::instance()->wideString("Folder"), nullptr};
FTranslatedString kTitle = {WideLiteralCache::instance()->wideString("Show Data on Folder Tracks"), nullptr};
FTranslatedString kAlways = {WideLiteralCache::instance()->wideString("Always Show Data"), nullptr};
FTranslatedString kNever = {WideLiteralCache::instance()->wideString("Never Show Data"), nullptr};
FTranslatedString kWhenCollapsed = {WideLiteralCache::instance()->wideString("Hide Data When Expanded"),
                                    nullptr};

// Makes folder tracks for pasted folder data.
class FolderTrackKind : public MTrackKind {
public:
    MTrackEvent* create(FObject*, MRoot* root) override {
        return new MFolderTrack(root, FTranslatedString::get(kFolderName));
    }
    bool accepts(FObject* key, MRoot*) override {
        auto* object = key ? castToCmObject(key) : nullptr;
        // Only blocks of a data track are taken; a null key and other objects are refused.
        return blockOf(object) != nullptr;
    }
};

void showDataCallback(UValue* value, bool apply) {
    // With apply the menu's choice becomes the mode, without it the mode is written back into the
    // menu; values with another tag are left alone.
    if (value->getTag() != kTag) return;
    if (apply)
        MFolderDataTrack::setShowDataMode(value->getValue());
    else
        value->setValue(MFolderDataTrack::getShowDataMode());
}

bool folderKindRegistered = false;

bool folderTrackConstructor() {
    return registerFolderKindAndPreference();
}

const OneTimeProcedure folderStart(true, &folderTrackConstructor, "MFolderTrackConstructor", 50);

} // namespace

bool registerFolderKindAndPreference() {
    // Guarded apart from the preference: a call without a preference manager still registers the
    // kind, and a later call can add the preference without registering the kind twice.
    if (!folderKindRegistered) {
        folderKindRegistered = true;
        MTrackEvent::registerTrackKind(new FolderTrackKind);
    }
    GPreferenceManager* manager = GPreferenceManager::instance();
    const char16* title = FTranslatedString::get(kTitle);
    if (!manager || manager->findPreference(GPreferencePath(kPage).add(title))) return true;
    // showDataCallback passes the menu's value on as the mode, so the order of the entries has to
    // fit the numbers of the modes.
    const char16* texts[] = {FTranslatedString::get(kAlways), FTranslatedString::get(kNever),
                             FTranslatedString::get(kWhenCollapsed), nullptr};
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu, title, &showDataCallback, kTag,
                                            new UStringListValue(texts));
    preference->setSettingsKey(kSection, kKey);
    manager->addPreference(preference, GPreferencePath(kPage), kSortKey);
    return true;
}

} // namespace FolderDataPreferences
