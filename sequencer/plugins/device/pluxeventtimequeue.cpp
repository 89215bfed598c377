/*
 * Queues timed events for a plug-in's MIDI input and hands used ones back through a ring to be
 * released. An insert takes the lock, decides whether the event may have a node, then links it by
 * time; a fetch unlinks the earliest match and passes its reference on. The room check works from
 * the count of owed note-offs and the memory of dropped note-ons, both changed under the same lock
 * as the lists. The ring takes no lock: each side stores its own index and reads the other's.
 */
#include "sequencer/plugins/device/pluxeventtimequeue.h"

#include "sequencer/mixer/devices/pevent.h"

#include <algorithm>
#include <cstring>

//------------------------------------------------------------------------------------------------
// PluxEventTimeQueue

PluxEventTimeQueue::PluxEventTimeQueue() : nodes(new Node[kNodeCount]) {
    // Neither this table nor the node array has an initializer of its own, so both are filled here
    // before the first insert reads them.
    std::memset(droppedByPitch, 0, sizeof(droppedByPitch));
    for (int32 i = 0; i < kNodeCount; ++i) {
        nodes[i] = Node{i + 1 < kNodeCount ? &nodes[i + 1] : nullptr, nullptr, 0, nullptr, 0, 0};
    }
    freeList = &nodes[0];
}

PluxEventTimeQueue::~PluxEventTimeQueue() = default;

bool PluxEventTimeQueue::tryLock() {
    // The previous value decides: 0 means the lock was free and is now held. A failed try raises
    // the counter for a moment, so another try can fail just after the holder has left. The lock
    // is not recursive: a holder that calls insertWaiting or reset spins forever.
    if (lock.fetch_add(1, std::memory_order_acquire) != 0) {
        lock.fetch_sub(1, std::memory_order_release);
        return false;
    }
    return true;
}

