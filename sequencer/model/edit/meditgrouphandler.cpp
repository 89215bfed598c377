/*
 * Finds the events on other tracks that line up with a given event, comparing starts and ends in
 * project seconds and then choosing by rank in stacking order. `findMates` searches for one event;
 * the three list operations call it per entry with an empty scratch list and move the result on,
 * skipping events already listed. Scratch lists need the right flags, because a move does nothing
 * when they do not fit. `collectGroupTracks` works on tracks alone and shares just the folder
 * lookup and the edition switch with the rest.
 */
#include "sequencer/model/edit/meditgrouphandler.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mlanetrackevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/win/edition/editionstore.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

MTrackEvent* asTrack(MEvent* event) {
    return event && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event) : nullptr;
}

// A snapshot of the node's events, empty for a null node or when no accessor is made. The pointers
// carry no references, so the result is good only while the node keeps its events.
std::vector<MEvent*> eventsOfNode(MDataNode* node) {
    std::vector<MEvent*> out;
    if (MAccessor* accessor = node ? node->newAccessor(MAccessor::kUnlocked) : nullptr) {
        for (accessor->first(); MEvent* event = accessor->next();) out.push_back(event);
        accessor->release();
    }
    return out;
}

// Events of one place in stacking order: by layer priority or by vertical position as the kind
// stacks, keeping the node's order among equals.
void sortByStacking(std::vector<MEvent*>& events) {
    // Lowest first, so the topmost event ends up last; `findMates` counts on this when it lines up
    // lists of different lengths from their end.
    std::stable_sort(events.begin(), events.end(), [](MEvent* a, MEvent* b) {
        const int32 kind = a->getStackingKind();
        if (kind != b->getStackingKind()) return false;
        if (kind == MEvent::kStackByPriority) return a->getPriority() < b->getPriority();
        if (kind == MEvent::kStackByVertical) return a->getVertical() < b->getVertical();
        return false;
    });
}

// The events of node that start and end at [start, end] within tolerance (seconds, through
// context), but for skip; in stacking order. The walk starts at the local position of start,
// lowered by the tolerance as a number of local units, and ends at the first event that starts
// later than start by the tolerance or more.
std::vector<MEvent*> matchesOn(MDataNode* node, MContext* context, double start, double end, double tolerance,
                               MEvent* skip) {
    std::vector<MEvent*> found;
    MAccessor* accessor = node ? node->newAccessor(MAccessor::kUnlocked) : nullptr;
    if (!accessor) return found;
    accessor->first();
    accessor->seek(context->secondsToLocal(start) - tolerance);
    while (MEvent* event = accessor->next()) {
        if (event == skip) continue;
        const double s = context->getEventStart(event);
        // The difference must be strictly less than the tolerance, so a tolerance of 0 matches
        // nothing. With start 2.0 and tolerance 0.0001, an event at 1.99995 goes on to the end
        // check, one at 1.9998 is skipped and one at 2.0002 ends the walk. Ending there relies on
        // the accessor giving events in order of start.
        if (!(std::fabs(s - start) < tolerance)) {
            if (s < start) continue;
            break;
        }
        // A wrong end only skips the event: others with the same start may still have the right
        // length.
        if (!(std::fabs(context->getEventEnd(event) - end) < tolerance)) continue;
        found.push_back(event);
    }
    accessor->release();
    sortByStacking(found);
    return found;
}

FObject* gEditGroupHandler = nullptr;

} // namespace

MEditGroupHandler::MEditGroupHandler(bool wholeProject, double tolerance)
    : wholeProject(wholeProject), tolerance(tolerance) {}

MEditGroupHandler* MEditGroupHandler::instance() {
    if (!gEditGroupHandler) {
        // A handler made during the release of the singletons would come too late to be released
        // with them, so callers must accept null here.
        if (singletonsDestroyed()) return nullptr;
        gEditGroupHandler = new MEditGroupHandler;
        addSingleton(&gEditGroupHandler);
    }
    return static_cast<MEditGroupHandler*>(gEditGroupHandler);
}

bool MEditGroupHandler::areEditGroupsOn() {
    return !EditionStore::isEditionValueOff(EditionKey::kEditGroups);
}

MTrackEvent* MEditGroupHandler::editGroupFolderOf(MTrackEvent* track) {
    if (!track) return nullptr;
    // A lane is looked up through its parent track, since the folder holds that track and not the
    // lane. A lane without a parent is looked up as it is.
    if (track->isLaneTrack())
        if (MTrackEvent* parent = track->getParentTrack()) track = parent;
    MDataNode* holder = track->getParentNode();
    MEvent* user = holder ? holder->getPrimaryUser() : nullptr;
    // The folder's own switch is the one mark of an edit group; another track that calls itself
    // a folder groups nothing.
    auto* folder = user && user->isTypeOf("MFolderTrack") ? static_cast<MFolderTrack*>(user) : nullptr;
    if (!folder || folder == track) return nullptr;
    return folder->isEditGroup() ? folder : nullptr;
}

