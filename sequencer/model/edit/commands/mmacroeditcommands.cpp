/*
 * Decides what the model-dependent macros will do on their first run, and exchanges stored against
 * current state in the two track commands. A macro's doIt checks for kActionNew, fills the
 * inherited list through add or a builder, and then calls MMacroCommand::doIt, which executes that
 * list; the collecting must be finished before that call. Overlap removal takes the events in an
 * order of precedence and cuts each one against the spans of those handled before it. The track
 * commands overwrite their fields with what they replaced, so a second run of the same routine
 * reverses the first.
 */
#include "sequencer/model/edit/commands/mmacroeditcommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/ieditcontext.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"

#include <algorithm>

CMOBJECT_REGISTER(MShuffleMoveCommand, MMacroCommand, 0)
CMOBJECT_REGISTER(MShuffleMoveVCommand, MMacroCommand, 0)
CMOBJECT_REGISTER(MMoveTrackCommand, MCommand, 0)
CMOBJECT_REGISTER(MSetTrackListCommand, MCommand, 0)
CMOBJECT_REGISTER(MRemoveOverlapsPostCommand, MMacroCommand, 0)
CMOBJECT_REGISTER(MRemoveRangePostCommand, MMacroCommand, 0)

namespace {

// The node's events in node order, read through one read accessor; false when the node gives
// none.
bool readShuffleEvents(MDataNode* node, std::vector<MEvent*>& out) {
    // The events are copied out as plain pointers, so callers can go through them after the
    // accessor has been released.
    MAccessor* accessor = node->newAccessor(MDataNode::kRead);
    if (!accessor) return false;
    while (MEvent* event = accessor->next()) out.push_back(event);
    accessor->release();
    return true;
}

// The track-list accessor of a write accessor, or null (the accessor is then released).
MTrackListAccessor* trackListWriter(MDataNode* list) {
    MAccessor* accessor = list ? list->newAccessor(MDataNode::kWrite) : nullptr;
    // The type test has to come before the static_cast, since newAccessor returns only the general
    // accessor type.
    if (accessor && accessor->isTypeOf("MTrackListAccessor", true))
        return static_cast<MTrackListAccessor*>(accessor);
    if (accessor) accessor->release();
    return nullptr;
}

// [a, b] and [u, c] share more than a point.
bool meetsZone(double u, double c, double a, double b) {
    // The test b > a makes an empty zone meet nothing, so the 0/0 default of an event without a
    // fade never blocks a cut. Touching does not count: the range 4 to 8 does not meet the zone 8
    // to 10.
    return b > a && u < b && c > a;
}

// The piece of an event cut at x that lies on the kept side, selected like the event it was cut
// from; null when the event does not cut there.
MEvent* cutPiece(MEvent* current, MContext* context, double x, bool keepLeft) {
    MEvent* left = nullptr;
    MEvent* right = nullptr;
    // A successful split hands back references on both halves. The unwanted half is released here,
    // and the caller must release the returned one or pass it on.
    if (!current->split(context, x, &left, &right)) return nullptr;
    MEvent* kept = keepLeft ? left : right;
    MEvent* dropped = keepLeft ? right : left;
    if (dropped) dropped->release();
    if (kept) kept->setSelected(current->isSelected());
    return kept;
}

} // namespace

// --- MShuffleMoveCommand ---

MShuffleMoveCommand::MShuffleMoveCommand(MDataNode* node, MEvent* reference, double delta,
                                         bool includeReference)
    : node(node), reference(reference), delta(delta), includeReference(includeReference) {}

bool MShuffleMoveCommand::doIt() {
    if (getState() == kActionNew) {
        if (!node || !reference) return false;
        // Read at execution, not in the constructor, because commands run earlier in the
        // transaction may have moved the reference.
        const double from = reference->getStart();
        std::vector<MEvent*> events;
        if (!readShuffleEvents(node, events)) return false;
        for (MEvent* event : events) {
            if (event == reference && !includeReference) continue;
            // Events that start exactly with the reference move too. With starts 0, 4, 4 and 8,
            // the first 4 as reference, delta 2 and includeReference false, the second 4 goes to 6
            // and the 8 to 10.
            if (event->getStart() < from) continue;
            // Targets are absolute positions taken before any move has run, so one move cannot
            // shift the starting point of another.
            add(new MMoveInsideCommand(event, node, event->getStart() + delta, event->getPriority()));
        }
    }
    return MMacroCommand::doIt();
}

// --- MShuffleMoveVCommand ---

MShuffleMoveVCommand::MShuffleMoveVCommand(MDataNode* node, double position, double delta, MEvent* first)
    : node(node), position(position), delta(delta) {
    if (first) excluded.push_back(first);
}

void MShuffleMoveVCommand::addExcluded(MEvent* event) {
    if (event && !isExcluded(event)) excluded.push_back(event);
}

