/*
 * Runs, copies and merges the change of one signature event. A run takes the node's write
 * accessor, swaps numbers between event and command, tells the node, releases the accessor and
 * then publishes the map. The four extra numbers sit in an optional heap block owned by one
 * command, and a null block means that a run leaves them alone.
 */
#include "sequencer/model/time/signature/msignaturecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"

CMOBJECT_REGISTER(MTimeSignatureCommand, MCommand, 0)

namespace {

MTimeSignatureCommand::Extras extrasOf(const MTimeSignatureEvent& event) {
    MTimeSignatureCommand::Extras extras;
    // Slots 0 to 2 hold the sub-numerators and slot 3 the flags; doIt writes them back in the same
    // order.
    for (int32 i = 0; i < 3; i++) extras.values[i] = event.getSubNumerator(i);
    extras.values[3] = event.getSignatureFlags();
    return extras;
}

bool sameExtras(const MTimeSignatureCommand::Extras& a, const MTimeSignatureCommand::Extras& b) {
    for (int32 i = 0; i < 4; i++)
        if (a.values[i] != b.values[i]) return false;
    return true;
}

} // namespace

MTimeSignatureCommand::MTimeSignatureCommand(MTimeSignatureEvent* event, MSignatureTrackNode* node,
                                             int16 numerator, int16 denominator, const Extras* given)
    : numerator(numerator), denominator(denominator), node(node), event(event) {
    if (given && event && !sameExtras(*given, extrasOf(*event))) extras = new Extras(*given);
}

// The extras block is copied, not shared, because each command deletes its own and overwrites it
// on each run.
MTimeSignatureCommand::MTimeSignatureCommand(const MTimeSignatureCommand& other)
    : MCommand(other), numerator(other.numerator), denominator(other.denominator),
      extras(other.extras ? new Extras(*other.extras) : nullptr), node(other.node), event(other.event) {}

MTimeSignatureCommand::~MTimeSignatureCommand() {
    delete extras;
}

bool MTimeSignatureCommand::doIt() {
    if (!event || !node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    // The old numbers must be read before setNumbers replaces them. With 4/4 in the event and 3/4
    // in the command, the first run leaves 3/4 in the event and 4/4 here; the second run swaps
    // them back.
    const int16 formerNumerator = event->getNumerator();
    const int16 formerDenominator = event->getDenominator();
    event->setNumbers(numerator, denominator);
    if (extras) {
        const Extras former = extrasOf(*event);
        for (int32 i = 0; i < 3; i++) event->setSubNumerator(i, extras->values[i]);
        event->setSignatureFlags(extras->values[3]);
        *extras = former;
    }
    node->eventChanged(event, false);
    numerator = formerNumerator;
    denominator = formerDenominator;
    accessor->release();
    // A node without root takes no writer lock, so closing the accessor alone would not rebuild
    // the map that conversions read.
    node->publishMap();
    return true;
}

void MTimeSignatureCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

// Nothing is taken over from the newer command. After 4/4 to 3/4 to 7/8 this command still holds
// 4/4, so its next run restores the state before both changes.
bool MTimeSignatureCommand::merge(IActionTarget* other) {
    MTimeSignatureCommand* newer = castToMTimeSignatureCommand(other);
    return newer && newer != this && newer->event == event && newer->node == node;
}

MTimeSignatureCommand* castToMTimeSignatureCommand(FUnknown* unknown) {
    return static_cast<MTimeSignatureCommand*>(castToMCommand(unknown, "MTimeSignatureCommand"));
}
