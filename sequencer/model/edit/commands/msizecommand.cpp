/*
 * Changes an event's start, length, offset and extra length in place, undoably. The mask picks
 * which of the four a command touches, and doIt swaps its stored values with the event's, so a
 * second run restores what the first one changed. The derived commands only work out target values
 * and a mask in their constructors. Where the event's time domain differs from the context's, they
 * convert both ends by way of seconds and take differences in the event's domain.
 */
#include "sequencer/model/edit/commands/msizecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <cmath>

CMOBJECT_REGISTER(MSizeCommand, MCommand, 0)
CMOBJECT_REGISTER(MLengthCommand, MSizeCommand, 0)
CMOBJECT_REGISTER(MOffsetCommand, MSizeCommand, 0)
CMOBJECT_REGISTER(MSizeStartCommand, MSizeCommand, 0)
CMOBJECT_REGISTER(MSizeEndCommand, MSizeCommand, 0)
CMOBJECT_REGISTER(MMoveStartCommand, MSizeStartCommand, 0)
CMOBJECT_REGISTER(MMoveEndCommand, MSizeEndCommand, 0)

namespace {

// x seconds measured in the domain d.
double inDomain(const TTimeDomain& d, double seconds) {
    return TTimeDomain::convert(gSecondsDomain, d, seconds);
}

} // namespace

MSizeCommand::MSizeCommand(MEvent* event, MDataNode* node, double start, double length, double offset,
                           double extraLength, bool reportStartShift)
    : MEventCommand(event, node), start(start), length(length), offset(offset), extraLength(extraLength),
      reportStartShift(reportStartShift) {
    // A negative extra length means it is left alone; 0 is a real value and gets set.
    setMask(SizeStart | SizeLength | SizeOffset | (extraLength >= 0.0 ? SizeExtra : 0));
}

// Starts from the event's current values, so a derived constructor overwrites only what it changes
// and then sets the mask.
MSizeCommand::MSizeCommand(MEvent* event, MContext* context)
    : MEventCommand(event, context->getDataNode()), start(event->getStart()), length(event->getLength()),
      offset(event->getOffset()), extraLength(-1.0) {}

bool MSizeCommand::doIt() {
    // An empty instance refers to nothing and must not run.
    if (!event || !node) return false;
    const uint16 mask = getMask();
    const double oldStart = event->getStart();
    const double oldLength = event->getLength();
    const double oldOffset = event->getOffset();
    const double oldExtra = event->getExtraLength();

    // Only masked values count, and they are compared exactly. A match ends in kActionVoid with
    // success, before the node or an accessor is touched.
    const bool unchanged =
        (!(mask & SizeStart) || oldStart == start) && (!(mask & SizeLength) || oldLength == length) &&
        (!(mask & SizeOffset) || oldOffset == offset) && (!(mask & SizeExtra) || oldExtra == extraLength);
    if (unchanged) {
        setState(kActionVoid);
        return true;
    }
    // Values are checked before anything is changed, so a refusal leaves event and node as they
    // were. NaN passes this comparison, hence the separate finite test below.
    if ((mask & SizeLength) && length < 0.0) return false;
    // A value that is not a number or infinite would break the node's order and every extent
    // measured from the event: refused like a negative length.
    if (((mask & SizeStart) && !std::isfinite(start)) || ((mask & SizeLength) && !std::isfinite(length)) ||
        ((mask & SizeOffset) && !std::isfinite(offset)) ||
        ((mask & SizeExtra) && !std::isfinite(extraLength)))
        return false;

    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;

    // A start change moves the event in the node's order: it leaves the order while it changes.
    // Only an event that really was taken out is put back, so an event the node did not hold is
    // never inserted (the node would take a reference nobody gave it).
    bool removed = false;
    // Without a start change the event keeps its place in the order, and the node is told of the
    // old extent before the values change.
    if (mask & SizeStart)
        removed = accessor->remove(event);
    else
        node->eventChanged(event, true);

    // For the snap offset: an event moved from 4 to 6 leaves start 4 in the command. On undo
    // oldStart is 6 and start is 4, so the offset becomes 2.
    if (mask & SizeStart) {
        event->setStart(start);
        // Only an undo runs while the command is done.
        if (reportStartShift && getState() == kActionDone) event->setSnapOffset(oldStart - start);
    }
    if (mask & SizeLength) event->setLength(length);
    if (mask & SizeOffset) event->setOffset(offset);
    if (mask & SizeExtra) event->setExtraLength(extraLength);

    // Completes the swap. Setting length 3 to 5 leaves 3 here, and the next run sets 3 and keeps
    // 5. Unmasked values are taken over too, but are never written to the event.
    start = oldStart;
    length = oldLength;
    offset = oldOffset;
    extraLength = oldExtra;

    // Put back only now, so that the node sorts the event by its new start.
    if (mask & SizeStart) {
        if (removed) accessor->insert(event);
    } else if (mask & (SizeLength | SizeExtra)) {
        // The new extent is marked too; an offset alone does not change it.
        node->eventChanged(event, true);
    }
    accessor->release();
    return true;
}

