/*
 * Redirects edits on folders and their blocks to the tracks and events underneath. Range
 * operations resolve the folder from the context and walk its tracks with a visitor, while block
 * operations ask the folder data track for the covered events, grouped by track context. Copying
 * builds a tree of transfers and pasting walks it again, nested folders re-entering the same code
 * through their own handler. Edits are queued on the caller's command builder. Mapping a drop
 * keeps its memory in the caller's cache, which carries tracks made in one call over to the next.
 * Contexts created here are released here, unless returned or held by a cache record.
 */
#include "sequencer/model/project/mfolderhandler.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/meditcandidatelist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mfolderdatatrack.h"
#include "sequencer/model/project/mfoldertrack.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

MFolderTrack* folderTrackOf(MEvent* event) {
    return event && event->isTypeOf("MFolderTrack") ? static_cast<MFolderTrack*>(event) : nullptr;
}

MFolderDataTrack* folderDataTrackOf(MEvent* event) {
    return event && event->isTypeOf("MFolderDataTrack") ? static_cast<MFolderDataTrack*>(event) : nullptr;
}

MFolderDataEvent* folderBlockOf(CmObject* object) {
    return object && object->isTypeOf("MFolderDataEvent") ? static_cast<MFolderDataEvent*>(object) : nullptr;
}

MTrackEvent* trackOfEntry(MEvent* event) {
    return event && event->isTrack() && event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event)
                                                                       : nullptr;
}

// The folder's own context: a data track's folder context, else the context itself.
MContext* folderContextOf(MContext* context) {
    // The result is borrowed: no reference is added on either path, so a caller that keeps the
    // context must add its own.
    if (!context) return nullptr;
    if (MFolderDataTrack* data = folderDataTrackOf(context->getObject())) return data->getFolderContext();
    return context;
}

// The track a covered-event group lives on (the group context's object), or null.
MTrackEvent* groupTrack(MContext* context) {
    return context ? trackOfEntry(context->getObject()) : nullptr;
}

// A group whose context has no track as its object counts as unlocked, so its events are still
// edited.
bool groupLocked(MContext* context) {
    MTrackEvent* track = groupTrack(context);
    return track && track->isLocked();
}

// Falls back to the base handler when the context, its object or the object's handler is missing,
// which is why callers call through the result without a test.
MEventHandler* handlerOf(MContext* context) {
    MEvent* object = context ? context->getObject() : nullptr;
    MEventHandler* handler = object ? object->getHandler() : nullptr;
    return handler ? handler : MEventHandler::getBaseHandler();
}

// The event must not be null. Point events and the two marker types are left out when a block edge
// is moved.
bool isFolderMaterialEvent(MEvent* event) {
    return !event->isPointEvent() && !event->isTypeOf("MRangeMarkerEvent") &&
           !event->isTypeOf("MMarkerEvent");
}

// Passes a range operation to every child track below a folder: nested folders are descended,
// locked tracks skipped, and the first failing operation stops the walk.
class FolderRangeVisitor : public MTrackVisitor {
public:
    using Operation = std::function<bool(MEventHandler*, MContext*)>;
    explicit FolderRangeVisitor(Operation operation) : operation(std::move(operation)) {}

    int32 visit(MEvent* event, MContext* context) override {
        MTrackEvent* track = trackOfEntry(event);
        // An entry that is not a track ends the walk of this level only; the result so far is
        // kept.
        if (!track) return kStopLevel;
        // The folder test comes before the lock test, so a nested folder is descended whatever its
        // own lock says, and the lock is then read on each track inside it.
        if (track->isFolder()) return kDescend;
        if (track->isLocked()) return kSkipChildren;
        // The child context lives only for this one operation; an operation that wants to keep it
        // has to add a reference.
        auto* child = new MContext(context, track);
        lastResult = operation(handlerOf(child), child);
        child->release();
        // With stopValue false, the first false result ends the whole walk. A success goes on to
        // the next track without looking below this one.
        return lastResult == stopValue ? kStop : kSkipChildren;
    }

    Operation operation;
    bool stopValue = false;
    bool lastResult = false;
};

