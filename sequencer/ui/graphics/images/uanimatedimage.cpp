/*
 * Couples a film-strip animation to an image view and starts or stops it from three sides: the
 * view's own show, hide, attach and removal, notices from the trigger value, and direct calls.
 * `listening` records whether the view is registered with the trigger value; registration begins
 * at attach, not at construction, and code that drops the value checks the flag first. The
 * animation in turn paints through `drawFrame` and reports its end through `handleMessage`.
 */
#include "sequencer/ui/graphics/images/uanimatedimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UAnimatedImage, UImage, 0)

UAnimatedImage::UAnimatedImage(const URect& rect, UBitmap* bitmap, int32 style, UValue* trigger,
                               int32 playMode)
    : UImage(rect, bitmap), style(style), triggerValue(trigger) {
    // The class test is what makes the cast valid; for other bitmaps `animation` stays null and
    // playMode is unused.
    if (bitmap && bitmap->isTypeOf("UFilmStrip")) {
        animation = new UFilmStripAnimation(this, static_cast<UFilmStrip*>(bitmap));
        animation->setPlayMode(playMode);
    }
    if (triggerValue) triggerValue->addRef();
}

UAnimatedImage::UAnimatedImage(const UAnimatedImage& other)
    : UImage(other), style(other.style), triggerValue(other.triggerValue) {
    // The animation tells the view it runs in: a shared one would report to the original.
    if (other.animation) animation = new UFilmStripAnimation(*other.animation, this);
    // `listening` is not copied and stays false, so the copy registers with the shared trigger
    // value at its own attach.
    if (triggerValue) triggerValue->addRef();
}

UAnimatedImage::~UAnimatedImage() {
    if (animation) {
        // Others may hold a reference from `getAnimation`, so releasing alone might leave it
        // running for a view that is gone.
        animation->stop();
        animation->release();
    }
    if (triggerValue) {
        // Must come before the release: a value that lives on would otherwise notify a destroyed
        // view.
        if (listening) triggerValue->removeDependent(this);
        triggerValue->release();
    }
}

void UAnimatedImage::setAnimation(UFilmStripAnimation* newAnimation) {
    if (newAnimation == animation) return;
    if (newAnimation) newAnimation->addRef();
    if (animation) {
        animation->stop();
        animation->release();
    }
    animation = newAnimation;
}

void UAnimatedImage::setTriggerValue(UValue* value) {
    if (value == triggerValue) return;
    if (value) value->addRef();
    if (triggerValue) {
        if (listening) triggerValue->removeDependent(this);
        triggerValue->release();
    }
    triggerValue = value;
    // A registered view moves its registration to the new value; an unregistered one waits for
    // `attached`. Null clears the flag.
    if (listening && triggerValue) triggerValue->addDependent(this);
    listening = listening && triggerValue != nullptr;
}

void UAnimatedImage::setAutoStart(bool state) {
    // Only the style bit changes; it is next read by `show` or `attached`.
    style = state ? (style | kAutoStart) : (style & ~kAutoStart);
}

void UAnimatedImage::startAnimation() {
    if (animation) animation->start();
}

void UAnimatedImage::stopAnimation() {
    invalidate();
    if (animation) animation->stop();
}

void UAnimatedImage::notify(CmObject* sender, int32) {
    // The message code is ignored: a notice from the trigger makes the view read the value afresh.
    // `UImage::notify` is not called.
    if (!triggerValue || sender != triggerValue) return;
    if (triggerValue->getValue() != 0)
        startAnimation();
    else
        stopAnimation();
}

int32 UAnimatedImage::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UFilmStripAnimation::kAnimationDoneMessage)) return 0;
    if (messageTarget) messageTarget->handleMessage(message);
    return 1;
}

bool UAnimatedImage::drawFrame(const URect& update) {
    if (!animation) return UImage::drawFrame(update);
    UDrawPort port(this);
    port.setFrameOrigin();
    URect size;
    getFrameSize(size);
    animation->draw(port, update, size);
    return true;
}

bool UAnimatedImage::show() {
    if (isAutoStart()) startAnimation();
    return UImage::show();
}

bool UAnimatedImage::hide() {
    if (animation) animation->stop();
    return UImage::hide();
}

void UAnimatedImage::attached(UView* parent) {
    if (isAutoStart() && isShowing()) startAnimation();
    if (triggerValue) {
        // The flag keeps a repeated attach from registering twice.
        if (!listening) triggerValue->addDependent(this);
        listening = true;
        // A trigger that is already non-zero sends no notice on registration here, so its value is
        // read once directly.
        if (triggerValue->getValue() != 0 && isShowing()) startAnimation();
    }
    UImage::attached(parent);
}

void UAnimatedImage::removed(UView* parent) {
    if (animation) animation->stop();
    if (triggerValue && listening) {
        // Ends the registration but keeps the reference, so a detached view is not started by the
        // trigger and a later attach can register again.
        triggerValue->removeDependent(this);
        listening = false;
    }
    UImage::removed(parent);
}
