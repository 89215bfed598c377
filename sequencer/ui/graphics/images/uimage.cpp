/*
 * Keeps a list of referenced bitmaps and draws one of them, `current`, unscaled from the frame's
 * origin. `current` has no reference of its own: it is null or points to a bitmap the list holds,
 * so code that drops frames must reset it. A bound value steers the choice through `notify`,
 * either by frame number or, for a bitmap value, by replacing the whole list. Mouse events go to
 * the message target as messages, and `create` picks the subclass that fits a style.
 */
#include "sequencer/ui/graphics/images/uimage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapresource.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/images/uanimatedimage.h"
#include "sequencer/ui/graphics/images/urepeatedimage.h"
#include "sequencer/ui/graphics/images/uscaledimage.h"
#include "sequencer/ui/values/graphic/ubitmapvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UImage, UView, 0)

namespace {

// Each axis is filled in separately, and only when empty or negative: a rect with left 10 and
// right 10 and a bitmap 32 wide gets right 42, while a height already given is kept.
URect withBitmapSize(const URect& rect, const UBitmap* bitmap) {
    FRect r = rect.rect;
    if (bitmap) {
        if (r.getWidth() <= 0) r.right = r.left + bitmap->getWidth();
        if (r.getHeight() <= 0) r.bottom = r.top + bitmap->getHeight();
    }
    return URect(r);
}

// A value beyond the frame indexes selects no frame, rather than the frame of its low 16 bits.
int16 frameIndexOf(int32 value) {
    // For example 65537 would become frame 1 if merely cut to 16 bits; here it gives -1, for which
    // `getFrame` answers null.
    return value >= 0 && value <= INT16_MAX ? static_cast<int16>(value) : int16(-1);
}

} // namespace

UImage::UImage() = default;

UImage* UImage::create(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins) {
    // The low 16 bits choose the class as one value: keywords that no class combines give the
    // plain view.
    switch (style & 0xFFFF) {
    case kScale:
        // The scaled view gets only the bits above the low 16, unlike the repeated, margin and
        // animated views, which get the whole style.
        return new UScaledImage(rect, bitmap, style & ~0xFFFF);
    case kHRepeat:
    case kVRepeat:
    case kHRepeat | kVRepeat:
        return new URepeatedImage(rect, bitmap, style);
    case kHRepeatMargin:
        return new URepeatedHorizontalMarginImage(rect, bitmap, style, margins);
    case kVRepeatMargin:
        return new URepeatedVerticalMarginImage(rect, bitmap, style, margins);
    case kAnimate:
    case kAnimate | kScale:
        // No trigger value is given, so a view made here starts by auto-start or a direct call
        // until `setTriggerValue` supplies one.
        return new UAnimatedImage(rect, bitmap, style, nullptr, 17);
    case kTiledMargin:
        return new UTiledMarginImage(rect, bitmap, style, margins);
    case kTiledMargin | kScale:
        return new UScaledMarginImage(rect, bitmap, style, margins);
    case kTiledBorder:
        return new UTiledBorderImage(rect, bitmap, style, margins);
    case kHCacheScale:
        return new USnapScaledImage(rect, bitmap, USnapScaledImage::kSnapWidth);
    case kVCacheScale:
        return new USnapScaledImage(rect, bitmap, USnapScaledImage::kSnapHeight);
    default:
        return new UImage(rect, bitmap);
    }
}

// The size must be settled before the base class is built, hence the helper in the initialiser. A
// null bitmap leaves the list empty and `current` null, and `drawFrame` then answers false.
UImage::UImage(const URect& rect, UBitmap* bitmap) : UView(withBitmapSize(rect, bitmap), nullptr) {
    updateClientRect();
    if (!bitmap) return;
    bitmap->addRef();
    frames.add(bitmap);
    current = bitmap;
}

UImage::UImage(const URect& rect, int32 firstResource, int16 count, void* module) : UView(rect, nullptr) {
    // The list takes over the reference each new object starts with, so there is no `addRef`. With
    // firstResource 100 and count 3, frames 0 to 2 are resources 100 to 102.
    for (int16 i = 0; i < count; ++i) frames.add(new UBitmapResource(firstResource + i, module));
    current = getFrame(0);
}

// The bitmaps are shared, not duplicated. The copied `current` stays valid because the same bitmap
// enters this list with a reference of its own.
UImage::UImage(const UImage& other)
    : UView(other), current(other.current), messageTarget(other.messageTarget), value(other.value),
      drawMode(other.drawMode) {
    for (int32 i = 0; i < other.frames.count(); ++i) {
        UBitmap* frame = other.getFrame(i);
        frame->addRef();
        frames.add(frame);
    }
    if (value) {
        value->addRef();
        // The copy registers itself as well, so that it follows the value independently of the
        // original.
        value->addDependent(this);
    }
}

UImage::~UImage() {
    for (int32 i = 0; i < frames.count(); ++i) getFrame(i)->release();
    frames.removeAll();
    if (value) {
        // Unregister while the reference still keeps the value alive; afterwards it can no longer
        // notify this view.
        value->removeDependent(this);
        value->release();
    }
}