// Returns the result of the last operation run. As the walk ends at the first failure, true means
// that every track reached succeeded; a folder with no unlocked track to reach gives false, the
// visitor's starting value.
bool delegateToChildren(MContext* context, bool collapsedOnly,
                        const FolderRangeVisitor::Operation& operation) {
    MContext* folderContext = folderContextOf(context);
    MFolderTrack* folder = folderContext ? folderTrackOf(folderContext->getObject()) : nullptr;
    if (!folder) return false;
    // An expanded folder answers false here before any child is touched.
    if (collapsedOnly && folder->isExpanded()) return false;
    FolderRangeVisitor visitor(operation);
    walkTracks(folder->getDataNode(), folderContext, visitor);
    return visitor.lastResult;
}

// The covered events of a block as the data track's candidates.
MContextCandidateList* coveredOf(MContext* context, MEvent* event) {
    return MFolderDataTrack::getCandidates(context, event);
}

// An empty copy of track: its own empty copy where its class makes one, else a whole copy whose
// content is dropped again (the copy is in no project yet, so nothing needs undoing).
MTrackEvent* emptyTrackCopy(MEvent* track) {
    // Asks for the class's own empty copy first. When that gives null, the whole copy is emptied
    // through an unlocked accessor, which has to be released again.
    MEvent* copy = track->duplicate(1);
    if (!copy) {
        copy = track->duplicate(0);
        MDataNode* content = copy ? copy->getDataNode() : nullptr;
        if (MAccessor* writer = content ? content->newAccessor(MAccessor::kUnlocked) : nullptr) {
            writer->removeAll();
            writer->release();
        }
    }
    MTrackEvent* made = trackOfEntry(copy);
    // A copy that is not a track would be lost when null is returned, so its reference is dropped
    // here. Otherwise the caller takes over the copy.
    if (!made && copy) copy->release();
    return made;
}

// Converts seconds to musical ticks and divides by the ticks per quarter, so a position three
// times that many ticks in gives 3.0. Without a root, tempo track or signature track it gives 0.0,
// which makes the difference of two such calls 0 as well.
double quarterNotesAt(MRoot* root, double seconds) {
    if (!root || !root->getTempoTrack() || !root->getSignatureTrack()) return 0.0;
    TTimeDomain musical;
    musical.setMusical(root->getTempoTrack(), root->getSignatureTrack());
    return TTimeDomain::convert(gSecondsDomain, musical, seconds) / TTimeDomain::getTicksPerQuarter();
}

} // namespace

// --- instances ---

MFolderEventHandler* MFolderEventHandler::forFolders() {
    static MFolderEventHandler folders;
    return &folders;
}

MFolderEventHandler* MFolderEventHandler::forDataTracks() {
    static MFolderEventHandler dataTracks;
    return &dataTracks;
}

// --- event operations ---

bool MFolderEventHandler::ownsEventClass(FObject* object) {
    // The null test comes before the cast, so a null object is simply not owned.
    return folderBlockOf(object ? castToCmObject(object) : nullptr) != nullptr;
}

bool MFolderEventHandler::canOpenContent(MEvent* event) {
    return folderBlockOf(event) != nullptr;
}

bool MFolderEventHandler::copyEvents(MRoot*, CmContainer*, CmIDLinkedList*, int32, bool) {
    return false;
}

void MFolderEventHandler::removeEvent(MCommandBuilder* builder, MContext* context, MEvent* event) {
    // A null builder leaves the list null too, so the call ends without touching any event.
    MContextCandidateList* covered = builder ? coveredOf(context, event) : nullptr;
    if (!covered) return;
    for (int32 group = 0; group < covered->groupCount(); ++group) {
        MContext* groupContext = covered->contextAt(group);
        if (groupLocked(groupContext)) continue;
        for (int32 index = 0; index < covered->eventCount(group); ++index) {
            MEvent* child = covered->eventAt(group, index);
            // An event that may not move stays, and so does its selection.
            if (builder->removeEvent(child, groupContext, false, false)) child->setSelected(false);
        }
    }
}

