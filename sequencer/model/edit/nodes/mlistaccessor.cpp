/*
 * Moves a single cursor along the event list of one list node and edits that list, with the
 * accessor's filter deciding which events stepping, counting and indexing see. next and prev hand
 * back the event under the cursor after moving the cursor on, so a loop may remove what it was
 * just given. insert and remove combine the bare link operations with the node's eventAdded and
 * eventRemoved and mark the time index stale. seek rebuilds a stale index on demand and uses it to
 * begin near the wanted time.
 */
#include "sequencer/model/edit/nodes/mlistaccessor.h"

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

#include <climits>

namespace {

// Every link of a node's list is an event: the node admits nothing else.
MEvent* accessorEventOf(CmIDLink* link) {
    return static_cast<MEvent*>(link);
}

} // namespace

MListAccessor::MListAccessor() : MAccessor(kRead) {}

MListAccessor::MListAccessor(MListNode* node, int32 mode) : MAccessor(node, mode), node(node) {
    // No filter is consulted here, so the cursor may sit on an event that a filter chosen later
    // refuses; first moves it to a visible one.
    if (node) cursor = accessorEventOf(node->getEvents().getHead());
}

CmObject* MListAccessor::clone() const {
    // Going through the constructor gives the copy a root lock of its own; the cursor it sets on
    // the head is replaced below.
    MListAccessor* copy = node ? new MListAccessor(node, mode) : new MListAccessor;
    copy->mode = mode;
    copy->filter = filter;
    copy->cursor = cursor;
    return copy;
}

MEvent* MListAccessor::next() {
    MEvent* event = cursor;
    if (!event) return nullptr;
    MEvent* following = accessorEventOf(event->getNext());
    while (following && !accepts(following)) following = accessorEventOf(following->getNext());
    cursor = following;
    return event;
}

MEvent* MListAccessor::prev() {
    MEvent* event = cursor;
    if (!event) return nullptr;
    MEvent* preceding = accessorEventOf(event->getPrevious());
    while (preceding && !accepts(preceding)) preceding = accessorEventOf(preceding->getPrevious());
    cursor = preceding;
    return event;
}

void MListAccessor::setCurrent(MEvent* event) {
    // Only membership counts: an event the filter hides can still become the current one.
    cursor = node && node->getEvents().isMember(event) ? event : nullptr;
}

void MListAccessor::first() {
    cursor = node ? accessorEventOf(node->getEvents().getHead()) : nullptr;
    while (cursor && !accepts(cursor)) cursor = accessorEventOf(cursor->getNext());
}

void MListAccessor::last() {
    cursor = node ? accessorEventOf(node->getEvents().getTail()) : nullptr;
    while (cursor && !accepts(cursor)) cursor = accessorEventOf(cursor->getPrevious());
}

void MListAccessor::seek(double time) {
    if (node && time > 0) {
        if (node->hasNodeFlag(MDataNode::NodeIndexStale)) node->rebuildIndex();
        const CmArray& anchors = node->getTimeIndex();
        const int32 n = anchors.count();
        // With fewer than two anchors, as in a short list or while recording, the index gives no
        // starting point and the cursor stays where it was.
        if (n > 1) {
            // The last anchor whose successor is missing or starts after time; anchors ascend, so
            // a binary search finds the first such one.
            int32 low = 0;
            // With anchors starting at 0, 10 and 20 and time 12, high begins at 2. mid 0 + 2 / 2 =
            // 1 sees 20 > 12 and lowers high to 1; mid 0 sees 10 and raises low to 1, so the
            // cursor lands on the anchor at 10. mid + 1 never exceeds high, so the successor read
            // always exists.
            int32 high = n - 1;
            while (low < high) {
                const int32 mid = (low + high) / 2;
                if (static_cast<MEvent*>(anchors.at(mid + 1))->getStart() > time)
                    high = mid;
                else
                    low = mid + 1;
            }
            cursor = static_cast<MEvent*>(anchors.at(low));
            if (!accepts(cursor)) prev();
        }
    }
    MAccessor::seek(time);
}

