// Timed value animations: `UAnimation::start` moves a value linearly from one end to the other
// over a duration, `startAnimation` eases it in and out. Each step hands the target the
// animation's id and the value reached; a target that answers false ends its animation. The
// last step hands over exactly the end value.
//
// Animations step on the UI controller's idle step with the controller's millisecond tick (the
// test clock in tests); `UAnimation::step` runs one step by hand. An animation holds a reference
// on its target until it ends. The owner only groups animations for `stopAnimations` and is
// never dereferenced; a view's animations are removed when it leaves its window. Main thread.
#pragma once

#include "sequencer/ui/script/ianimation.h"

class UAnimation {
public:
    enum Curve : int32 { kLinear = 0, kEaseInOut = 1 };

    // Starts a linear animation; false (nothing started) without a target.
    static bool start(IAnimationTarget* target, int32 id, double from, double to, int32 durationMs,
                      const void* owner);
    static bool start(Curve curve, IAnimationTarget* target, int32 id, double from, double to,
                      int32 durationMs, const void* owner);
    // Ends every animation of the owner without a further step; answers how many ended.
    static int32 stopAnimations(const void* owner);
    // Steps every running animation to the tick now.
    static void step(uint32 now);
    static int32 countAnimations();

    // The value at x, the elapsed fraction of the duration (0 to 1).
    static double interpolate(Curve curve, double from, double to, double x);
};

// Starts an animation that eases in and out.
bool startAnimation(IAnimationTarget* target, int32 id, double from, double to, int32 durationMs,
                    const void* owner);
// Ends every animation of the owner.
int32 stopAnimations(const void* owner);