// Goes through the handler of each covered track, so a track type with its own way of muting keeps
// it. True means that the block had a list of covered events, even if every group was locked.
bool MFolderEventHandler::muteEvent(MCommandBuilder* builder, MContext* context, MEvent* event, bool muted) {
    MContextCandidateList* covered = builder ? coveredOf(context, event) : nullptr;
    if (!covered) return false;
    for (int32 group = 0; group < covered->groupCount(); ++group) {
        MContext* groupContext = covered->contextAt(group);
        if (groupLocked(groupContext)) continue;
        for (int32 index = 0; index < covered->eventCount(group); ++index)
            handlerOf(groupContext)->muteEvent(builder, groupContext, covered->eventAt(group, index), muted);
    }
    // Marks the data track's own node with the mute-only flags once, after all the children have
    // been handled.
    if (MDataNode* node = context->getDataNode()) node->setDirty(MFolderDataTrack::kMuteOnlyFlags);
    return true;
}

// Works in three passes: collect the events that take part with their limits, narrow the target so
// that all of them can follow it, then queue one edit per event. Null or wrongly typed arguments
// give false; otherwise the result is true, even when no event qualified.
bool MFolderEventHandler::moveEventTo(int32 flags, MEvent* event, MContext* context, MCommandBuilder* builder,
                                      double seconds) {
    MFolderDataEvent* block = folderBlockOf(event);
    MFolderDataTrack* data = context ? folderDataTrackOf(context->getObject()) : nullptr;
    if (!block || !data || !builder) return false;
    MContextCandidateList covered;
    data->collectCovered(block, covered);
    const double s = context->getEventStart(block);
    const double e = context->getEventEnd(block);
    const bool endEdge = (flags & kMoveEnd) != 0;
    const bool unclamped = (flags & kMoveAlternative) != 0;
    double x = seconds;
    // True when the edge moves into the block and limits apply. For a block from 2 to 10 s, an end
    // moved to 7 is inward, while one moved to 12, or left at 10, is not. Inward edits put event
    // edges on x itself; the others shift each edge by the block edge's own offset.
    const bool inward = !unclamped && (endEdge ? x <= e : x >= s) && x != (endEdge ? e : s);

    // Positions and limits are read before any edit is queued, so the last pass works from the
    // original values whatever the earlier edits do.
    struct Edit {
        MEvent* event;
        MContext* context;
        double start;
        double end;
        double minStart, maxStart, minEnd, maxEnd;
    };
    std::vector<Edit> edits;
    for (int32 group = 0; group < covered.groupCount(); ++group) {
        MContext* groupContext = covered.contextAt(group);
        if (groupLocked(groupContext)) continue;
        for (int32 index = 0; index < covered.eventCount(group); ++index) {
            MEvent* child = covered.eventAt(group, index);
            // A size lock excludes the event outright. A position lock, tested below, excludes it
            // only when the flags do not ask for sizing.
            if (child->getFlags() & MEvent::kSizeLock) continue;
            if (!isFolderMaterialEvent(child)) continue;
            if ((child->getFlags() & MEvent::kPositionLock) && !(flags & kMoveSize)) continue;
            Edit edit{child,
                      groupContext,
                      groupContext->getEventStart(child),
                      groupContext->getEventEnd(child),
                      0.0,
                      MEvent::kMaxSizeEnd,
                      0.0,
                      MEvent::kMaxSizeEnd};
            // Events whose edge lies on the block's edge, within the tolerance, take part in
            // either direction. Others join only an inward move that passes their edge: with the
            // end going from 10 to 7, an event ending at 8.5 is trimmed and one ending at 6 is
            // left alone.
            const double edge = endEdge ? edit.end : edit.start;
            const double blockEdge = endEdge ? e : s;
            if (std::fabs(edge - blockEdge) >= kEdgeTolerance) {
                if (!inward) continue;
                if (endEdge ? !(x <= edge && x != edge) : !(x >= edge && x != edge)) continue;
            }
            child->getSizeLimits(groupContext, 0, &edit.minStart, &edit.maxStart, &edit.minEnd, &edit.maxEnd);
            edits.push_back(edit);
        }
    }
    // Pulls x back to the tightest limit among the events, so that they stop together. With block
    // and event both starting at 4, an earliest start of 3 and a target of 1, x becomes max(1, 3 -
    // 4 + 4) = 3. Events already past their opposite limit do not hold x back, since the next pass
    // removes them.
    if (!unclamped) {
        for (const Edit& edit : edits) {
            if (!endEdge) {
                const double newStart = inward ? x : edit.start + (x - s);
                if (newStart <= edit.maxStart)
                    x = std::max(x, inward ? edit.minStart : edit.minStart - edit.start + s);
            } else {
                const double newEnd = inward ? x : edit.end + (x - e);
                if (newEnd >= edit.minEnd) x = std::min(x, inward ? edit.maxEnd : edit.maxEnd - edit.end + e);
            }
        }
    }
    // One overlap removal per covered-event group, after everything else, for the events of the
    // group that were edited and whose family removes overlaps.
    MRemoveOverlapsPostCommand* overlaps = nullptr;
    const bool clearOverlaps = !(flags & kMoveKeepOverlaps);
    for (const Edit& edit : edits) {
        double value = inward ? x : (endEdge ? edit.end + (x - e) : edit.start + (x - s));
        if (!unclamped) {
            // An event squeezed past its smallest size is removed instead of sized. If the block
            // end goes to 7 and an event from 8 to 9 may end no earlier than 8.1, then 7 < 8.1 and
            // it goes.
            const bool beyond = endEdge ? value < edit.minEnd : value > edit.maxStart;
            if (beyond) {
                handlerOf(edit.context)->removeEvent(builder, edit.context, edit.event);
                continue;
            }
            // After the removal test only the outer limit can still change the value. std::clamp
            // requires the lower limit not to exceed the upper one.
            value = endEdge ? std::clamp(value, edit.minEnd, edit.maxEnd)
                            : std::clamp(value, edit.minStart, edit.maxStart);
        }
        // The limits are the folder's to lift: the track's handler reads that bit as a move of its
        // own family's.
        const bool moved =
            handlerOf(edit.context)
                ->moveEventTo(flags & ~kMoveAlternative, edit.event, edit.context, builder, value);
        // Events whose handler refused the move are kept out of the overlap removal.
        if (!moved || !clearOverlaps) continue;
        MEventHandler* family = edit.event->getHandler();
        if (!(family ? family : MEventHandler::getBaseHandler())->deleteOverlaps()) continue;
        // The edits were collected group after group, so comparing with the latest command's
        // context is enough to notice that a new group has begun.
        if (!overlaps || overlaps->getContext() != edit.context) {
            overlaps = new MRemoveOverlapsPostCommand(edit.context);
            builder->addPending(overlaps);
        }
        overlaps->addEdited(edit.event);
    }
    return true;
}

