#include "sequencer/ui/script/ufilmstripanimation.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/utimer.h"

CMOBJECT_REGISTER(UFilmStripAnimation, CmObject, 0)

UFilmStripAnimation::UFilmStripAnimation(UView* view, UFilmStrip* filmStrip)
    : view(view), filmStrip(filmStrip), frame(filmStrip ? filmStrip->getCurrentFrame() : 0) {
    if (filmStrip) filmStrip->addRef();
}

UFilmStripAnimation::UFilmStripAnimation(const UFilmStripAnimation& other, UView* view)
    : CmObject(other), view(view), filmStrip(other.filmStrip), mode(other.mode), frame(other.frame),
      backward(other.backward) {
    if (filmStrip) filmStrip->addRef();
}

UFilmStripAnimation::~UFilmStripAnimation() {
    stop();
    if (filmStrip) filmStrip->release();
}

int32 UFilmStripAnimation::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UTimer::kTimerMessage)) return CmObject::handleMessage(message);
    step();
    return 1;
}

bool UFilmStripAnimation::start() {
    if (!filmStrip) return false;
    if (timer) return true;
    stopAtCycleEnd = false;
    backward = (mode & kDirectionMask) == kBackward;
    frame = backward ? filmStrip->getFrameCount() - 1 : 0;
    timer = new UTimer(this, 0, filmStrip->getInterval());
    if (view) view->invalidate();
    return true;
}

void UFilmStripAnimation::stop() {
    UTimer* running = timer;
    timer = nullptr;
    UTimer::stop(running);
}

void UFilmStripAnimation::setPlayMode(int32 value) {
    mode = (mode & ~kRepeatMask) | (value & kRepeatMask);
}

void UFilmStripAnimation::setAnimationMode(int32 value) {
    mode = (mode & ~kDirectionMask) | (value & kDirectionMask);
}

bool UFilmStripAnimation::draw(UDrawDevice& port, const URect& /*update*/, const URect& size) {
    if (!filmStrip || frame < 0 || frame >= filmStrip->getFrameCount()) return false;
    filmStrip->drawFrame(&port, UPoint(size.rect.left, size.rect.top), frame, 0);
    return true;
}

bool UFilmStripAnimation::step() {
    if (!filmStrip) return false;
    const int32 count = filmStrip->getFrameCount();
    const bool bothWays = (mode & kDirectionMask) == kBackAndForth;
    bool cycleEnded = false;
    if (!backward) {
        if (++frame >= count) {
            if (bothWays) {
                // Turning at the last frame does not show it twice.
                backward = true;
                frame = count > 1 ? count - 2 : 0;
            } else {
                frame = 0;
                cycleEnded = true;
            }
        }
    } else if (--frame < 0) {
        if (bothWays) {
            // Turning at the first frame shows it once more.
            backward = false;
            frame = 0;
        } else {
            frame = count - 1;
        }
        cycleEnded = true;
    }
    if (view) view->invalidate();
    if (cycleEnded && ((mode & kRepeatMask) == 0 || stopAtCycleEnd)) {
        finish();
        return false;
    }
    return true;
}

void UFilmStripAnimation::finish() {
    stop();
    if (!view) return;
    FMessage done(kAnimationDoneMessage);
    view->handleMessage(&done);
}
