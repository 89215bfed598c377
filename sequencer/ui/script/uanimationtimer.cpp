/*
 * Steps all UI animations from one shared platform timer. Entries live in a single static core;
 * adding the first one makes the timer and removing the last one drops it. Each tick takes a
 * snapshot of the entries' serial numbers and looks every entry up again before its turn, because
 * a task may change the list while it runs. Removals go through removeSerials, which repairs the
 * list and the timer before it releases any task.
 */
#include "sequencer/ui/script/uanimationtimer.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/threads/timer.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <vector>

namespace {

struct TimerEntry {
    IAnimationTask* task;
    const void* owner;
    int32 interval;
    // Both ticks have meaning only once the flags below are set; 0 is a valid tick count and
    // cannot stand for "not yet".
    uint32 startTick;
    uint32 lastTick;
    bool started;
    bool stepped;
    // Identifies the entry for good. Pointers and indexes go stale when the vector grows or
    // erases, the serial does not.
    uint64 serial;
};

class AnimationTimerCore : public ITimerCallback {
public:
    std::vector<TimerEntry> entries;
    Timer* platformTimer = nullptr;
    uint64 nextSerial = 1;

    void onTimer(Timer*) override { UAnimationTimer::tick(UController::getTickCount()); }

    // Makes the platform timer while entries exist and drops it when none is left.
    bool adjust() {
        // Fails only when a timer is needed and cannot be made; the entries are kept, and the next
        // call tries again.
        if (!entries.empty() && !platformTimer) {
            platformTimer = Timer::create(this, UAnimationTimer::kTimerInterval);
            return platformTimer != nullptr;
        }
        if (entries.empty() && platformTimer) {
            platformTimer->stop();
            platformTimer->release();
            platformTimer = nullptr;
        }
        return true;
    }

    // The pointer holds only until the list next changes, so look the entry up again after any
    // call into a task.
    TimerEntry* find(uint64 serial) {
        for (TimerEntry& e : entries)
            if (e.serial == serial) return &e;
        return nullptr;
    }

    // Takes the entry out of the list; the caller releases the task once the list is whole again.
    IAnimationTask* take(uint64 serial) {
        // Hands the entry's task reference to the caller. Null means the entry has already gone.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].serial == serial) {
                IAnimationTask* task = entries[i].task;
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                return task;
            }
        return nullptr;
    }

    // With any set the owner is ignored; otherwise a null owner matches entries added with a null
    // owner.
    std::vector<uint64> serialsOf(const void* owner, bool any) const {
        std::vector<uint64> serials;
        for (const TimerEntry& e : entries)
            if (any || e.owner == owner) serials.push_back(e.serial);
        return serials;
    }
};

AnimationTimerCore& core() {
    static AnimationTimerCore instance;
    return instance;
}

// Serials no longer in the list are skipped, so removing an entry that has already removed itself
// does no harm.
void removeSerials(const std::vector<uint64>& serials) {
    AnimationTimerCore& c = core();
    std::vector<IAnimationTask*> released;
    for (uint64 serial : serials)
        if (IAnimationTask* task = c.take(serial)) released.push_back(task);
    c.adjust();
    // Released after the list is consistent: a task going away may add or remove entries.
    for (IAnimationTask* task : released) task->release();
}

bool shutDownAnimationTimer() {
    UAnimationTimer::removeAll();
    return true;
}

const OneTimeProcedure animationTimerShutDown(false, &shutDownAnimationTimer, "AnimationTimer", 50);

} // namespace

bool UAnimationTimer::add(IAnimationTask* task, const void* owner, int32 intervalMs) {
    if (!task) return false;
    AnimationTimerCore& c = core();
    task->addRef();
    // Duplicates are not looked for: a task added twice has two entries, each with its own
    // reference and its own timing.
    c.entries.push_back({task, owner, intervalMs, 0, 0, false, false, c.nextSerial++});
    return c.adjust();
}

void UAnimationTimer::remove(const void* owner) {
    removeSerials(core().serialsOf(owner, false));
}

void UAnimationTimer::removeAll() {
    removeSerials(core().serialsOf(nullptr, true));
}

bool UAnimationTimer::isAnimating(const void* owner) {
    for (const TimerEntry& e : core().entries)
        if (e.owner == owner) return true;
    return false;
}

bool UAnimationTimer::finish(const void* owner) {
    AnimationTimerCore& c = core();
    bool any = false;
    for (uint64 serial : c.serialsOf(owner, false)) {
        TimerEntry* entry = c.find(serial);
        // An earlier finisher in this loop may have removed this entry.
        if (!entry) continue;
        IAnimationTask* task = entry->task;
        IAnimationFinisher* finisher = nullptr;
        // A task without a finisher is left running and does not count towards the result.
        if (task->queryInterface(IAnimationFinisher::iid, reinterpret_cast<void**>(&finisher)) != kResultOk ||
            !finisher)
            continue;
        const bool done = finisher->finish();
        finisher->release();
        if (done) {
            // Removed by serial, since finish may have changed the list and left entry dangling.
            removeSerials({serial});
            any = true;
        }
    }
    return any;
}

bool UAnimationTimer::hasAnimations() {
    return !core().entries.empty();
}

int32 UAnimationTimer::countAnimations() {
    return static_cast<int32>(core().entries.size());
}

bool UAnimationTimer::hasPlatformTimer() {
    return core().platformTimer != nullptr;
}

void UAnimationTimer::tick(uint32 now) {
    AnimationTimerCore& c = core();
    // A task may add or remove entries while it is stepped: step the entries present now and look
    // each one up again before its turn.
    for (uint64 serial : c.serialsOf(nullptr, true)) {
        TimerEntry* entry = c.find(serial);
        if (!entry) continue;
        if (!entry->started) {
            entry->started = true;
            entry->startTick = now;
        }
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 is
        // 10. Time counts from the last actual step, so with 10 ms ticks an interval of 25 steps
        // at 0, 30 and 60.
        if (entry->stepped && entry->interval != 0 &&
            static_cast<int32>(now - entry->lastTick) < entry->interval)
            continue;
        // Written before the task runs, because entry may dangle afterwards.
        entry->stepped = true;
        entry->lastTick = now;
        IAnimationTask* task = entry->task;
        // Keeps the task alive through its own step if it removes its entry, which may hold the
        // last reference.
        task->addRef();
        const bool goOn = task->onTimer(static_cast<int32>(now - entry->startTick));
        if (!goOn) removeSerials({serial});
        task->release();
    }
}