bool MListAccessor::insertSorted(MEvent* event) {
    // A link belongs to one list at most: an event already here, or held by another node, stays.
    if (!node || !event || event->getList()) return false;
    CmIDLinkedList& events = node->getEvents();
    const double start = event->getStart();
    MEvent* head = accessorEventOf(events.getHead());
    if (!head || head->getStart() > start) return events.prepend(event);
    const int32 kind = event->getStackingKind();
    // Walking back from the tail places an event that arrives in time order after one comparison.
    for (MEvent* e = accessorEventOf(events.getTail()); e; e = accessorEventOf(e->getPrevious())) {
        const double eStart = e->getStart();
        if (eStart == start && kind == MEvent::kStackByVertical) {
            // Equal starts ascend by vertical and a newcomer goes before its equals: with 10, 20,
            // 20 present, another 20 is linked right after the 10.
            if (e->getVertical() >= event->getVertical()) continue;
            return events.insertAfter(e, event);
        }
        if (eStart == start && kind == MEvent::kStackByPriority) {
            // Priorities ascend within equal starts. With 1, 2, 3 present, a newcomer of 2 passes
            // the 3, meets the 2 and ends up behind the 3 with priority 4.
            const int32 priority = e->getPriority();
            if (priority > event->getPriority()) continue;
            if (priority < event->getPriority()) return events.insertAfter(e, event);
            // Equal priorities never stay equal: the newcomer goes after the run of equal starts,
            // one above the last of them.
            MEvent* lastOfRun = e;
            for (MEvent* f = accessorEventOf(e->getNext()); f && f->getStart() == start;
                 f = accessorEventOf(f->getNext()))
                lastOfRun = f;
            // The highest priority an event can carry stays the highest (it cannot step up).
            const int32 lastPriority = lastOfRun->getPriority();
            event->setPriority(lastPriority == INT32_MAX ? lastPriority : lastPriority + 1);
            return events.insertAfter(lastOfRun, event);
        }
        if (start >= eStart) return events.insertAfter(e, event);
    }
    // Reached when the head shares this start and its whole run of equal starts belongs behind the
    // newcomer.
    return events.prepend(event);
}

bool MListAccessor::insert(MEvent* event) {
    if (!insertSorted(event)) return false;
    node->eventAdded(event);
    node->setNodeFlags(MDataNode::NodeIndexStale, true);
    return true;
}

bool MListAccessor::remove(MEvent* event) {
    // Only an event of this very list is taken out; any other keeps the node that holds it.
    if (!node || !event || !node->getEvents().isMember(event)) return false;
    // The cursor never stays on an event that left the list.
    if (cursor == event) next();
    // The bookkeeping runs while the event is still linked. After a successful removal the list's
    // reference is the caller's to release, as removeAll does.
    node->eventRemoved(event);
    node->setNodeFlags(MDataNode::NodeIndexStale, true);
    return node->getEvents().remove(static_cast<CmIDLink*>(event));
}

bool MListAccessor::removeCurrent() {
    MEvent* event = cursor;
    if (!event) return false;
    next();
    return remove(event);
}

bool MListAccessor::removeAll() {
    if (!node) return true;
    MEvent* event = accessorEventOf(node->getEvents().getHead());
    while (event) {
        // Fetched before the removal, because remove unlinks the event and release may delete it.
        MEvent* following = accessorEventOf(event->getNext());
        if (accepts(event) && remove(event)) event->release();
        event = following;
    }
    return true;
}

bool MListAccessor::contains(MEvent* event) {
    return node && node->getEvents().isMember(event);
}

int32 MListAccessor::indexOf(MEvent* event) {
    if (!node || !event) return -1;
    int32 index = 0;
    for (MEvent* e = accessorEventOf(node->getEvents().getHead()); e; e = accessorEventOf(e->getNext())) {
        const bool visible = accepts(e);
        // Positions count visible events only: in A, B, C with B hidden, C is at 1 and B gives -1.
        if (e == event) return visible ? index : -1;
        if (visible) index++;
    }
    return -1;
}

// The inverse of indexOf. The test for position 0 follows accepts, so a hidden event does not use
// up a position.
MEvent* MListAccessor::at(int32 position) {
    if (!node || position < 0) return nullptr;
    if (!filter) return static_cast<MEvent*>(node->getEvents().at(position));
    for (MEvent* e = accessorEventOf(node->getEvents().getHead()); e; e = accessorEventOf(e->getNext()))
        if (accepts(e) && position-- == 0) return e;
    return nullptr;
}

int32 MListAccessor::count() {
    if (!node) return 0;
    if (!filter) return node->getEvents().count();
    int32 visible = 0;
    for (MEvent* e = accessorEventOf(node->getEvents().getHead()); e; e = accessorEventOf(e->getNext()))
        if (accepts(e)) visible++;
    return visible;
}
