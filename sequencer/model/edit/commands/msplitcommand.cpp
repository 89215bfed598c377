/*
 * Cuts one event at an ascending list of positions and hands the pieces to the replace command as
 * its new events. With a context, the cutting waits for the first execution, so further positions
 * can be added until then. Later executions find the pieces already there and go straight to the
 * replace, so redo puts back the same objects. A command built from given pieces has no context
 * and skips the cutting.
 */
#include "sequencer/model/edit/commands/msplitcommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

#include <algorithm>

CMOBJECT_REGISTER(MSplitCommand, MReplaceCommand, 0)

MSplitCommand::MSplitCommand() {
    raiseContent = false;
}

MSplitCommand::MSplitCommand(MEvent* event, MContext* context, double position)
    : MReplaceCommand(context ? context->getDataNode() : nullptr, event, nullptr),
      context(context ? static_cast<MContext*>(context->clone()) : nullptr), splitPositions{position} {
    raiseContent = false;
}

MSplitCommand::MSplitCommand(MDataNode* node, MEvent* oldEvent, MEvent* first, MEvent* second)
    : MReplaceCommand(node, oldEvent, first) {
    raiseContent = false;
    if (second) addNewEvent(second);
}

// Each copy clones the context because each destructor releases its own; a shared pointer would be
// released twice.
MSplitCommand::MSplitCommand(const MSplitCommand& other)
    : MReplaceCommand(other),
      context(other.context ? static_cast<MContext*>(other.context->clone()) : nullptr),
      splitPositions(other.splitPositions) {}

MSplitCommand::~MSplitCommand() {
    if (context) context->release();
}

void MSplitCommand::addSplitPosition(double position) {
    // The order matters because `makePieces` cuts each right piece again at the next position.
    // With 2 and 5 in the list, 3 goes in before 5, and a second 5 is dropped by the exact
    // comparison.
    auto at = std::lower_bound(splitPositions.begin(), splitPositions.end(), position);
    if (at != splitPositions.end() && *at == position) return;
    splitPositions.insert(at, position);
}

double MSplitCommand::secondsToNodeUnits(double seconds) const {
    return context ? context->secondsToLocal(seconds) : MReplaceCommand::secondsToNodeUnits(seconds);
}

// Positions 3 and 6 on an event from 0 to 10 give 0 to 3 and a rest from 3 to 10; the rest is then
// cut into 3 to 6 and 6 to 10 and released.
bool MSplitCommand::makePieces() {
    if (getOldEvents().empty() || splitPositions.empty()) return false;
    MEvent* first = getOldEvents().front();
    const bool single = splitPositions.size() == 1;
    const bool selectRight = first->isSelected() && single;
    MEvent* part = first;
    for (size_t i = 0; i < splitPositions.size(); i++) {
        const double x = splitPositions[i];
        const bool last = i + 1 == splitPositions.size();
        MEvent* left = nullptr;
        MEvent* right = nullptr;
        // The event's own split: parts distribute their content, audio events keep their fades in
        // step (and may give one piece only), other events are cut in two copies.
        const bool ok = part->split(context, x, &left, &right);
        MEvent* cut = part;
        part = nullptr;
        if (!ok) {
            // A member cut at one position outside itself is replaced by a copy of itself.
            const bool outside = x < context->getEventStart(cut) || x > context->getEventEnd(cut);
            // A position exactly on the start or end does not count as outside, so a failed split
            // there makes no copy.
            if (single && outside && (cut->getFlags() & MEvent::kVirtualGroupMember))
                left = cut->duplicate(2);
        }
        // An intermediate rest is done with once it has been cut; the original event stays with
        // the old events and is not released here.
        if (cut != first) cut->release();
        if (!ok && !left) {
            if (right) right->release();
            return false;
        }
        if (left) {
            addNewEvent(left);
            left->release();
        }
        if (last) {
            if (right) {
                addNewEvent(right);
                right->release();
                if (selectRight) right->setSelected(true);
            }
            break;
        }
        // The right piece is cut again at the next position.
        if (!right) return false;
        part = right;
    }
    return true;
}

bool MSplitCommand::doIt() {
    if (getState() == kActionNew && context && getNewEvents().empty()) {
        // The pieces belong to the command alone: the references made here are the command's.
        const uint16 kept = getFlags();
        setFlag(kOwnsEvent, false);
        const bool made = makePieces();
        // The flags word is put back on success and failure alike, before `dropNewEvents` runs.
        setFlags(kept);
        if (!made) {
            dropNewEvents();
            setFlag(kOwnsEvent, false);
            return false;
        }
    }
    return MReplaceCommand::doIt();
}

MSplitCommand* castToMSplitCommand(FUnknown* unknown) {
    return static_cast<MSplitCommand*>(castToMCommand(unknown, "MSplitCommand"));
}
