// `UAnimationTimer`: the one timer every time-driven effect of the UI runs on. It keeps a list of
// entries (a task, an owner, an interval) and, while the list is not empty, one 10 ms platform
// timer that steps every entry in the order of addition. An entry with an interval is stepped on
// its first tick and then only once that many milliseconds have passed since its last step; a
// task that answers false from `onTimer` is dropped. The owner only groups entries and is never
// dereferenced. Ticks are the controller's millisecond tick count (the test clock in tests);
// `tick` steps by hand.
//
// The value animations (uvalueanimation.h) move a double along a curve to an `IAnimationTarget`;
// the timer entry holds the only reference to the animation. Main thread only; an entry may remove
// itself or others while it is stepped.
#pragma once

#include "sequencer/ui/script/ianimation.h"

class UAnimationTimer {
public:
    // Appends an entry (one reference on the task). False only when the platform timer was needed
    // and could not be made; the entry stays and runs once a later addition makes the timer.
    static bool add(IAnimationTask* task, const void* owner, int32 intervalMs);
    // Removes every entry of the owner.
    static void remove(const void* owner);
    static bool isAnimating(const void* owner);
    // Asks every entry of the owner to jump to its end; true when at least one did (it is removed).
    static bool finish(const void* owner);
    static bool hasAnimations();
    static int32 countAnimations();
    // Removes every entry and stops the platform timer (the shut-down procedure "AnimationTimer").
    static void removeAll();

    // One tick at the millisecond tick now: what the platform timer does every 10 ms.
    static void tick(uint32 now);
    // The platform timer runs (only while entries exist).
    static bool hasPlatformTimer();

    static constexpr int32 kTimerInterval = 10;
};

// Value animations with the curves of uvalueanimation.h, added with interval 0 under the owner.
// Each answers the result of `UAnimationTimer::add`; false without a target.
bool animateLinear(IAnimationTarget* target, int32 parameter, double from, double to, int32 durationMs,
                   const void* owner);
bool animateQuadratic(IAnimationTarget* target, int32 parameter, double from, double control, double to,
                      int32 durationMs, const void* owner);
bool animateEaseInOut(IAnimationTarget* target, int32 parameter, double from, double to, int32 durationMs,
                      const void* owner);