// --- range operations ---

bool MFolderEventHandler::insertTime(MCommandBuilder* builder, MContext* context, const MRange& range,
                                     bool testOnly, bool inMusicalUnits, MAccessor* accessor,
                                     FObject* extra) {
    // The accessor is used up by this call on every path, also when the folder is expanded and
    // nothing is delegated. The children get null in its place, because it does not belong to
    // their tracks.
    if (accessor) accessor->release();
    return delegateToChildren(context, true, [&](MEventHandler* handler, MContext* child) {
        return handler->insertTime(builder, child, range, testOnly, inMusicalUnits, nullptr, extra);
    });
}

bool MFolderEventHandler::cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                                  bool testOnly, bool keepLocal, MAccessor* accessor, FObject* extra) {
    if (accessor) accessor->release();
    // The lambda captures by reference, which holds because the walk finishes before this method
    // returns.
    return delegateToChildren(context, true, [&](MEventHandler* handler, MContext* child) {
        return handler->cutTime(builder, child, start, length, testOnly, keepLocal, nullptr, extra);
    });
}

bool MFolderEventHandler::deleteRange(MCommandBuilder* builder, MContext* context, double start,
                                      double length, bool testOnly, MAccessor* accessor,
                                      bool positionLockOnly) {
    if (accessor) accessor->release();
    // Start and length go to each child unchanged, and testOnly is passed on, so a trial run asks
    // the same tracks as the real one.
    return delegateToChildren(context, true, [&](MEventHandler* handler, MContext* child) {
        return handler->deleteRange(builder, child, start, length, testOnly, nullptr, positionLockOnly);
    });
}