// Nothing is copied from the newer command: this one already holds the oldest values and the event
// the latest. After length 2 to 3 and 3 to 5, this command holds 2, so one undo goes from 5 to 2.
// The first test must stay first, as newer is dereferenced only once it has passed.
bool MSizeCommand::merge(IActionTarget* other) {
    MSizeCommand* newer = castToMSizeCommand(other);
    return isNewerOnSameEvent(newer) && newer->getMask() == getMask();
}

// The zeros are fillers that the mask keeps from the event. The mask is set in the body because
// the base constructor has just set a wider one.
MLengthCommand::MLengthCommand(MEvent* event, MDataNode* node, double newLength)
    : MSizeCommand(event, node, 0.0, newLength, 0.0, -1.0, false) {
    setMask(SizeLength);
}

MOffsetCommand::MOffsetCommand(MEvent* event, MDataNode* node, double newOffset)
    : MSizeCommand(event, node, 0.0, 0.0, newOffset, -1.0, false) {
    setMask(SizeOffset);
}

// The length runs from the reference start, given in seconds, or else from the event's start. In a
// shared domain, end 10 and start 4 give 6. An end before the start gives a negative length, which
// doIt refuses.
MSizeEndCommand::MSizeEndCommand(MEvent* event, MContext* context, double newEnd,
                                 std::optional<double> referenceStart)
    : MSizeCommand(event, context) {
    setMask(SizeLength);
    const TTimeDomain& d = context->getEventTimeDomain(event);
    if (d.isSameAs(context->getTimeDomain())) {
        const double r = referenceStart ? context->secondsToLocal(*referenceStart) : event->getStart();
        length = newEnd - r;
    } else {
        // Both ends are converted before subtracting, because under a varying tempo a duration has
        // no fixed factor between domains.
        const double e = inDomain(d, context->localToSeconds(newEnd));
        const double b = inDomain(d, referenceStart ? *referenceStart : context->getEventStart(event));
        length = e - b;
    }
}

// Moves the start while the end stays put, and shifts the offset by the same amount. Start 4,
// length 6, offset 1 and new start 5 give offset 2 and length 5, with the end still at 10. The
// start stays in the context's units in both branches.
MSizeStartCommand::MSizeStartCommand(MEvent* event, MContext* context, double newStart)
    : MSizeCommand(event, context) {
    setMask(SizeStart | SizeLength | SizeOffset);
    const double currentStart = event->getStart();
    const double currentLength = event->getLength();
    const double currentOffset = event->getOffset();
    start = newStart;
    const TTimeDomain& d = context->getEventTimeDomain(event);
    if (d.isSameAs(context->getTimeDomain())) {
        const double shift = newStart - currentStart;
        offset = currentOffset + shift;
        length = currentLength - shift;
    } else {
        const double b = inDomain(d, context->getEventStart(event));
        const double c = inDomain(d, context->localToSeconds(newStart));
        const double e = inDomain(d, context->getEventEnd(event));
        offset = currentOffset + (c - b);
        length = e - c;
    }
}

MMoveStartCommand::MMoveStartCommand(MEvent* event, MContext* context, double newStart)
    : MSizeStartCommand(event, context, newStart) {
    // The base has worked out a shifted offset, but with the bit cleared it never reaches the
    // event: only start and length change.
    setMask(getMask() & ~SizeOffset);
}

// Trims the end but shifts the offset by the amount cut off. Start 4, length 6, offset 1 and new
// end 8 give length 4 and offset 3, so offset plus length stays 7.
MMoveEndCommand::MMoveEndCommand(MEvent* event, MContext* context, double newEnd)
    : MSizeEndCommand(event, context, newEnd) {
    setMask(getMask() | SizeOffset);
    const double currentOffset = event->getOffset();
    const TTimeDomain& d = context->getEventTimeDomain(event);
    if (d.isSameAs(context->getTimeDomain()))
        offset = currentOffset + (event->getStart() + event->getLength() - newEnd);
    else
        offset = currentOffset +
                 (inDomain(d, context->getEventEnd(event)) - inDomain(d, context->localToSeconds(newEnd)));
}

MSizeCommand* castToMSizeCommand(FUnknown* unknown) {
    return static_cast<MSizeCommand*>(castToMCommand(unknown, "MSizeCommand"));
}