bool MShuffleMoveVCommand::isExcluded(const MEvent* event) const {
    return std::find(excluded.begin(), excluded.end(), event) != excluded.end();
}

bool MShuffleMoveVCommand::doIt() {
    if (getState() == kActionNew) {
        if (!node) return false;
        std::vector<MEvent*> events;
        if (!readShuffleEvents(node, events)) return false;
        for (MEvent* event : events) {
            // The limit is the stored position, so unlike the reference variant the outcome does
            // not depend on where an edited event lies by now.
            if (isExcluded(event) || event->getStart() < position) continue;
            add(new MMoveInsideCommand(event, node, event->getStart() + delta, event->getPriority()));
        }
    }
    return MMacroCommand::doIt();
}

// --- MMoveTrackCommand ---

MMoveTrackCommand::MMoveTrackCommand(MEvent* track, MDataNode* trackList, int32 index)
    : track(track), trackList(trackList), index(index) {}

// The index counts in the list without the track, because the track is removed before the lookup.
// In A, B, C, D, moving D to index 1 leaves A, B, C, inserts before B and gives A, D, B, C, with 3
// stored. The undo removes D again, finds nothing at index 3 and appends it, which restores the
// order.
bool MMoveTrackCommand::doIt() {
    if (!track || !trackList) return false;
    MDataNode* source = track->getParentNode();
    MTrackListAccessor* from = trackListWriter(source);
    if (!from) return false;
    // Within one list both names share a single accessor, hence the to != from test before each
    // release of to; without it the accessor would be released twice.
    MTrackListAccessor* to = source == trackList ? from : trackListWriter(trackList);
    if (!to) {
        from->release();
        return false;
    }
    const int32 oldIndex = from->indexOf(track);
    if (oldIndex < 0 || !from->remove(track)) {
        if (to != from) to->release();
        from->release();
        return false;
    }
    MEvent* at = index >= 0 ? to->at(index) : nullptr;
    bool placed = at ? to->insertBefore(at, track) : to->append(track);
    if (!placed) {
        // The target refused the track: it goes back where it was.
        MEvent* back = from->at(oldIndex);
        // After the removal, the track that used to follow stands at oldIndex, so inserting before
        // it restores the order. If there is none, the track was last and is appended.
        placed = back ? from->insertBefore(back, track) : from->append(track);
        if (to != from) to->release();
        from->release();
        return false;
    }
    source->setDirty(MDataNode::UpdateList);
    if (trackList != source) trackList->setDirty(MDataNode::UpdateList);
    MRoot* root = source->getRoot();
    if (root && root->getDataNode()) root->getDataNode()->setDirty(MDataNode::UpdateList);
    if (to != from) to->release();
    from->release();
    if (root) root->renumberTracks();
    // These two are overwritten only after success, so a failed run keeps its original target.
    index = oldIndex;
    trackList = source;
    return true;
}

void MMoveTrackCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    // This is the stored list, which a successful run exchanges for the list the track came from.
    if (nodes && trackList) nodes->add(trackList);
    if (objects && track) objects->add(track);
}

// --- MSetTrackListCommand ---

MSetTrackListCommand::MSetTrackListCommand(MEvent* track, int32 value)
    : track(track), trackListNode(track ? track->getParentNode() : nullptr), value(value) {}

bool MSetTrackListCommand::doIt() {
    if (!track) return false;
    const FIntIDAttribute* entry = track->findAttribute(EventAttributes::kTrackListId);
    // A missing or non-integer mark reads as -1, the same value that means removal, so undoing a
    // first marking takes the mark away again.
    const int32 old = entry && entry->isInteger() ? static_cast<int32>(entry->getInt()) : -1;
    if (value >= 0)
        track->setAttributeInt(EventAttributes::kTrackListId, value);
    else
        track->removeAttribute(EventAttributes::kTrackListId);
    MDataNode* told = trackListNode;
    if (told) {
        MRoot* root = told->getRoot();
        // The project's node is told in place of the list when there is one; otherwise the list
        // itself is told.
        if (root && root->getDataNode() && root->getDataNode() != told) told = root->getDataNode();
        told->setDirty(MDataNode::UpdateList);
        told->notifyChanged(1);
    }
    // Completes the exchange: with mark 3 and value 5, the run sets 5 and keeps 3, and the undo
    // sets 3 and keeps 5.
    value = old;
    return true;
}

void MSetTrackListCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && trackListNode) nodes->add(trackListNode);
    if (objects && track) objects->add(track);
}

// --- MRemoveOverlapsPostCommand ---

MRemoveOverlapsPostCommand::MRemoveOverlapsPostCommand(MContext* context, MEvent* first) : context(context) {
    if (context) context->addRef();
    if (first) edited.push_back(first);
}

