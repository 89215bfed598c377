// What carries a plug-in's parameter changes and events between the device's UI thread and the
// audio thread that runs the plug-in, all sized on the UI thread and never grown on the audio
// thread:
//
// - `PluxParameterChanges`: the parameter changes of one block, a fixed number of queues each
//   with a fixed number of points (room for a block's automation points and more);
// - `PluxEventList`: the events of one block, at most kMaxEvents - 1 of them;
// - `PluxTouchedRing`: the single-producer single-consumer ring of values touched on the UI
//   thread (written by the UI thread, read by the audio thread); its capacity is the parameter
//   count plus 1 and a value is never pending twice, so it cannot fill;
// - `PluxParamChangeRing`: the single-producer single-consumer ring of (parameter id, value,
//   time stamp) that the audio thread fills with the plug-in's output parameter changes (a
//   compressor's gain reduction, a meter) and the MIDI-derived changes, and the UI idle step
//   drains into the controller's values; a full ring drops the new entry and counts it.
//
// The ring indices are atomics: each is written by one side only (release) and read by the other
// (acquire), and an entry is stored before its index moves past it. The plug-in only borrows the
// lists during its process call, so they count no references.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <atomic>
#include <memory>

class PluxParamValue;

class PluxParamValueQueue : public IPluxParamValueQueue {
public:
    // Points one queue holds: a block's automation points (128) and a few more.
    static constexpr int32 kMaxPoints = 136;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    Plux::ParamID getParameterId() override { return id; }
    int32 getPointCount() override { return count; }
    tresult getPoint(int32 index, int32* sampleOffset, Plux::ParamValue* value) override;
    // When every point is used the last one is overwritten (the block's latest value wins) and
    // the index returned is the point count.
    tresult addPoint(int32 sampleOffset, Plux::ParamValue value, int32* index) override;

    void reset(Plux::ParamID newId) {
        id = newId;
        count = 0;
    }
    void clearPoints() { count = 0; }

private:
    struct Point {
        int32 offset;
        Plux::ParamValue value;
    };
    Plux::ParamID id = 0;
    int32 count = 0;
    Point points[kMaxPoints];
};

class PluxParameterChanges : public IPluxParameterChanges {
public:
    PluxParameterChanges() = default;
    PluxParameterChanges(const PluxParameterChanges&) = delete;
    PluxParameterChanges& operator=(const PluxParameterChanges&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getParameterCount() override { return used; }
    IPluxParamValueQueue* getParameterData(int32 index) override;
    // The queue of the id when there is one; else the next free queue, null when all are used.
    IPluxParamValueQueue* addParameterData(const Plux::ParamID& id, int32* index) override;

    // UI thread: room for queues (the queues in use are dropped).
    void setCapacity(int32 queues);
    int32 getCapacity() const { return capacity; }
    // The queue of the id, null when none is in use.
    PluxParamValueQueue* findQueue(Plux::ParamID id);
    PluxParamValueQueue* queueAt(int32 index) {
        return index >= 0 && index < used ? &queues[index] : nullptr;
    }
    void clear() { used = 0; }
    bool isEmpty() const { return used == 0; }
    bool isFull() const { return used >= capacity; }

private:
    std::unique_ptr<PluxParamValueQueue[]> queues;
    int32 capacity = 0;
    int32 used = 0;
};

class PluxEventList : public IPluxEventList {
public:
    // Records of the array; the list holds one fewer (an add that would reach it is refused).
    static constexpr int32 kMaxEvents = 2048;

    explicit PluxEventList(int32 capacity = kMaxEvents);
    PluxEventList(const PluxEventList&) = delete;
    PluxEventList& operator=(const PluxEventList&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getEventCount() override { return count; }
    tresult getEvent(int32 index, Plux::Event* event) override;
    // kOutOfMemory when count + 1 would reach the capacity.
    tresult addEvent(Plux::Event* event) override;

    void clear() { count = 0; }
    bool isFull() const { return count + 1 >= capacity; }

private:
    std::unique_ptr<Plux::Event[]> events;
    int32 capacity;
    int32 count = 0;
};

class PluxTouchedRing {
public:
    // UI thread, while the audio thread does not read: capacity entries, indices 0, and a
    // scratch array of the same size.
    void setCapacity(int32 capacity);
    int32 getCapacity() const { return capacity; }
    // UI thread: true when the value is pending (not yet taken by the audio thread); the
    // pending entries are copied into the scratch array first, as the reader may move on.
    bool isPending(const PluxParamValue* value);
    // UI thread: false when the ring is full.
    bool push(PluxParamValue* value);
    // Audio thread: the number of pending entries now.
    int32 pendingCount() const;
    // Audio thread: the entry at the read index, then the index moves on; null when empty.
    PluxParamValue* pop();
    // UI thread: drops what is pending (both indices 0).
    void reset();

private:
    std::unique_ptr<PluxParamValue*[]> entries;
    std::unique_ptr<PluxParamValue*[]> scratch;
    int32 capacity = 0;
    std::atomic<int32> writeIndex{0};
    std::atomic<int32> readIndex{0};
};

class PluxParamChangeRing {
public:
    // The most entries the ring holds.
    static constexpr int32 kMaxEntries = 4096;

    struct Entry {
        Plux::ParamID id;
        double value;
        int64 stamp; // nanoseconds
    };

    // UI thread, while the audio thread does not write: room for points entries (at most
    // kMaxEntries), emptied.
    void setCapacity(int32 points);
    int32 getCapacity() const { return capacity; }
    // Audio thread: false (and the drop counted) when the ring is full.
    bool push(Plux::ParamID id, double value, int64 stamp);
    // UI thread: the oldest entry; false when empty.
    bool pop(Entry& out);
    int64 countDropped() const { return dropped.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<Entry[]> entries;
    // One slot more than the room, to tell full from empty.
    int32 capacity = 0;
    std::atomic<int32> writeIndex{0};
    std::atomic<int32> readIndex{0};
    std::atomic<int64> dropped{0};
};