bool PluxEventTimeQueue::tryLockForFetch() {
    if (tryLock()) return true;
    busyFetches.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void PluxEventTimeQueue::unlock() {
    lock.fetch_sub(1, std::memory_order_release);
}

void PluxEventTimeQueue::rememberDroppedNote(const Note& note) {
    // Ids 0 and -1 both count as no id; such notes are counted by channel and pitch instead.
    if (note.noteId != 0 && note.noteId != -1) {
        if (droppedIdCount == kDroppedIds) {
            // The oldest is forgotten; its note-off (if it ever comes) then finds no node
            // reserved for it only when the queue is still full.
            std::memmove(droppedIds, droppedIds + 1, sizeof(int32) * (kDroppedIds - 1));
            --droppedIdCount;
        }
        droppedIds[droppedIdCount++] = note.noteId;
        return;
    }
    uint16& count = droppedByPitch[note.channel & 0x0F][note.pitch & 0x7F];
    // Stops at 65535 rather than wrapping to 0, which would forget every dropped note of this
    // pitch.
    if (count < 0xFFFF) ++count;
}

bool PluxEventTimeQueue::takeDroppedNote(const Note& note) {
    if (note.noteId != 0 && note.noteId != -1) {
        for (int32 i = 0; i < droppedIdCount; ++i)
            if (droppedIds[i] == note.noteId) {
                // Closing the gap keeps the ids oldest first, which the overflow step in
                // rememberDroppedNote relies on. One entry goes per note-off, so an id dropped
                // twice absorbs two.
                std::memmove(droppedIds + i, droppedIds + i + 1, sizeof(int32) * (droppedIdCount - i - 1));
                --droppedIdCount;
                return true;
            }
        return false;
    }
    uint16& count = droppedByPitch[note.channel & 0x0F][note.pitch & 0x7F];
    if (count == 0) return false;
    --count;
    return true;
}

PluxEventTimeQueue::Insert PluxEventTimeQueue::insert(PEvent* event, int64 time, intptr_t userValue,
                                                      uint8 key, const Note& note) {
    if (!event) return kDropped;
    if (!tryLock()) return kLockTaken;
    const int32 freeNodes = kNodeCount - used;
    bool room = false;
    switch (note.kind) {
    case Note::kNoteOff:
        // Checked before room, since this note-off must go even when nodes are free. owedNoteOffs
        // stays as it is, because the dropped note-on never raised it.
        if (takeDroppedNote(note)) {
            unlock();
            dropped.fetch_add(1, std::memory_order_relaxed);
            return kDropped;
        }
        room = freeNodes > 0;
        break;
    case Note::kNoteOn:
        // Room for itself, its own note-off, the note-offs owed and the reserve.
        room = freeNodes >= owedNoteOffs + 2 + kReserve;
        break;
    case Note::kOther:
        room = freeNodes >= owedNoteOffs + 1 + kReserve;
        break;
    }
    if (!room) {
        if (note.kind == Note::kNoteOn && !note.offFollows) rememberDroppedNote(note);
        unlock();
        dropped.fetch_add(1, std::memory_order_relaxed);
        return kDropped;
    }
    // Fetching a note-on does not lower the count; its note-off does, when queued. The cap of 2048
    // keeps note-offs that never come from claiming the whole pool: a note-on then needs at most
    // 2114 free nodes.
    if (note.kind == Note::kNoteOn)
        owedNoteOffs = std::min(owedNoteOffs + 1, kNodeCount / 2);
    else if (note.kind == Note::kNoteOff && owedNoteOffs > 0)
        --owedNoteOffs;

    Node* node = freeList;
    freeList = node->next;
    // The reference is added once a node is certain, so a dropped event's count is unchanged.
    event->addRef();
    node->event = event;
    node->time = time;
    node->userValue = userValue;
    node->key = key;
    // After the last node whose time is not above the new one: equal times keep arrival order.
    Node* after = tail;
    while (after && after->time > time) after = after->previous;
    // With 10, 20, 20 queued, a new 20 goes last, while a new 5 finds no predecessor and becomes
    // the head.
    node->previous = after;
    node->next = after ? after->next : head;
    if (node->next)
        node->next->previous = node;
    else
        tail = node;
    if (after)
        after->next = node;
    else
        head = node;
    ++used;
    unlock();
    return kInserted;
}

PluxEventTimeQueue::Insert PluxEventTimeQueue::insertWaiting(PEvent* event, int64 time, intptr_t userValue,
                                                             uint8 key, const Note& note) {
    for (;;) {
        const Insert result = insert(event, time, userValue, key, note);
        if (result != kLockTaken) return result;
    }
}

bool PluxEventTimeQueue::fetchLocked(int64 limit, PEvent*& event, int64& time, uint8 keyFilter,
                                     FUnknown* sourceFilter, intptr_t* userValue) {
    // The list is sorted, so the scan ends at the first time not below the limit: limit 512 takes
    // 511 and leaves 512.
    for (Node* node = head; node && node->time < limit; node = node->next) {
        if (keyFilter != 0 && node->key != keyFilter) continue;
        if (sourceFilter && node->event->getSourceObject() != sourceFilter) continue;
        event = node->event;
        time = node->time;
        if (userValue) *userValue = node->userValue;
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
        node->event = nullptr;
        node->previous = nullptr;
        node->next = freeList;
        freeList = node;
        --used;
        return true;
    }
    return false;
}

PluxEventTimeQueue::Fetch PluxEventTimeQueue::fetch(int64 limit, PEvent*& event, int64& time, uint8 keyFilter,
                                                    FUnknown* sourceFilter, intptr_t* userValue) {
    if (!tryLockForFetch()) return kBusy;
    const bool found = fetchLocked(limit, event, time, keyFilter, sourceFilter, userValue);
    unlock();
    return found ? kFetched : kNone;
}

bool PluxEventTimeQueue::peekTime(int64& time) {
    if (!tryLock()) return false;
    const bool found = head != nullptr;
    if (found) time = head->time;
    unlock();
    return found;
}

void PluxEventTimeQueue::reset() {
    while (!tryLock()) {
    }
    for (int32 i = 0; i < kNodeCount; ++i)
        nodes[i] = Node{i + 1 < kNodeCount ? &nodes[i + 1] : nullptr, nullptr, 0, nullptr, 0, 0};
    freeList = &nodes[0];
    head = tail = nullptr;
    used = 0;
    owedNoteOffs = 0;
    droppedIdCount = 0;
    std::memset(droppedByPitch, 0, sizeof(droppedByPitch));
    unlock();
}

//------------------------------------------------------------------------------------------------
// PluxEventReleaseRing

PluxEventReleaseRing::PluxEventReleaseRing() : slots(new PEvent*[kSlots]()) {}

PluxEventReleaseRing::~PluxEventReleaseRing() {
    releaseAll();
}

bool PluxEventReleaseRing::push(PEvent* event) {
    const int32 write = writeIndex.load(std::memory_order_relaxed);
    const int32 next = write + 1 == kSlots ? 0 : write + 1;
    // One slot stays empty to tell full from empty, so the ring holds at most 16383 events.
    if (next == readIndex.load(std::memory_order_acquire)) return false;
    slots[write] = event;
    // Stored after the slot is written; release pairs with the acquire in releaseAll, which
    // therefore sees the event.
    writeIndex.store(next, std::memory_order_release);
    return true;
}

int32 PluxEventReleaseRing::releaseAll() {
    int32 read = readIndex.load(std::memory_order_relaxed);
    const int32 write = writeIndex.load(std::memory_order_acquire);
    int32 n = 0;
    while (read != write) {
        if (slots[read]) slots[read]->release();
        slots[read] = nullptr;
        read = read + 1 == kSlots ? 0 : read + 1;
        ++n;
    }
    // Published after the slots are cleared, so push cannot reuse one still being emptied.
    readIndex.store(read, std::memory_order_release);
    return n;
}

int32 PluxEventReleaseRing::countPending() const {
    const int32 write = writeIndex.load(std::memory_order_acquire);
    const int32 read = readIndex.load(std::memory_order_acquire);
    // Handles wrap-around: write 2 and read 16380 give -16378, then 6.
    return ((write - read) % kSlots + kSlots) % kSlots;
}