bool MFolderEventHandler::splitRange(MCommandBuilder* builder, MContext* context, double start, double length,
                                     bool testOnly, bool selectedOnly, MAccessor* accessor) {
    if (accessor) accessor->release();
    // The children's handlers judge selectedOnly against their own events; the folder's selection
    // is not looked at here.
    return delegateToChildren(context, true, [&](MEventHandler* handler, MContext* child) {
        return handler->splitRange(builder, child, start, length, testOnly, selectedOnly, nullptr);
    });
}

bool MFolderEventHandler::cropRange(MCommandBuilder*, MContext*, double, double, bool, MAccessor* accessor) {
    // Cropping is refused, but the accessor still has to be released, as in the other range
    // operations.
    if (accessor) accessor->release();
    return false;
}

// Blocks refuse to be split one by one; splitting reaches the child tracks through splitRange.
bool MFolderEventHandler::canSplit(MEvent*) {
    return false;
}

bool MFolderEventHandler::trimToPosition(MCommandBuilder*, bool, MEvent*, MContext*, double, bool) {
    return false;
}

// Gathers the covered events of all selected blocks first and glues afterwards, so events of one
// track that come from different blocks can reach the same glue call. Returns true if at least one
// group was glued.
bool MFolderEventHandler::glueEvents(MCommandBuilder* builder, CmContainer* events, MContext* context,
                                     bool resetVertical) {
    if (!events || !context) return false;
    MContextCandidateList groups;
    for (int32 index = 0; index < events->count(); ++index) {
        MFolderDataEvent* block = folderBlockOf(events->at(index));
        if (!block || !block->isSelected()) continue;
        MContextCandidateList* covered = coveredOf(context, block);
        if (!covered) continue;
        for (int32 group = 0; group < covered->groupCount(); ++group)
            for (int32 at = 0; at < covered->eventCount(group); ++at) {
                MEvent* child = covered->eventAt(group, at);
                // Two selected blocks may cover the same event; the containment test lets it in
                // once. Fully locked events are left out.
                if (!(child->getFlags() & MEvent::kFullEditLock) && !groups.containsEvent(child))
                    groups.add(child, covered->contextAt(group), true);
            }
    }
    bool glued = false;
    for (int32 group = 0; group < groups.groupCount(); ++group) {
        CmArray list;
        for (int32 at = 0; at < groups.eventCount(group); ++at) list.add(groups.eventAt(group, at));
        MContext* groupContext = groups.contextAt(group);
        // The call stands left of the ||, so it runs for every group even after one has succeeded.
        // Swapped round, gluing would stop at the first success.
        glued = handlerOf(groupContext)->glueEvents(builder, &list, groupContext, resetVertical) || glued;
    }
    return glued;
}

// --- transfer ---

MTransferTrack* MFolderEventHandler::copyRange(MContext* context, double start, double length, int32 flags,
                                               int32 mode, VirtualGroupMap* groups) {
    // Either kind of context works: a data track's is first swapped for its folder's. The result
    // stays null for a folder without child tracks, and otherwise belongs to the caller.
    MContext* folderContext = folderContextOf(context);
    MFolderTrack* folder = folderContext ? folderTrackOf(folderContext->getObject()) : nullptr;
    if (!folder) return nullptr;
    MTransferFolder* result = nullptr;
    int32 index = 0;
    for (MTrackEvent* child : childTracksOf(folder->getDataNode())) {
        auto* childContext = new MContext(folderContext, child);
        MTransferTrack* transfer =
            handlerOf(childContext)->copyRange(childContext, start, length, flags, mode, groups);
        // A child with nothing to copy still gets a transfer of its own, so its place in the
        // folder is kept for the paste.
        if (!transfer) transfer = new MTransferTrack(childContext, 0, !(flags & kCopyContainerFlag));
        childContext->release();
        // The index counts child tracks in childTracksOf order, the same list pasting by index
        // reads. It advances even if the transfer is then refused.
        transfer->setSourceIndex(index++);
        if (!result) result = new MTransferFolder(folderContext, 0);
        if (!result->addChild(transfer)) transfer->release();
    }
    return result;
}

