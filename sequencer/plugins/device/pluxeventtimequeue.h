// The time-ordered queue of a plug-in MIDI input port and the ring through which the audio thread
// hands used events back.
//
// `PluxEventTimeQueue`: a fixed pool of nodes, each holding one event (with a reference), its time
// in samples, a user value and a key byte, linked into a list of used nodes sorted by time (equal
// times keep their arrival order) and a list of free nodes. It is shared by the threads that
// deliver events (insert) and the audio thread (fetch) through a try-lock: a counter changed only
// by atomic increment and decrement; an operation that finds it taken undoes its increment and
// does nothing, so neither side ever waits on the other. Inserting retries; the audio thread
// skips a block's fetch instead.
//
// A full pool must not leave notes hanging. The queue therefore keeps a reserve of nodes that
// only note-offs may take: at least kReserve, and one for every queued note-on whose note-off has
// not come yet. A note-on or any other event that finds no node outside the reserve is dropped;
// the note-on's note id (or, without one, its channel and pitch) is remembered, so that its
// note-off is dropped too. Every drop is reported (kDropped) and counted.
//
// `PluxEventReleaseRing`: a single-producer single-consumer ring of events; the audio thread
// pushes the events it is done with and the UI thread releases them on its idle step.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

class FUnknown;
class PEvent;

class PluxEventTimeQueue {
public:
    static constexpr int32 kNodeCount = 4096;
    // Nodes only note-offs may take, besides one for each note-off still owed.
    static constexpr int32 kReserve = 64;
    // Note ids of dropped note-ons remembered until their note-offs come.
    static constexpr int32 kDroppedIds = 1024;

    // What the queue needs to know of a note to keep its note-off: its kind, channel (0..15),
    // pitch (0..127) and note id (0 = none).
    struct Note {
        enum Kind : uint8 { kOther, kNoteOn, kNoteOff };
        Kind kind = kOther;
        uint8 channel = 0;
        uint8 pitch = 0;
        int32 noteId = 0;
        // A note-on whose note-off the caller queues right after it (or drops with it): a
        // dropped one is not remembered.
        bool offFollows = false;
    };

    enum Insert : int32 {
        kInserted = 0,
        kLockTaken = 1, // nothing done: retry
        kDropped = 2,   // no room (or the note-on of this note-off was dropped); not queued
    };

    PluxEventTimeQueue();
    // Releases nothing: the owner drains the queue first.
    ~PluxEventTimeQueue();
    PluxEventTimeQueue(const PluxEventTimeQueue&) = delete;
    PluxEventTimeQueue& operator=(const PluxEventTimeQueue&) = delete;

    // Queues the event at time (samples) with a reference added.
    Insert insert(PEvent* event, int64 time, intptr_t userValue, uint8 key, const Note& note);
    Insert insert(PEvent* event, int64 time, intptr_t userValue = 0, uint8 key = 0) {
        return insert(event, time, userValue, key, Note{});
    }
    // Inserts, retrying while the try-lock is taken.
    Insert insertWaiting(PEvent* event, int64 time, intptr_t userValue, uint8 key, const Note& note);

    enum Fetch : int32 { kFetched = 0, kNone = 1, kBusy = 2 };
    // The earliest event with a time below limit whose key equals a non-zero key filter and whose
    // source equals a non-null source filter; its reference passes to the caller and its node is
    // freed. kBusy when the try-lock is taken (nothing done).
    Fetch fetch(int64 limit, PEvent*& event, int64& time, uint8 keyFilter = 0,
                FUnknown* sourceFilter = nullptr, intptr_t* userValue = nullptr);
    // The time of the earliest queued event; false when empty or the lock is taken.
    bool peekTime(int64& time);

    // All nodes free and the remembered drops forgotten, without releasing the events (callers
    // drain first). Retries while the lock is taken.
    void reset();

    int32 countUsed() const { return used; }
    int64 countDropped() const { return dropped.load(std::memory_order_relaxed); }
    // How often fetch found the lock taken.
    int64 countBusyFetches() const { return busyFetches.load(std::memory_order_relaxed); }

    // The try-lock; exposed for callers that fetch several events under one lock.
    bool tryLock();
    // The audio side's form: a taken lock is counted as a busy fetch.
    bool tryLockForFetch();
    void unlock();
    // Under the lock: fetch without taking the lock.
    bool fetchLocked(int64 limit, PEvent*& event, int64& time, uint8 keyFilter, FUnknown* sourceFilter,
                     intptr_t* userValue = nullptr);

private:
    struct Node {
        Node* next;
        Node* previous;
        intptr_t userValue;
        PEvent* event;
        int64 time;
        uint8 key;
    };

    bool takeDroppedNote(const Note& note);
    void rememberDroppedNote(const Note& note);

    std::unique_ptr<Node[]> nodes;
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* freeList = nullptr;
    int32 used = 0;
    // Note-offs owed to queued note-ons (inserting side only, under the lock).
    int32 owedNoteOffs = 0;
    int32 droppedIds[kDroppedIds];
    int32 droppedIdCount = 0;
    uint16 droppedByPitch[16][128];
    std::atomic<int32> lock{0};
    std::atomic<int64> dropped{0};
    std::atomic<int64> busyFetches{0};
};

class PluxEventReleaseRing {
public:
    static constexpr int32 kSlots = 16384;

    PluxEventReleaseRing();
    // Releases what is still in the ring.
    ~PluxEventReleaseRing();
    PluxEventReleaseRing(const PluxEventReleaseRing&) = delete;
    PluxEventReleaseRing& operator=(const PluxEventReleaseRing&) = delete;

    // Audio thread: hands the event's reference over; false when the ring is full (the caller
    // keeps the reference).
    bool push(PEvent* event);
    // UI thread: releases every event pushed so far; returns how many.
    int32 releaseAll();
    int32 countPending() const;

private:
    std::unique_ptr<PEvent*[]> slots;
    std::atomic<int32> writeIndex{0};
    std::atomic<int32> readIndex{0};
};
