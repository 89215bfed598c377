/*
 * Spreads overlapping events over lanes, a lane being an event's vertical value, and closes gaps
 * between used lanes. A context's events are first gathered into clusters linked by overlap in
 * time; each cluster is then worked through from lane 0 upwards, lifting events that clash and
 * pulling higher lanes down onto an empty one. Lane changes go through setLane, which hands a
 * command to the macro or, without a macro, changes the event directly. For a selection of tracks
 * one macro is shared, so their changes are handed on together.
 */
#include "sequencer/model/project/moverlapexpander.h"

#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/meditgrouphandler.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

constexpr int32 kMacroDone = 1;

bool contains(const std::vector<MEvent*>& list, MEvent* event) {
    return std::find(list.begin(), list.end(), event) != list.end();
}

// Either side may hold the link, so both directions are asked; events that are not audio events
// are never partners.
bool areCrossfadePartners(MEvent* a, MEvent* b) {
    MAudioEvent* left = castToMAudioEvent(a);
    MAudioEvent* right = castToMAudioEvent(b);
    return left && right && (left->isCrossfadePartner(right) || right->isCrossfadePartner(left));
}

// The context's node comes first and the event's own parent node is the fallback, so event must
// not be null here.
MDataNode* nodeOf(MContext* context, MEvent* event) {
    MDataNode* node = context ? context->getDataNode() : nullptr;
    return node ? node : event->getParentNode();
}

} // namespace

// MEventCluster

void MEventCluster::add(MEvent* event) {
    const double start = context->getEventStart(event);
    const double end = context->getEventEnd(event);
    // The first event sets the span outright, so no start value can leak into the minimum; later
    // ones only widen it: 2 to 5 joined by 4 to 9 gives 2 to 9.
    if (isSpanEmpty()) {
        spanStart = start;
        spanEnd = end;
    } else {
        spanStart = std::min(spanStart, start);
        spanEnd = std::max(spanEnd, end);
    }
    events.push_back(event);
}

// OverlapToVerticalExpander

OverlapToVerticalExpander::OverlapToVerticalExpander(MContext* context, MMacroCommand* macro)
    : context(context), macro(macro) {}

double OverlapToVerticalExpander::overlapOf(MContext* context, MEvent* a, MEvent* b) {
    const double overlap = std::min(context->getEventEnd(a), context->getEventEnd(b)) -
                           std::max(context->getEventStart(a), context->getEventStart(b));
    return std::max(0.0, overlap);
}

// True when the events do not overlap and the later one starts at most tolerance after the earlier
// one ends. With 0 to 4 and 4 to 6 the gap is 0, which passes even at tolerance 0.
bool OverlapToVerticalExpander::touches(MContext* context, MEvent* a, MEvent* b, double tolerance) {
    const double startA = context->getEventStart(a), endA = context->getEventEnd(a);
    const double startB = context->getEventStart(b), endB = context->getEventEnd(b);
    if (startA < endB && startB < endA) return false;
    const double gap = startA >= startB ? startA - endB : startB - endA;
    return gap >= 0.0 && gap <= tolerance;
}

// Crossfade partners overlap on purpose and may share a lane, so their overlap does not count.
bool OverlapToVerticalExpander::overlapsCounting(MEvent* a, MEvent* b) const {
    return overlapOf(context, a, b) > kOverlapThreshold && !areCrossfadePartners(a, b);
}

void OverlapToVerticalExpander::setLane(MEvent* event, int32 lane, MContext* eventContext) {
    if (!event) return;
    MDataNode* node = nodeOf(eventContext, event);
    if (macro) {
        auto* command = new MVerticalCommand(event, node, lane);
        // A macro in the done state takes the command through addExecuted with no execute call
        // here; otherwise the command is executed first, and released if that fails because the
        // macro never took it.
        if (macro->getState() == kMacroDone) {
            macro->addExecuted(command);
        } else if (MCommand::execute(command)) {
            macro->add(command);
        } else {
            command->release();
        }
        return;
    }
    // Without a macro there is no command to undo, and the node has to be told of the change here.
    event->setVertical(lane);
    if (node) node->eventChanged(event, false);
}

