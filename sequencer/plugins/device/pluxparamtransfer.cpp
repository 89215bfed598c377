/*
 * Backs a process call's parameter changes and events with preallocated arrays, and passes values
 * between threads through two index-based rings. Storage is allocated in the constructor or in
 * setCapacity. After that, adding, reading and clearing only move counts and indices over slots
 * that are reused, so old contents remain in slots past the count. In both rings equal indices
 * mean empty, which costs one slot, and a capacity of 0 makes push and pop refuse.
 */
#include "sequencer/plugins/device/pluxparamtransfer.h"

#include <algorithm>

namespace {

// Shared by the three list classes: hands out self for the base or the list's own interface id,
// without counting a reference. obj is written on both paths, so it must not be null; an unknown
// id leaves null there.
template <class Interface> tresult answerOwnInterface(Interface* self, const TUID& iid, void** obj) {
    if (iid == FUnknown::iid || iid == Interface::iid) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

//------------------------------------------------------------------------------------------------
// PluxParamValueQueue

tresult PluxParamValueQueue::queryInterface(const TUID& iid, void** obj) {
    return answerOwnInterface<IPluxParamValueQueue>(this, iid, obj);
}

tresult PluxParamValueQueue::getPoint(int32 index, int32* sampleOffset, Plux::ParamValue* value) {
    // Checked against count, not kMaxPoints: slots past count may still hold points of an earlier
    // use of the queue.
    if (index < 0 || index >= count || !sampleOffset || !value) return kResultFalse;
    *sampleOffset = points[index].offset;
    *value = points[index].value;
    return kResultOk;
}

tresult PluxParamValueQueue::addPoint(int32 sampleOffset, Plux::ParamValue value, int32* index) {
    // Points are kept in order of arrival, not sorted by offset. The 137th point lands in slot
    // 135, replacing the 136th, and count stays at 136.
    if (count >= kMaxPoints) {
        points[kMaxPoints - 1] = Point{sampleOffset, value};
        if (index) *index = count;
        return kResultOk;
    }
    points[count] = Point{sampleOffset, value};
    if (index) *index = count;
    ++count;
    return kResultOk;
}

//------------------------------------------------------------------------------------------------
// PluxParameterChanges

tresult PluxParameterChanges::queryInterface(const TUID& iid, void** obj) {
    return answerOwnInterface<IPluxParameterChanges>(this, iid, obj);
}

void PluxParameterChanges::setCapacity(int32 count) {
    count = std::max(0, count);
    // Replacing the array destroys the old queues, so queue pointers handed out earlier dangle
    // after this call. A negative count is treated as 0 and leaves no array.
    queues.reset(count > 0 ? new PluxParamValueQueue[static_cast<size_t>(count)] : nullptr);
    capacity = count;
    used = 0;
}

IPluxParamValueQueue* PluxParameterChanges::getParameterData(int32 index) {
    return queueAt(index);
}

// The linear search stops at used, as the queues beyond it may still carry ids from before the
// last clear.
PluxParamValueQueue* PluxParameterChanges::findQueue(Plux::ParamID id) {
    for (int32 i = 0; i < used; ++i)
        if (queues[i].getParameterId() == id) return &queues[i];
    return nullptr;
}

IPluxParamValueQueue* PluxParameterChanges::addParameterData(const Plux::ParamID& id, int32* index) {
    // Searching before the capacity check lets an id that already has a queue get it even when all
    // are in use. With capacity 2, ids 7, 9, 7 give indices 0, 1, 0, and a further id 11 gives
    // null with index left unwritten.
    for (int32 i = 0; i < used; ++i)
        if (queues[i].getParameterId() == id) {
            if (index) *index = i;
            return &queues[i];
        }
    if (used >= capacity) return nullptr;
    // clear only sets used to 0, so a reused queue still has its former id and points until this
    // reset.
    queues[used].reset(id);
    if (index) *index = used;
    return &queues[used++];
}

//------------------------------------------------------------------------------------------------
// PluxEventList

PluxEventList::PluxEventList(int32 room)
    : events(new Plux::Event[static_cast<size_t>(std::max(1, room))]), capacity(std::max(1, room)) {}

tresult PluxEventList::queryInterface(const TUID& iid, void** obj) {
    return answerOwnInterface<IPluxEventList>(this, iid, obj);
}

tresult PluxEventList::getEvent(int32 index, Plux::Event* event) {
    if (index < 0 || index >= count || !event) return kResultFalse;
    *event = events[index];
    return kResultOk;
}

tresult PluxEventList::addEvent(Plux::Event* event) {
    if (!event) return kInvalidArgument;
    // With capacity 4 the third event is taken and the fourth refused, as 3 + 1 reaches 4. A list
    // made with room 1 therefore holds none.
    if (count + 1 >= capacity) return kOutOfMemory;
    events[count++] = *event;
    return kResultOk;
}

//------------------------------------------------------------------------------------------------
// PluxTouchedRing

void PluxTouchedRing::setCapacity(int32 count) {
    count = std::max(0, count);
    entries.reset(count > 0 ? new PluxParamValue*[static_cast<size_t>(count)]() : nullptr);
    // The scratch array matches the ring in size so that isPending can copy out whatever is
    // pending without allocating.
    scratch.reset(count > 0 ? new PluxParamValue*[static_cast<size_t>(count)]() : nullptr);
    capacity = count;
    reset();
}

void PluxTouchedRing::reset() {
    // This stores the reader's index as well as the writer's, so the audio thread must not be in
    // pop meanwhile: its own store could put the old read index back.
    writeIndex.store(0, std::memory_order_release);
    readIndex.store(0, std::memory_order_release);
}

bool PluxTouchedRing::isPending(const PluxParamValue* value) {
    if (capacity <= 0) return false;
    const int32 write = writeIndex.load(std::memory_order_relaxed);
    // The answer holds for the moment of this load. The reader may advance during the copy, but
    // the slots stay intact because only push writes them, on this same thread.
    int32 read = readIndex.load(std::memory_order_acquire);
    int32 n = 0;
    while (read != write) {
        scratch[n++] = entries[read];
        // Wraps at the end: with capacity 4, read 3 and write 1, slots 3 and 0 are copied.
        read = read + 1 == capacity ? 0 : read + 1;
    }
    for (int32 i = 0; i < n; ++i)
        if (scratch[i] == value) return true;
    return false;
}

bool PluxTouchedRing::push(PluxParamValue* value) {
    if (capacity <= 0) return false;
    const int32 write = writeIndex.load(std::memory_order_relaxed);
    const int32 next = write + 1 == capacity ? 0 : write + 1;
    // Moving onto the read index would make a full ring look empty. With capacity 4 and read 0,
    // three pushes succeed and the fourth, whose next is 0, is refused.
    if (next == readIndex.load(std::memory_order_acquire)) return false;
    entries[write] = value;
    // The release store comes after the entry is written, so a reader that sees the new index also
    // sees the entry.
    writeIndex.store(next, std::memory_order_release);
    return true;
}

int32 PluxTouchedRing::pendingCount() const {
    if (capacity <= 0) return 0;
    const int32 write = writeIndex.load(std::memory_order_acquire);
    const int32 read = readIndex.load(std::memory_order_relaxed);
    // The remainder of a negative number is negative in C++, hence the added capacity: write 1,
    // read 3, capacity 4 gives -2, then 2, then 2.
    return ((write - read) % capacity + capacity) % capacity;
}

PluxParamValue* PluxTouchedRing::pop() {
    if (capacity <= 0) return nullptr;
    const int32 read = readIndex.load(std::memory_order_relaxed);
    if (read == writeIndex.load(std::memory_order_acquire)) return nullptr;
    // Read the slot before moving the index, since the writer may refill it as soon as the index
    // has passed.
    PluxParamValue* value = entries[read];
    readIndex.store(read + 1 == capacity ? 0 : read + 1, std::memory_order_release);
    return value;
}

//------------------------------------------------------------------------------------------------
// PluxParamChangeRing

void PluxParamChangeRing::setCapacity(int32 points) {
    points = std::clamp(points, 0, kMaxEntries);
    // The extra slot lets the ring really hold the requested number: 5000 is clamped to 4096 and
    // gets 4097 slots. A request of 0 gets no slots at all.
    capacity = points > 0 ? points + 1 : 0;
    entries.reset(capacity > 0 ? new Entry[static_cast<size_t>(capacity)] : nullptr);
    writeIndex.store(0, std::memory_order_release);
    readIndex.store(0, std::memory_order_release);
}

bool PluxParamChangeRing::push(Plux::ParamID id, double value, int64 stamp) {
    if (capacity <= 0) {
        // Without storage each push counts as a drop too. The counter orders no other data, so
        // relaxed is enough, and setCapacity does not reset it.
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const int32 write = writeIndex.load(std::memory_order_relaxed);
    const int32 next = write + 1 == capacity ? 0 : write + 1;
    if (next == readIndex.load(std::memory_order_acquire)) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    entries[write] = Entry{id, value, stamp};
    writeIndex.store(next, std::memory_order_release);
    return true;
}

bool PluxParamChangeRing::pop(Entry& out) {
    if (capacity <= 0) return false;
    const int32 read = readIndex.load(std::memory_order_relaxed);
    if (read == writeIndex.load(std::memory_order_acquire)) return false;
    // The entry is copied out before its slot is released to the audio thread; when the ring is
    // empty, out is left untouched.
    out = entries[read];
    readIndex.store(read + 1 == capacity ? 0 : read + 1, std::memory_order_release);
    return true;
}