bool MEditGroupHandler::findMates(MEvent* event, MContext* context, MEditCandidateList& out,
                                  bool includeOwnTrack) {
    // Events that are read-only or sit in no node have no mates; this returns before out is
    // touched.
    if (!event || event->isReadOnly() || !event->getParentNode() || !areEditGroupsOn()) return false;
    MDataNode* holder = event->getParentNode();
    MTrackEvent* track = asTrack(holder->getPrimaryUser());
    MRoot* root = track ? track->getRoot() : nullptr;
    if (!track || !root) return false;

    std::vector<MEvent*> group;
    if (wholeProject) {
        group = eventsOfNode(root->getDataNode());
    } else {
        MTrackEvent* folder = editGroupFolderOf(track);
        if (!folder) return false;
        group = eventsOfNode(folder->getDataNode());
    }

    MContext* own = context;
    // Either branch leaves one reference to give back, the caller's context by `addRef` and the
    // root's as returned, so the single release below suits both.
    if (own)
        own->addRef();
    else
        own = root->getNodeContext(holder, true);
    if (!own) return false;
    const double start = own->getEventStart(event);
    const double end = own->getEventEnd(event);

    // The event's rank among the events of its own track that match it.
    std::vector<MEvent*> ownList = matchesOn(holder, own, start, end, tolerance, event);
    // `matchesOn` was told to skip the event, so it is added here exactly once. That keeps the
    // list from being empty and makes the `std::find` below certain to hit.
    ownList.push_back(event);
    sortByStacking(ownList);
    const auto ownCount = int32(ownList.size());
    const auto rank = int32(std::find(ownList.begin(), ownList.end(), event) - ownList.begin());
    own->release();

    for (MEvent* member : group) {
        MTrackEvent* other = asTrack(member);
        if (!other || (other == track && !includeOwnTrack)) continue;
        MDataNode* node = other->getDataNode();
        if (!node || node->getEventCount() == 0) continue;
        MEditContext* there = root->getNodeContext(node, true);
        if (!there) continue;
        // The event itself is a match of its own track: with includeOwnTrack it is its own mate
        // there, and the rank of every other event stays aligned.
        std::vector<MEvent*> found = matchesOn(node, there, start, end, tolerance, nullptr);
        const auto n = int32(found.size());
        // Lines the two lists up at their top ends. With 3 events here and 2 there, rank 2 gives 2
        // - (3 - 2) = 1, the topmost one there; rank 0 gives -1, so the lowest event has no mate
        // on that track.
        const int32 index = rank - (ownCount - n);
        if (n > 0 && index >= 0 && index < n) out.add(found[size_t(index)], there);
        there->release();
    }
    // Counts whatever out held before as well, so a caller that wants an answer for this event
    // alone passes an empty list, as the operations below do.
    return out.count() > 0;
}

bool MEditGroupHandler::addMates(MEditCandidateList& list) {
    if (!areEditGroupsOn()) return false;
    const uint16 flags = list.getFlags();
    // Mates are gathered apart from list, so the loop runs over the original candidates only and
    // does not go on to search for mates of mates.
    MEditCandidateList gathered(flags);
    for (int32 i = 0; i < list.count(); ++i) {
        const MEditCandidateList::Candidate candidate = list.at(i);
        MEditCandidateList mates(flags);
        findMates(candidate.event, candidate.context, mates, false);
        gathered.takeFrom(mates, true);
    }
    // The result tells whether mates were found, not whether list grew. If list already holds two
    // events that are each other's mates, both are gathered, nothing is appended and the answer is
    // still true.
    if (gathered.count() == 0) return false;
    list.takeFrom(gathered, true);
    return true;
}

bool MEditGroupHandler::addMatesTo(MEditCandidateList& from, MEditCandidateList& to) {
    if (!areEditGroupsOn()) return false;
    bool any = false;
    for (int32 i = 0; i < from.count(); ++i) {
        const MEditCandidateList::Candidate candidate = from.at(i);
        // The scratch list takes the flags of the target, because `takeFrom` moves nothing between
        // lists that differ in holding their events.
        MEditCandidateList mates(to.getFlags());
        if (findMates(candidate.event, candidate.context, mates, false)) any = true;
        to.takeFrom(mates, true);
    }
    return any;
}

bool MEditGroupHandler::addGroupMates(MContextCandidateList& from, MContextCandidateList& to) {
    if (!areEditGroupsOn()) return false;
    bool any = false;
    for (int32 g = 0; g < from.groupCount(); ++g) {
        for (int32 i = 0; i < from.eventCount(g); ++i) {
            // Flags 0 are required: `takeFromCandidates` does nothing for a list that holds
            // references on its events.
            MEditCandidateList mates(0);
            if (findMates(from.eventAt(g, i), from.contextAt(g), mates, false)) any = true;
            to.takeFromCandidates(mates, true);
        }
    }
    return any;
}

bool MEditGroupHandler::collectGroupTracks(MTrackEvent* track, CmContainer& tracks, CmContainer* laneNodes,
                                           bool includeSelf) {
    if (!track || !areEditGroupsOn()) return false;
    MTrackEvent* folder = editGroupFolderOf(track);
    if (!folder) return false;
    MLaneTrackEvent* ownLane = track->isLaneTrack() ? castToMLaneTrackEvent(track) : nullptr;
    // -1 stands for a track that is not a lane; the children are then added themselves.
    const int32 lane = ownLane ? ownLane->getLaneIndex() : -1;
    bool added = false;
    for (MEvent* entry : eventsOfNode(folder->getDataNode())) {
        MTrackEvent* child = asTrack(entry);
        if (!child) continue;
        // A child that shows the same data node counts as the track itself and is left out with
        // it.
        if (!includeSelf && (child == track || child->getDataNode() == track->getDataNode())) continue;
        if (lane >= 0) {
            if (MLaneNode* lanes = laneNodeOf(child)) {
                // The lane node is noted, once, while its lanes are not switched on. This comes
                // before the lane lookup, so it is listed even when it has no lane of that index
                // and adds no track. A child without a lane node skips all this and is added
                // itself.
                if (laneNodes && !lanes->hasNodeFlag(MLaneNode::kLanesOn) &&
                    !laneNodes->containsIdentical(lanes))
                    laneNodes->add(lanes);
                child = lanes->getLane(lane);
                if (!child) continue;
            }
        }
        tracks.add(child);
        added = true;
    }
    return added;
}