bool MFolderEventHandler::pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source,
                                      const MRange& range, int32 flags, int32 mode, VirtualGroupMap* groups) {
    // A source that is not a folder transfer gives null here and the paste is refused below. Once
    // the arguments pass, the result is true even if no part found a track.
    MTransferFolder* transfer = castToMTransferFolder(source);
    MContext* folderContext = folderContextOf(context);
    MFolderTrack* folder = folderContext ? folderTrackOf(folderContext->getObject()) : nullptr;
    if (!transfer || !folder || !builder) return false;
    MFolderDataTrack* data = context ? folderDataTrackOf(context->getObject()) : nullptr;
    MDataNode* childList = folder->getDataNode();
    MRoot* root = folderContext->getRoot();
    const bool byIndex = (flags & kPasteByIndex) != 0;
    // This snapshot is taken before any track is made, so source indexes keep their meaning and a
    // later part cannot land on a track made for an earlier one. In-order pasting uses up the
    // second list, giving each existing child at most one part.
    const std::vector<MTrackEvent*> children = childTracksOf(childList);
    std::vector<MTrackEvent*> remaining = children;

    CmILinkedList& parts = transfer->getChildren();
    for (int32 partIndex = 0; partIndex < parts.count(); ++partIndex) {
        MTransferTrack* part = castToMTransferTrack(parts.at(partIndex));
        if (!part) continue;
        const char8* className = part->getSourceClassName();
        auto ofClass = [&](MTrackEvent* track) {
            return track && className && std::strcmp(track->getClassName(), className) == 0;
        };
        const std::vector<MTrackEvent*>& pool = byIndex ? children : remaining;
        MTrackEvent* destination = nullptr;
        if (byIndex) {
            const int32 at = part->getSourceIndex();
            if (at >= 0 && at < int32(children.size())) destination = children[size_t(at)];
        } else if (!remaining.empty()) {
            destination = remaining.front();
        }
        // The first candidate must match the part's class, not its name. Otherwise the pool is
        // searched by class and name, then by class alone. With X "a", Y "b" and X "c" remaining,
        // a Y part named "b" skips "a", takes "b", and leaves "a" and "c".
        if (!ofClass(destination)) {
            destination = nullptr;
            for (MTrackEvent* track : pool)
                if (ofClass(track) && String(track->getName() ? track->getName() : u"") == part->getName()) {
                    destination = track;
                    break;
                }
            if (!destination)
                for (MTrackEvent* track : pool)
                    if (ofClass(track)) {
                        destination = track;
                        break;
                    }
        }
        if (destination && !byIndex)
            remaining.erase(std::find(remaining.begin(), remaining.end(), destination));
        if (!destination) {
            MTrackEvent* made = nullptr;
            // Tries a copy of the part's prototype, then a plain folder for a folder part, then a
            // track suited to the part's first event. If none of them works, the part is skipped
            // and the rest go on.
            if (MTrackEvent* prototype = part->getPrototype()) {
                MEvent* copy = prototype->duplicate(1);
                made = trackOfEntry(copy);
                if (!made && copy) copy->release();
            }
            if (!made && part->isFolder()) made = new MFolderTrack(root, nullptr);
            if (!made && part->getFirstEvent()) made = MTrackEvent::createTrack(part->getFirstEvent(), root);
            if (!made) continue;
            made->setName(part->getName().text16());
            // Musical time is measured against a tempo and a signature track, so the new track's
            // content is tied to those of the destination's root before events are pasted into it.
            if (MDataNode* content = made->getDataNode();
                content && content->getTimeDomain().type == TTimeDomain::kMusicalTicks && root) {
                TTimeDomain musical;
                musical.setMusical(root->getTempoTrack(), root->getSignatureTrack());
                content->setTimeDomain(musical);
            }
            // The insertion is queued ahead of the paste into the track, so the commands stand in
            // the order they depend on.
            builder->add(new MInsertTrackCommand(made, childList, -1));
            destination = made;
        }
        // A locked destination receives nothing, yet it counts as used, so the next part does not
        // fall back on it.
        if (destination->isLocked()) continue;
        auto* childContext = new MContext(folderContext, destination);
        // For a child folder this leads back into pasteEvents with the nested transfer as source.
        handlerOf(childContext)->pasteEvents(builder, childContext, part, range, flags, mode, groups);
        childContext->release();
    }
    // The range is set only when the paste was aimed at the data track itself, not at the folder
    // track.
    if (data) data->setSelectionRange(range.start, range.end);
    return true;
}