// The caller owns the clusters and must release them. An event is compared with the newest cluster
// alone, so the grouping relies on the accessor giving events in order of start. Links chain: 0 to
// 4, 3 to 6 and 5 to 8 form one cluster, while an event starting exactly at 8 opens the next.
std::vector<MEventCluster*> OverlapToVerticalExpander::buildClusters() {
    std::vector<MEventCluster*> clusters;
    MDataNode* node = context ? context->getDataNode() : nullptr;
    MAccessor* accessor = node ? node->newAccessor(MAccessor::kUnlocked) : nullptr;
    if (!accessor) return clusters;
    MEventCluster* current = nullptr;
    for (accessor->first(); MEvent* event = accessor->next();) {
        const double start = context->getEventStart(event);
        const double end = context->getEventEnd(event);
        if (current && !current->isSpanEmpty() && start < current->getSpanEnd() &&
            end > current->getSpanStart()) {
            current->add(event);
            continue;
        }
        current = new MEventCluster(context);
        current->add(event);
        clusters.push_back(current);
    }
    accessor->release();
    return clusters;
}

std::vector<MEvent*> OverlapToVerticalExpander::eventsOnLane(MEventCluster& cluster, int32 lane) {
    std::vector<MEvent*> found;
    for (MEvent* event : cluster.getEvents())
        if (event->getVertical() == lane) found.push_back(event);
    // Start order decides who stays on a lane when events clash; the stable sort leaves equal
    // starts in cluster order, so the outcome is repeatable.
    std::stable_sort(found.begin(), found.end(), [this](MEvent* a, MEvent* b) {
        return context->getEventStart(a) < context->getEventStart(b);
    });
    return found;
}

// Moves the cluster's events on lane from and above by delta, except the exclusions, and returns
// the highest lane given to them, or 0 when nothing moved.
int32 OverlapToVerticalExpander::shiftLanes(MEventCluster& cluster, const std::vector<MEvent*>& exclusions,
                                            int32 from, int32 delta) {
    std::vector<MEvent*> moving;
    for (MEvent* event : cluster.getEvents())
        if (event->getVertical() >= from && !contains(exclusions, event)) moving.push_back(event);
    int32 highest = 0;
    bool first = true;
    MEditGroupHandler* groups = MEditGroupHandler::instance();
    for (MEvent* event : moving) {
        // A stored lane at the top of the range stays there rather than wrapping around.
        const auto lane = int32(std::clamp<int64>(int64(event->getVertical()) + delta, 0, INT32_MAX));
        setLane(event, lane, context);
        highest = first ? lane : std::max(highest, lane);
        first = false;
        if (!groups) continue;
        MEditCandidateList partners;
        // Group mates follow to the same lane, each through its own context, since a mate may
        // belong to another node.
        groups->findMates(event, context, partners, false);
        for (int32 i = 0; i < partners.count(); ++i) {
            const MEditCandidateList::Candidate& partner = partners.at(i);
            if (partner.event && partner.event->getVertical() != lane)
                setLane(partner.event, lane, partner.context);
        }
    }
    return highest;
}

