/*
 * Turns the list of signature events into an immutable table of bars and start ticks and swaps it
 * in when the events may have changed. Releasing the writer lock, changing roots, announcing a
 * change and activating a version each combine the list node's own step with a rebuild through
 * publishMap, which drops a table equal to the current one.
 */
#include "sequencer/model/time/signature/msignaturetracknode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"

CMOBJECT_REGISTER(MSignatureTrackNode, MListNode, 0)

namespace {

int64 saturatingAdd(int64 a, int64 b) {
    int64 sum = 0;
    // Addition overflows only when both operands have the same sign, so the sign of b tells which
    // end was passed.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

} // namespace

MSignatureTrackNode::MSignatureTrackNode(const char16* name) : MListNode(name), map(new Map) {}

MSignatureTrackNode::MSignatureTrackNode(const MSignatureTrackNode& source)
    : MListNode(source), map(new Map) {
    publishMap();
}

int64 MSignatureTrackNode::nextStart(int64 start, int64 bar, int64 barLength, int64 nextBar) {
    // Bars ascend in the list; should two ever come the other way round (bars beyond the exact
    // range of a double compare as equal), the later one starts where the earlier one does, so
    // starts never descend.
    if (nextBar <= bar) return start;
    int64 bars = 0;
    int64 ticks = 0;
    if (__builtin_sub_overflow(nextBar, bar, &bars) || __builtin_mul_overflow(bars, barLength, &ticks))
        return INT64_MAX;
    return saturatingAdd(start, ticks);
}

void MSignatureTrackNode::lockRoot(int32 kind, bool acquire) {
    MListNode::lockRoot(kind, acquire);
    if (kind == kWriterLock && !acquire) publishMap();
}

void MSignatureTrackNode::setRoot(MRoot* root) {
    MListNode::setRoot(root);
    publishMap();
}

void MSignatureTrackNode::notifyChangedLater(int32 message) {
    // Published before the base call, so whoever that call informs can already read the new map.
    publishMap();
    MListNode::notifyChangedLater(message);
}

bool MSignatureTrackNode::activateVersion(int32 index) {
    const bool done = MListNode::activateVersion(index);
    publishMap();
    return done;
}

void MSignatureTrackNode::publishMap() {
    auto* fresh = new Map;
    CmIDLinkedList& events = getEvents();
    int64 start = 0;
    const MTimeSignatureEvent* previous = nullptr;
    for (CmIDLink* link = events.getHead(); link; link = link->getNext()) {
        auto* event = static_cast<MEvent*>(link);
        if (!event->isTypeOf("MTimeSignatureEvent")) continue;
        auto* signature = static_cast<MTimeSignatureEvent*>(event);
        // The gap is measured in the previous signature's bars: 4/4 at bar 0, 3/4 at bar 2 and 4/4
        // at bar 5 start at 0, 2 × 1920 = 3840 and 3840 + 3 × 1440 = 8160.
        if (previous)
            start = nextStart(start, previous->getBar(), previous->getBarLength(), signature->getBar());
        fresh->entries.push_back(
            {signature->getBar(), start, signature->getNumerator(), signature->getDenominator()});
        previous = signature;
    }
    const Map* current = map.get();
    if (current && current->entries == fresh->entries) {
        // No reader has seen this table, so it can be deleted at once.
        delete fresh;
        return;
    }
    map.publish(fresh);
}