UBitmap* UImage::getFrame(int32 index) const {
    if (index < 0 || index >= frames.count()) return nullptr;
    return static_cast<UBitmap*>(frames.at(index));
}

bool UImage::addFrame(UBitmap* bitmap) {
    if (!bitmap) return false;
    bitmap->addRef();
    frames.add(bitmap);
    // With nothing shown, frame 0 is selected, which need not be the bitmap just added: frames may
    // remain after a selection outside the list.
    if (!current) selectFrame(0);
    return true;
}

void UImage::addResourceFrame(int32 resource, void* module) {
    frames.add(new UBitmapResource(resource, module));
    if (!current) selectFrame(0);
}

// An index outside the list is accepted and shows nothing. The redraw depends on the bitmap, not
// the index, so switching between two frames that hold the same bitmap does not invalidate.
bool UImage::selectFrame(int16 index) {
    UBitmap* previous = current;
    current = getFrame(index);
    if (current != previous) invalidate();
    return true;
}

// Replaces only the frame shown, and the new bitmap goes to the end, so later frames move down:
// with A, B, C and B shown, setting D gives A, C, D with D selected at index 2. Null just removes
// the shown frame and leaves the others unselected.
bool UImage::setBitmap(UBitmap* bitmap) {
    if (current) {
        const int32 index = frames.indexOfIdentical(current);
        if (index >= 0) {
            frames.removeAtIndex(index);
            current->release();
        }
        current = nullptr;
    }
    if (bitmap) {
        const int32 index = frames.count();
        bitmap->addRef();
        frames.add(bitmap);
        selectFrame(static_cast<int16>(index));
    } else {
        invalidate();
    }
    return true;
}

void UImage::removeAllFrames() {
    for (int32 i = 0; i < frames.count(); ++i) getFrame(i)->release();
    frames.removeAll();
    // The bitmap shown goes: its pixels must not stay on the screen.
    if (!current) return;
    current = nullptr;
    invalidate();
}

void UImage::setValue(UValue* newValue) {
    if (newValue == value) return;
    if (value) {
        value->removeDependent(this);
        // The two values differ at this point, so releasing the old one before referencing the new
        // one is harmless.
        value->release();
    }
    value = newValue;
    if (!value) return;
    value->addRef();
    value->addDependent(this);
    value->FObject::notifyChangedLater(UValue::kChanged);
    // A bitmap value is read at once, so its frame is in place when this returns; other values
    // select a frame when their change notice arrives in `notify`.
    if (value->isTypeOf("UBitmapValue")) takeBitmapOf(value);
}

// Callers must have checked the class, since the cast is unchecked. The old frames go first, so a
// value without a bitmap leaves the view empty.
void UImage::takeBitmapOf(UValue* bitmapValue) {
    removeAllFrames();
    if (UBitmap* bitmap = static_cast<UBitmapValue*>(bitmapValue)->getBitmap()) addFrame(bitmap);
    selectFrame(0);
}

void UImage::notify(CmObject* sender, int32 message) {
    if (message != UValue::kChanged || !value || sender != value) return;
    if (value->isTypeOf("UBitmapValue"))
        takeBitmapOf(value);
    else
        selectFrame(frameIndexOf(value->getValue()));
}

bool UImage::drawFrame(const URect& update) {
    if (!current) return false;
    const FRect& u = update.rect;
    // Limits the update to the bitmap's area. For a bitmap 120 wide, an update from 50 to 200
    // becomes 50 to 120; one starting at 150 gives a negative width and draws nothing.
    FRect part(std::max(u.left, 0), std::max(u.top, 0), std::min(u.right, current->getWidth()),
               std::min(u.bottom, current->getHeight()));
    part.bottom = std::max(part.bottom, part.top);
    if (part.getWidth() > 0 && part.getHeight() > 0) {
        UDrawPort port(this);
        port.setFrameOrigin();
        // Source and destination are the same rectangle, which keeps the pixels at their original
        // scale.
        port.drawBitmap(current, URect(part), URect(part), drawMode);
    }
    return true;
}

// The message is a local object, handled before this returns. The target's answer is dropped, so
// it cannot keep `UView` from handling a button press or release.
void UImage::report(const char8* id, const UPoint& where) {
    if (!messageTarget) return;
    FMessage message(id);
    message.setObject(kWhereAttribute, new UPoint(where), 1);
    message.setObject(kViewAttribute, this, 0);
    messageTarget->handleMessage(&message);
}

bool UImage::onMouseDown(const UPoint& where) {
    report(kMouseDownMessage, where);
    return UView::onMouseDown(where);
}

bool UImage::onMouseUp(const UPoint& where) {
    report(kMouseUpMessage, where);
    return UView::onMouseUp(where);
}

bool UImage::onMouseMove(const UPoint& where) {
    report(kMouseMoveMessage, where);
    return true;
}

bool UImage::wantsMouseMoves() const {
    // Moves matter only for reporting, so without a target the view does not ask for them.
    return messageTarget != nullptr;
}