bool MFolderEventHandler::selectsEvent(MEvent* container, MEvent* event, MContext*) {
    MFolderTrack* folder = folderTrackOf(container);
    MFolderDataTrack* data = folder ? folderDataTrackOf(folder->getDataTrack()) : nullptr;
    MDataNode* blocks = data ? data->getDataNode() : nullptr;
    if (!blocks) return false;
    for (int32 index = 0; index < blocks->getEventCount(); ++index) {
        MFolderDataEvent* block = folderBlockOf(blocks->getEventAt(index));
        MContextCandidateList* covered = block ? block->getCovered() : nullptr;
        // The first covering block decides, even if a later selected block covers the event as
        // well. An event that no block covers counts as not selected.
        if (covered && covered->containsEvent(event)) return block->isSelected();
    }
    return false;
}

MTransferTrack* MFolderEventHandler::copyDataBlocks(double seconds, MContext* context, CmContainer* selection,
                                                    int32, int32 mode, VirtualGroupMap* groups) {
    if (!context || !selection) return nullptr;
    MTransferTrack* result = nullptr;
    MRoot* root = context->getRoot();
    for (int32 index = 0; index < selection->count(); ++index) {
        MFolderDataEvent* block = folderBlockOf(selection->at(index));
        if (!block || !block->isSelected()) continue;
        const double s = context->getEventStart(block);
        const double e = context->getEventEnd(block);
        MTransferTrack* copy = forDataTracks()->copyRange(context, s, e - s, kCopyBlockFlags, mode, groups);
        if (!copy) continue;
        // The shift is given both in seconds and in quarter notes, each taken as a difference of
        // positions because tempo may vary between them. At a steady 120 beats per minute, a block
        // at 12 s copied relative to 10 s shifts by 2 s and 24 - 20 = 4 quarters.
        if (s != seconds) copy->shift(s - seconds, quarterNotesAt(root, s) - quarterNotesAt(root, seconds));
        if (!result) {
            // The first copy becomes the result and keeps its reference; later ones are merged
            // into it and released.
            result = copy;
            continue;
        }
        result->merge(copy);
        copy->release();
    }
    // Runs once, after all blocks have been merged, so it sees the complete transfer.
    if (result) result->prepareForInsert();
    return result;
}