// Returns the largest number of lanes that one cluster needs, 0 without events. Clusters do not
// overlap in time, so each starts again from lane 0.
int32 OverlapToVerticalExpander::expand() {
    if (!context || !context->getDataNode()) return 0;
    std::vector<MEventCluster*> clusters = buildClusters();
    int32 result = 0;
    for (MEventCluster* cluster : clusters) {
        auto highestOf = [cluster]() {
            int64 highest = -1;
            for (MEvent* event : cluster->getEvents())
                highest = std::max<int64>(highest, event->getVertical());
            return highest + 1;
        };
        // Held in 64 bits because the highest lane plus one would overflow for an event stored at
        // INT32_MAX.
        int64 n = highestOf();
        bool shiftedDown = false;
        // The bound n can grow inside the loop: events lifted off this lane are checked again on
        // the next one.
        for (int32 i = 0; i < n; ++i) {
            std::vector<MEvent*> collected = eventsOnLane(*cluster, i);
            if (collected.empty()) {
                // An empty lane: everything above comes down until the lowest of it is on this
                // lane, in one step (as far as the gap is, so a far stored lane costs no more
                // than a near one). Nothing above: the cluster is done.
                int64 lowest = -1;
                for (MEvent* event : cluster->getEvents()) {
                    const int32 lane = event->getVertical();
                    if (lane > i && (lowest < 0 || lane < lowest)) lowest = lane;
                }
                if (lowest < 0) break;
                // With events on lanes 0 and 5, lane 1 is empty and the lowest above is 5, so the
                // shift is 1 - 5 = -4 and the event lands on lane 1. Distances between the higher
                // lanes are kept.
                shiftLanes(*cluster, {}, i, int32(i - lowest));
                shiftedDown = true;
                collected = eventsOnLane(*cluster, i);
            }
            std::vector<MEvent*> kept;
            std::vector<MEvent*> conflicts;
            // Goes by start order: an event that clashes with one already kept is left out of
            // kept, and the kept one is noted in conflicts. With A 0 to 4, B 2 to 6 and C 5 to 8,
            // A and C stay and B has to go.
            for (MEvent* event : collected) {
                MEvent* clash = nullptr;
                for (MEvent* keptEvent : kept) {
                    if (overlapsCounting(keptEvent, event)) {
                        clash = keptEvent;
                        break;
                    }
                }
                if (clash)
                    conflicts.push_back(clash);
                else
                    kept.push_back(event);
            }
            for (MEvent* event : collected) {
                bool touching = false;
                bool overlapping = false;
                for (MEvent* conflict : conflicts) {
                    if (overlapsCounting(conflict, event)) overlapping = true;
                    if (touches(context, conflict, event, 0.0)) touching = true;
                }
                if (touching && !overlapping) conflicts.push_back(event);
            }
            if (!conflicts.empty()) {
                std::vector<MEvent*> stay = kept;
                stay.insert(stay.end(), conflicts.begin(), conflicts.end());
                // Everything not staying moves up one lane, including the events on the lanes
                // above, so the lifted ones do not land among them. In the example B goes to lane
                // 1 and n becomes 2.
                n = std::max<int64>(n, int64(shiftLanes(*cluster, stay, i, +1)) + 1);
            }
        }
        // Closing a gap leaves n at its old count; for lanes 0 and 5 it would still be 6, where 2
        // lanes are in use.
        if (shiftedDown) n = highestOf();
        result = std::max(result, int32(std::min<int64>(n, INT32_MAX)));
    }
    for (MEventCluster* cluster : clusters) cluster->release();
    return result;
}

bool OverlapToVerticalExpander::expandSelectedTracks(MRoot* root) {
    // The selected tracks of the track list and of the folders in it, each once.
    std::vector<MTrackEvent*> selected;
    // This list grows while it is walked, as folders add their nodes; the search before adding
    // keeps a node from being walked twice. A null root gives one null entry, which is skipped, so
    // nothing is selected and the result is false.
    std::vector<MDataNode*> lists{root ? root->getDataNode() : nullptr};
    for (size_t next = 0; next < lists.size(); ++next) {
        MAccessor* accessor = lists[next] ? lists[next]->newAccessor(MAccessor::kUnlocked) : nullptr;
        if (!accessor) continue;
        for (accessor->first(); MEvent* event = accessor->next();) {
            if (!event->isTypeOf("MTrackEvent")) continue;
            auto* track = static_cast<MTrackEvent*>(event);
            if (track->isFolder() && track->getDataNode() &&
                std::find(lists.begin(), lists.end(), track->getDataNode()) == lists.end())
                lists.push_back(track->getDataNode());
            else if (track->isSelected() &&
                     std::find(selected.begin(), selected.end(), track) == selected.end())
                selected.push_back(track);
        }
        accessor->release();
    }
    // Created in the done state, so setLane adds its commands by addExecuted.
    auto* all = new MMacroCommand(kMacroDone);
    for (MTrackEvent* track : selected) {
        MEditContext* trackContext =
            track->getDataNode() ? root->getNodeContext(track->getDataNode(), true) : nullptr;
        if (!trackContext) continue;
        OverlapToVerticalExpander(trackContext, all).expand();
        trackContext->release();
    }
    const bool changed = !all->isEmpty();
    // An empty macro is not handed on, so a run that moves nothing leaves no step behind.
    if (changed) MCommand::performAsDone(all, kExpandTitle, root);
    all->release();
    return changed;
}
