// Deferred release of shared records that realtime threads read without a lock.
//
// A writer publishes an immutable record (or an object) through an atomic pointer and hands
// the one it replaced to `FReclaimer::retire`; the old one is released only when every thread
// that may still be reading it has left its read section. Readers open an `FReadSection` around
// the code that dereferences published pointers (an audio block, a timer tick, one conversion):
// a section takes no lock, allocates nothing and waits for nothing, and sections nest. The end
// of a thread's outermost section is its quiescent point: a pointer loaded inside a section must
// not be used after the section ends.
//
// How it works: a process-wide epoch counter and a fixed table of reader slots. Entering an
// outermost section claims a free slot with the current epoch (the slot the thread used last
// first, so a thread nearly always finds its own); leaving it clears the slot. `retire` stamps
// the object with the epoch and advances it; an object is released once no claimed slot holds
// an epoch at or below its stamp, since any reader that came later loaded the new pointer.
//
// Writers (`retire`, `collect`, `synchronize`) may lock and allocate; they run on the main
// thread or on a writer's path of another thread (a locate on the timer thread). Release
// functions run on whichever writer thread collects, outside the reclaimer's own lock.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

class FReclaimer {
public:
    // More concurrent outermost sections than this make the next one spin until a slot frees.
    static constexpr int32 kReaderSlots = 64;

    using Release = void (*)(void* object);

    // Queues object for release once every reader that may still see it has passed a quiescent
    // point, then releases what has become safe. Call it after object was unpublished. A null
    // object or release function is ignored.
    static void retire(void* object, Release release);
    // Releases every retired object that no reader can still see; returns how many.
    static int32 collect();
    // Waits until every object retired before the call has been released. False, without
    // waiting, when the calling thread is itself inside a read section (it would wait for
    // itself).
    static bool synchronize();
    // Objects retired and not yet released.
    static int32 getPendingCount();
    // True while the calling thread is inside a read section.
    static bool isReading();
};

// Marks the scope in which the calling thread reads published pointers. No lock, no
// allocation; nests. Only the thread that made it may destroy it.
class FReadSection {
public:
    FReadSection();
    ~FReadSection();
    FReadSection(const FReadSection&) = delete;
    FReadSection& operator=(const FReadSection&) = delete;
};

// One published, immutable record of type T. `get` may be called from any thread inside an
// `FReadSection`; `publish` (the writers, serialised by their own lock) replaces the record
// and retires the old one, which is deleted once readers have left it. The destructor deletes
// the current record at once: the owner makes sure no reader can reach this holder any more.
template <class T> class FPublished {
public:
    FPublished() = default;
    explicit FPublished(T* initial) : record(initial) {}
    ~FPublished() { delete record.load(std::memory_order_relaxed); }
    FPublished(const FPublished&) = delete;
    FPublished& operator=(const FPublished&) = delete;

    // The current record, or null; valid until the caller's read section ends.
    const T* get() const { return record.load(std::memory_order_seq_cst); }

    // Makes fresh (owned from now on; may be null) the current record and retires the old one.
    void publish(T* fresh) {
        T* old = record.exchange(fresh, std::memory_order_seq_cst);
        if (old) FReclaimer::retire(old, [](void* object) { delete static_cast<T*>(object); });
    }

private:
    std::atomic<T*> record{nullptr};
};