MContext* MFolderEventHandler::mapDestination(MFolderDataTrack* destination, MEvent* sourceFolder,
                                              MEvent* track, MCommandBuilder* builder, CmArray& cache,
                                              bool& modified) {
    // Works in two halves: climb from the track to the source folder noting the index at each
    // level, then follow those indexes down from the target folder, making what is missing.
    MFolderTrack* source = folderTrackOf(sourceFolder);
    MFolderTrack* target = destination ? destination->getFolderTrack() : nullptr;
    if (!source || !target || !track || !builder) return nullptr;
    // The path of indexes from the source folder down to the track, and the folders on the way.
    std::vector<int32> path;
    std::vector<MEvent*> levels;
    MEvent* at = track;
    for (int32 guard = 0; guard < 4096; ++guard) {
        MDataNode* holder = at ? at->getParentNode() : nullptr;
        if (!holder) return nullptr;
        int32 position = -1;
        // The index counts all entries of the node, not just tracks, because the way down indexes
        // the destination's nodes in the same manner.
        for (int32 index = 0; index < holder->getEventCount(); ++index)
            if (holder->getEventAt(index) == at) position = index;
        if (position < 0) return nullptr;
        // Inserting at the front turns the upward climb into a top-down path. A track at index 2
        // of a folder at index 1 of the source gives the path {1, 2} and the levels {folder,
        // track}.
        path.insert(path.begin(), position);
        levels.insert(levels.begin(), at);
        if (holder == source->getDataNode()) break;
        // Moves up to the folder that uses this list. Running out of parents before the source's
        // own node is met means that the track lies outside the source folder.
        at = holder->getPrimaryUser();
        if (!at || at == track) return nullptr;
    }
    MDataNode* node = target->getDataNode();
    if (path.empty() || !node || !node->isTypeOf("MTrackList")) return nullptr;
    MContext* context = destination->getFolderContext();
    if (!context) return nullptr;
    // The folder context is borrowed, so a reference is taken. From here exactly one context
    // reference is held, and each exit either releases it or hands it to the caller.
    context->addRef();
    MEvent* parent = target;
    for (size_t level = 0; level < path.size(); ++level) {
        const int32 k = path[level];
        const bool last = level + 1 == path.size();
        MEvent* entry = k < node->getEventCount() ? node->getEventAt(k) : nullptr;
        // Intermediate levels accept any folder, while the last one needs exactly the track's
        // class. For the path {1, 2}, entry 1 must be a folder and entry 2 inside it must match
        // the track.
        const bool usable = entry && (last ? std::strcmp(entry->getClassName(), track->getClassName()) == 0
                                           : entry->isTypeOf("MFolderTrack"));
        MContext* next = nullptr;
        MEvent* chosen = usable ? entry : nullptr;
        if (!chosen) {
            for (int32 index = 0; index < cache.count(); ++index) {
                auto* cached = static_cast<MFolderMapChache*>(cache.at(index));
                // Matches on the parent pointer, the level counted from 1 and the wanted index, so
                // a track made for this place by an earlier call is used again instead of being
                // made twice.
                if (cached && cached->getParent() == parent && cached->getLevel() == int32(level) + 1 &&
                    cached->getIndex() == k) {
                    chosen = cached->getContext()->getObject();
                    next = cached->getContext();
                    next->addRef();
                    break;
                }
            }
        }
        if (!chosen) {
            MTrackEvent* made = nullptr;
            if (!last) {
                // A made folder takes the name of the source folder at the same level, or the
                // default when that is null or empty.
                const char16* name = levels[level]->getName();
                made =
                    new MFolderTrack(context->getRoot(), name && *name ? name : MFolderTrack::kDefaultName);
            } else {
                made = emptyTrackCopy(track);
                if (!made) {
                    // Giving up here must still drop the context held for the current level.
                    // Folders already queued at higher levels stay in the builder and the cache.
                    context->release();
                    return nullptr;
                }
                made->setName(track->getName());
            }
            // This extra reference covers the hand-over to the command, the context and the cache
            // record, and is dropped once they are set up.
            made->addRef();
            builder->add(new MInsertTrackCommand(made, node, k));
            next = new MContext(context, made);
            auto* entryRecord = new MFolderMapChache(parent, int32(level) + 1, k, next);
            // The record adds its own reference to the context, so the context outlives this call.
            // A record the cache refuses is released, which drops that reference again.
            if (!cache.add(entryRecord)) entryRecord->release();
            modified = true;
            chosen = made;
            made->release();
        }
        if (!next) next = new MContext(context, chosen);
        // Trades the parent level's context for the child's, which keeps the count of held
        // references at one.
        context->release();
        context = next;
        parent = chosen;
        if (!last) {
            node = chosen->getDataNode();
            // The next level can only be looked up in a track list; without one the path cannot go
            // on.
            if (!node || !node->isTypeOf("MTrackList")) {
                context->release();
                return nullptr;
            }
        }
    }
    return context;
}

// --- MFolderMapChache ---

MFolderMapChache::MFolderMapChache(MEvent* parent, int32 level, int32 index, MContext* context)
    : parent(parent), level(level), index(index), context(context) {
    // Paired with the release in the destructor; the parent pointer is only compared and has to
    // stay valid through other owners.
    if (context) context->addRef();
}

MFolderMapChache::MFolderMapChache(const MFolderMapChache& other)
    : CmObject(), parent(other.parent), level(other.level), index(other.index), context(other.context) {
    // A copy needs its own reference because both objects release the context when destroyed. The
    // base is built fresh instead of being copied.
    if (context) context->addRef();
}

MFolderMapChache::~MFolderMapChache() {
    if (context) context->release();
}