MRemoveOverlapsPostCommand::MRemoveOverlapsPostCommand(const MRemoveOverlapsPostCommand& other)
    : MMacroCommand(other), context(other.context), edited(other.edited) {
    // The copied pointer needs a reference of its own, because the original and the copy each
    // release theirs, on their first run or on destruction.
    if (context) context->addRef();
}

MRemoveOverlapsPostCommand::~MRemoveOverlapsPostCommand() {
    if (context) context->release();
}

void MRemoveOverlapsPostCommand::addEdited(MEvent* event) {
    if (event && std::find(edited.begin(), edited.end(), event) == edited.end()) edited.push_back(event);
}

// Needs a context, which doIt checks. It gathers the events under the edited spans into a work
// list, then gives each a remove command, a replace command or nothing, depending on what earlier
// entries cover.
void MRemoveOverlapsPostCommand::collect() {
    MDataNode* node = context->getDataNode();
    if (edited.empty() || !node) return;
    IEditContext* editContext = nullptr;
    context->queryInterface(IEditContext::iid, reinterpret_cast<void**>(&editContext));
    // Only the fact that the interface exists is used later, so its reference can go back at once.
    if (editContext) editContext->release();
    const bool offersEditContext = editContext != nullptr;

    MRanges ranges;
    for (MEvent* event : edited) {
        const double s = context->getEventStart(event);
        ranges.addRange(s, context->getEventEnd(event), 0.0);
    }
    double first = 0.0;
    double last = 0.0;
    if (!ranges.getBounds(first, last)) return;

    auto isEdited = [&](MEvent* event) {
        return std::find(edited.begin(), edited.end(), event) != edited.end();
    };
    std::vector<MEvent*> work;
    std::vector<MEvent*> others;
    {
        std::vector<MEvent*> events;
        if (!readShuffleEvents(node, events)) return;
        for (MEvent* event : events) {
            const double s = context->getEventStart(event);
            // Stopping here relies on node order being ascending by start; an event after this one
            // could not begin earlier.
            if (s > last) break;
            const double e = context->getEventEnd(event);
            if (e <= first || !ranges.overlapsRange(s, e)) continue;
            if (isEdited(event)) {
                // The order settles which edited event wins where two overlap, since earlier
                // entries are cut by fewer spans. Edited events A and B in node order are handled
                // as B, A with the flag, so B stays whole and A is cut; without it A stays whole.
                if (hasFlag(EditedFirst))
                    work.insert(work.begin(), event);
                else
                    work.push_back(event);
            } else {
                others.push_back(event);
            }
        }
    }
    // Topmost first; they join the work list from the last to the first.
    std::stable_sort(others.begin(), others.end(),
                     [](MEvent* a, MEvent* b) { return MEvent::isEventAbove(a, b); });
    work.insert(work.end(), others.rbegin(), others.rend());

    // Holds the spans of the entries handled so far. It is empty for the first entry, which
    // therefore passes uncut.
    MRanges covered;
    MRoot* root = node->getRoot();
    for (MEvent* event : work) {
        const double s = context->getEventStart(event);
        const double e = context->getEventEnd(event);
        // With this flag edited events may overlap one another and stay whole, yet they still cut
        // the others.
        if (hasFlag(EditedOnlyMark) && isEdited(event)) {
            covered.addRange(s, e, 0.0);
            continue;
        }
        double fadeOutStart = 0.0, fadeOutEnd = 0.0, fadeInStart = 0.0, fadeInEnd = 0.0;
        // Fade zones matter only if something can be cut, and they are worked out only for
        // contexts offering the edit interface. Otherwise they stay empty and cuts ignore fades.
        if (!covered.isEmpty() && offersEditContext && event->isTypeOf("MAudioEvent", true)) {
            auto* audio = static_cast<MAudioEvent*>(event);
            if (audio->getFadeOut()) {
                fadeOutStart = e - context->eventSpanToSeconds(event, audio->getFadeOutLength());
                fadeOutEnd = e;
            }
            if (audio->getFadeIn()) {
                fadeInStart = s;
                fadeInEnd = s + context->eventSpanToSeconds(event, audio->getFadeInLength());
            }
        }
        std::vector<MEvent*> pieces;
        MEvent* current = event;
        // Releases a piece only if it is in the list, so the original event, which belongs to the
        // node, is never released here.
        auto dropPiece = [&](MEvent* piece) {
            auto it = std::find(pieces.begin(), pieces.end(), piece);
            if (it == pieces.end()) return false;
            pieces.erase(it);
            piece->release();
            return true;
        };
        bool removed = false;
        // Relies on ascending ranges, because current is the rightmost remainder and the next
        // range has to fall into it. For an event from 0 to 10 and ranges 2 to 3 and 6 to 7, the
        // first pass leaves 0 to 2 and 3 to 10; the second cuts 3 to 10 into 3 to 6 and 7 to 10
        // and drops it.
        for (int32 i = 0; i < covered.count(); i++) {
            double u = 0.0, c = 0.0;
            covered.getRangeAt(i, u, c);
            if (s < u && u < e) {
                // Both cuts start from this same piece, so it must outlive the first one and is
                // dropped only after the second.
                MEvent* from = current;
                bool cut = false;
                // A range reaching into the fade-out makes no left cut, which leaves crossfades
                // alone: an event from 0 to 10 with a fade-out of 2 stays whole under a range from
                // 9 to 15.
                if (!meetsZone(u, c, fadeOutStart, fadeOutEnd))
                    if (MEvent* left = cutPiece(from, context, u, true)) {
                        pieces.push_back(left);
                        cut = true;
                    }
                if (e > c && !meetsZone(u, c, fadeInStart, fadeInEnd))
                    if (MEvent* right = cutPiece(from, context, c, false)) {
                        pieces.push_back(right);
                        cut = true;
                    }
                // A piece that was cut gives way to what was cut out of it.
                if (cut && from != event) dropPiece(from);
                current = pieces.empty() ? event : pieces.back();
            } else if (u <= s && e <= c && pieces.empty()) {
                // Fades do not protect an event that is covered completely. The flag keeps a
                // second range from adding another removal.
                if (!removed) add(new MRemoveCommand(event, node));
                removed = true;
            } else if (s < c && c < e && !meetsZone(u, c, fadeInStart, fadeInEnd)) {
                // The range covers the start and ends inside, so only the right part survives: an
                // event from 4 to 10 under a range from 2 to 6 keeps 6 to 10.
                if (MEvent* right = cutPiece(current, context, c, false)) {
                    if (current != event) dropPiece(current);
                    pieces.push_back(right);
                    current = right;
                }
            }
        }
        // Pieces go to a replace command unless the event is being removed; in that case nothing
        // takes them and they are released below.
        if (!pieces.empty() && !removed) {
            auto* replace = new MReplaceCommand(node, event, nullptr);
            for (MEvent* piece : pieces) {
                if (root) piece->setRoot(root);
                replace->addNewEvent(piece);
            }
            add(replace);
        } else {
            for (MEvent* piece : pieces) piece->release();
        }
        // The whole original span counts for later entries, even if the event was cut or removed.
        covered.addRange(s, e, 0.0);
    }
}

