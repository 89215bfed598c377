/*
 * Walks and edits the events of an array node, using a plain index into the node's array as the
 * cursor. An index outside the array means done, and stepping passes over events the filter
 * rejects. Locking stays with the base class, while insertion and removal here also keep the node
 * informed. Positions exchanged with callers count accepted events only, whereas the cursor counts
 * every event in the array.
 */
#include "sequencer/model/edit/nodes/marrayaccessor.h"

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/marraynode.h"

MArrayAccessor::MArrayAccessor() : MAccessor(kRead) {}

MArrayAccessor::MArrayAccessor(MArrayNode* node, int32 mode) : MAccessor(node, mode), node(node) {
    index = node && node->getEvents().count() > 0 ? 0 : -1;
}

CmObject* MArrayAccessor::clone() const {
    MArrayAccessor* copy = node ? new MArrayAccessor(node, mode) : new MArrayAccessor;
    copy->mode = mode;
    // Set directly because setFilter would move the cursor to the first accepted event.
    copy->filter = filter;
    copy->index = index;
    return copy;
}

bool MArrayAccessor::isDone() {
    return !node || index < 0 || index >= node->getEvents().count();
}

MEvent* MArrayAccessor::current() {
    return node ? node->getEvents().eventAt(index) : nullptr;
}

MEvent* MArrayAccessor::next() {
    if (isDone()) return nullptr;
    MEvent* event = node->getEvents().eventAt(index++);
    while (!isDone() && !accepts(current())) index++;
    return event;
}

MEvent* MArrayAccessor::prev() {
    if (isDone()) return nullptr;
    // Stepping back from index 0 leaves -1, which isDone reports as the end.
    MEvent* event = node->getEvents().eventAt(index--);
    while (!isDone() && !accepts(current())) index--;
    return event;
}

void MArrayAccessor::setCurrent(MEvent* event) {
    if (!node) return;
    const MEventArray& events = node->getEvents();
    // When the event is not found, the index ends at the count, so the accessor is done.
    for (index = 0; index < events.count(); index++)
        if (events.eventAt(index) == event) return;
}

void MArrayAccessor::first() {
    index = 0;
    if (filter && !isDone() && !accepts(current())) next();
}

void MArrayAccessor::last() {
    const int32 n = node ? node->getEvents().count() : 0;
    index = n > 0 ? n - 1 : 0;
    if (filter && !isDone() && !accepts(current())) prev();
}

void MArrayAccessor::seek(double time) {
    const int32 n = node ? node->getEvents().count() : 0;
    if (n == 2) return MAccessor::seek(time);
    if (n < 2) {
        // One event gives index 0; an empty array gives -1, which is done.
        index = n - 1;
        return;
    }
    const MEventArray& events = node->getEvents();
    if (isDone()) first();
    // A cursor already on an event with this start stays there, even if it is not the first of its
    // group.
    if (MEvent* at = current(); at && at->getStart() == time) return;
    int32 low = 0;
    int32 high = n - 1;
    // With starts 0, 4, 4, 8 and time 5, the search ends with low 3 and high 2, so the cursor
    // lands on the second 4. A time before every start leaves high at -1, which becomes index 0.
    while (low <= high) {
        const int32 mid = low + (high - low) / 2;
        const double start = events.eventAt(mid)->getStart();
        if (start == time) {
            index = mid;
            // The first of the events that start together.
            while (index > 0 && events.eventAt(index - 1)->getStart() == time) index--;
            return;
        }
        if (start < time)
            low = mid + 1;
        else
            high = mid - 1;
    }
    // high is the last event that starts before time.
    index = high < 0 ? 0 : (high >= n ? n - 1 : high);
}

bool MArrayAccessor::insert(MEvent* event) {
    if (!node || !event || !node->getEvents().add(event)) return false;
    node->eventAdded(event);
    return true;
}

bool MArrayAccessor::remove(MEvent* event) {
    if (!node) return false;
    const int32 position = node->findEvent(event);
    if (position < 0) return false;
    // The node is told while the event is still in its array.
    node->eventRemoved(event);
    return node->getEvents().removeAtIndex(position);
}

bool MArrayAccessor::removeCurrent() {
    MEvent* event = current();
    if (!event) return false;
    node->eventRemoved(event);
    return node->getEvents().removeAtIndex(index);
}

bool MArrayAccessor::removeAll() {
    if (!node) return true;
    // Runs backwards so that a removal does not shift the positions still to be visited.
    for (int32 i = node->getEvents().count() - 1; i >= 0; i--) {
        MEvent* event = node->getEvents().eventAt(i);
        // A successful remove hands over the node's reference, which is released here.
        if (event && accepts(event) && remove(event)) event->release();
    }
    return true;
}

bool MArrayAccessor::contains(MEvent* event) {
    return node && node->findEvent(event) >= 0;
}

int32 MArrayAccessor::indexOf(MEvent* event) {
    if (!node || !event) return -1;
    if (!filter) return node->findEvent(event);
    const MEventArray& events = node->getEvents();
    int32 visible = 0;
    for (int32 i = 0; i < events.count(); i++) {
        MEvent* e = events.eventAt(i);
        const bool accepted = accepts(e);
        // With A, a hidden B and C, C has position 1 and B gives -1, although contains still finds
        // B.
        if (e == event) return accepted ? visible : -1;
        if (accepted) visible++;
    }
    return -1;
}

MEvent* MArrayAccessor::at(int32 position) {
    if (!node || position < 0) return nullptr;
    const MEventArray& events = node->getEvents();
    if (!filter) return events.eventAt(position);
    // The position counts down on accepted events only, as the inverse of indexOf.
    for (int32 i = 0; i < events.count(); i++)
        if (accepts(events.eventAt(i)) && position-- == 0) return events.eventAt(i);
    return nullptr;
}

int32 MArrayAccessor::count() {
    if (!node) return 0;
    if (!filter) return node->getEvents().count();
    int32 visible = 0;
    for (int32 i = 0; i < node->getEvents().count(); i++)
        if (accepts(node->getEvents().eventAt(i))) visible++;
    return visible;
}
