#include "sequencer/model/project/mlanerecordhandler.h"

#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mlanenode.h"

#include <algorithm>

namespace {

// Positions closer than this count as the same.
constexpr double kSameLanePosition = 1e-6;

std::vector<MEvent*> eventsOf(MDataNode* node) {
    std::vector<MEvent*> events;
    if (MAccessor* accessor = node->newAccessor(MDataNode::kUnlocked)) {
        for (accessor->first(); MEvent* event = accessor->next();) events.push_back(event);
        accessor->release();
    }
    return events;
}

bool kept(const std::vector<MEvent*>& keep, MEvent* event) {
    return std::find(keep.begin(), keep.end(), event) != keep.end();
}

// Executes the command and hands it to the macro (or drops it when it did nothing).
bool run(MCommand* command, MMacroCommand* macro) {
    if (!MCommand::execute(command)) {
        command->release();
        return false;
    }
    if (macro)
        macro->add(command);
    else
        command->release();
    return true;
}

// Splits the first event (not kept) that crosses position; false when none does.
bool splitOneAt(MContext* context, MDataNode* node, double position, const std::vector<MEvent*>& keep,
                MMacroCommand* macro) {
    for (MEvent* event : eventsOf(node)) {
        if (kept(keep, event)) continue;
        const double start = context->getEventStart(event);
        const double end = context->getEventEnd(event);
        if (start < position - kSameLanePosition && end > position + kSameLanePosition)
            return run(new MSplitCommand(event, context, position), macro);
    }
    return false;
}

} // namespace

void MLaneRecordHandler::findRecordLane(MContext* context, double from, bool endKnown, double to) {
    base = 0;
    current = 0;
    MDataNode* node = context ? context->getDataNode() : nullptr;
    if (!node) return;
    if (!endKnown) to = kOpenRecordEnd;
    int32 highest = -1;
    for (MEvent* event : eventsOf(node)) {
        // The events of a recording in progress take no lane from it.
        if (event->getFlags() & MEvent::kRecording) continue;
        const double start = context->getEventStart(event);
        if (start > to) break;
        const double end = context->getEventEnd(event);
        // Only a real overlap counts: an event that merely touches the range does not.
        if (from <= end && to >= start && std::min(to, end) - std::max(from, start) > kLaneOverlap)
            highest = std::max(highest, event->getVertical());
    }
    if (highest >= 0) {
        // A stored lane at the top of the range gives no lane beyond the most a track shows.
        base = int32(std::min<int64>(int64(highest) + 1, MLaneNode::kMaxLanes));
        current = base;
    }
}

int32 replaceTrackRange(MContext* context, MDataNode* node, double from, double to,
                        const std::vector<MEvent*>& keep, MMacroCommand* macro) {
    if (!context || !node || !(to > from)) return 0;
    int32 edits = 0;
    // Each split replaces the event, so the node is looked at anew after each.
    for (int32 guard = 0; guard < 10000 && splitOneAt(context, node, from, keep, macro); guard++) edits++;
    for (int32 guard = 0; guard < 10000 && splitOneAt(context, node, to, keep, macro); guard++) edits++;
    for (MEvent* event : eventsOf(node)) {
        if (kept(keep, event)) continue;
        const double start = context->getEventStart(event);
        const double end = context->getEventEnd(event);
        if (start >= from - kSameLanePosition && end <= to + kSameLanePosition && end > start) {
            if (run(new MRemoveCommand(event, node), macro)) edits++;
        }
    }
    return edits;
}