bool MRemoveOverlapsPostCommand::doIt() {
    if (getState() == kActionNew && context) {
        collect();
        edited.clear();
        // Released after collect, which still needs it. The null pointer also keeps later runs and
        // the destructor from releasing it again.
        context->release();
        context = nullptr;
    }
    return MMacroCommand::doIt();
}

// --- MRemoveRangePostCommand ---

MRemoveRangePostCommand::MRemoveRangePostCommand(MContext* context, double position, double length)
    : context(context), position(position), length(length) {
    if (context) context->addRef();
}

MRemoveRangePostCommand::MRemoveRangePostCommand(const MRemoveRangePostCommand& other)
    : MMacroCommand(other), context(other.context), position(other.position), length(other.length) {
    if (context) context->addRef();
}

MRemoveRangePostCommand::~MRemoveRangePostCommand() {
    if (context) context->release();
}

bool MRemoveRangePostCommand::doIt() {
    if (getState() == kActionNew && context) {
        {
            // The inner block must close before the macro runs, because commands the builder is
            // still holding reach this macro only when it is destroyed.
            MCommandBuilder builder(context->getRoot(), this, false);
            if (MEvent* object = context->getObject()) {
                MEventHandler* handler = object->getHandler();
                // An object without a handler of its own falls back to the base handler; a context
                // without an object adds no deletion.
                if (!handler) handler = MEventHandler::getBaseHandler();
                handler->deleteRange(&builder, context, position, length, false);
            }
            context->release();
            context = nullptr;
            // The builder's end appends its pending commands to this macro.
        }
    }
    return MMacroCommand::doIt();
}

MShuffleMoveCommand* castToMShuffleMoveCommand(FUnknown* unknown) {
    // The static_cast is justified by the class name test in castToMCommand, and a null result
    // passes through it unchanged.
    return static_cast<MShuffleMoveCommand*>(castToMCommand(unknown, "MShuffleMoveCommand"));
}

MShuffleMoveVCommand* castToMShuffleMoveVCommand(FUnknown* unknown) {
    return static_cast<MShuffleMoveVCommand*>(castToMCommand(unknown, "MShuffleMoveVCommand"));
}

MRemoveOverlapsPostCommand* castToMRemoveOverlapsPostCommand(FUnknown* unknown) {
    return static_cast<MRemoveOverlapsPostCommand*>(castToMCommand(unknown, "MRemoveOverlapsPostCommand"));
}
