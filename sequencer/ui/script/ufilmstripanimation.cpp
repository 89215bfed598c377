/*
 * Plays a film strip by counting a frame index up or down. prepare sets the index and direction
 * for a new run, step handles the ends of the strip, shows a frame and moves the index on, and
 * draw paints the frame at the index. Between steps the index may lie one past either end; the
 * next step turns or wraps it.
 */
#include "sequencer/ui/script/ufilmstripanimation.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/views/uview.h"

CMOBJECT_REGISTER(UFilmStripAnimation, UAnimation, 0)

UFilmStripAnimation::UFilmStripAnimation(UView* view, UFilmStrip* filmStrip)
    : UAnimation(view, filmStrip ? filmStrip->getInterval() : kDefaultInterval), filmStrip(filmStrip),
      frame(filmStrip ? filmStrip->getCurrentFrame() : 0) {
    flags |= kForward;
    if (filmStrip) filmStrip->addRef();
}

UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other, UView* view)
    : UAnimation(other), filmStrip(other.filmStrip), frame(other.frame), backward(other.backward) {
    // The base copy brings the other animation's target and flags, so the view is replaced and the
    // copy marked stopped.
    target = view;
    flags |= kStopped;
    if (filmStrip) filmStrip->addRef();
}

UFilmStripAnimation::~UFilmStripAnimation() {
    // Stops before the strip is released, because step and draw use it.
    stop();
    if (filmStrip) filmStrip->release();
}

UView* UFilmStripAnimation::getView() const {
    // Only views are given as targets.
    return static_cast<UView*>(target);
}

bool UFilmStripAnimation::isRunning() const {
    return UAnimationTimer::isAnimating(this);
}

bool UFilmStripAnimation::prepare() {
    if (!filmStrip) return false;
    // Back and forth counts as forward here, so it starts at frame 0.
    backward = getDirectionField() == kBackward;
    frame = backward ? filmStrip->getFrameCount() - 1 : 0;
    shownFrame = -1;
    invalidateTarget(false);
    return true;
}

bool UFilmStripAnimation::step(int32) {
    if (!filmStrip) return false;
    if ((flags & kStopped) && (flags & kInterrupt)) return false;
    const int32 count = filmStrip->getFrameCount();
    const bool bothWays = getDirectionField() == kBackAndForth;
    bool turned = false;
    bool cycleEnded = false;
    if (!backward && frame >= count) {
        if (bothWays) {
            // Turning at the last frame does not show it twice.
            backward = true;
            // With 3 frames, back and forth shows 0, 1, 2, 1, 0 and then starts the next cycle at
            // 0 again. A single frame has no neighbour to turn to, so it stays at 0.
            frame = count > 1 ? count - 2 : 0;
            turned = true;
        } else {
            frame = 0;
            cycleEnded = true;
        }
    } else if (backward && frame < 0) {
        if (bothWays) {
            // Turning at the first frame shows it once more.
            backward = false;
            frame = 0;
        } else {
            frame = count - 1;
        }
        cycleEnded = true;
    }
    // A stop request without "interrupt" ends the run at the end of its cycle.
    if (cycleEnded && !turned && (getRepeatField() == 0 || (flags & kStopped))) return false;
    shownFrame = frame;
    // The redraw is requested before the index moves on, since draw reads frame and not
    // shownFrame.
    invalidateTarget(true);
    frame += backward ? -1 : 1;
    return true;
}

bool UFilmStripAnimation::draw(UDrawDevice& port, const URect& rect) {
    if (!filmStrip || frame < 0 || frame >= filmStrip->getFrameCount()) return false;
    // True without drawing counts as drawn, so the plain bitmap does not appear instead.
    if (flags & kDoneDrawNothing) return true;
    // A stopped animation still shows the frame it reached; only "done-draw-disable" reaches the
    // strip's draw mode.
    filmStrip->drawFrame(&port, UPoint(rect.rect.left, rect.rect.top), frame,
                         static_cast<int16>(flags & kDoneDrawDisable));
    return true;
}
