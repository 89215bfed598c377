// `UOffscreen`: the draw device that paints into a bitmap instead of a window: a
// `UPhysicalDrawDevice` over the back-end device the graphics factory makes on the bitmap's
// back-end bitmap, so every drawing operation works on it unchanged. Made on the stack for one
// operation (copying, extracting or scaling bitmaps, views drawing into a buffer); the pixels are
// complete when it is destroyed. A bitmap without image, a missing factory or a bitmap of another
// back end give a device without back end, which draws nothing.
//
// Given an owner view, a device that has a back end registers itself as the view's offscreen for
// its lifetime (`UView::registerDrawDevice`). A clone shares the back-end device but is not
// registered: only the device that registered clears the owner's entry.
//
// The target is not owned: the caller keeps the bitmap alive while the device lives. Main thread.
#pragma once

#include "sequencer/ui/graphics/drawing/udrawdevice.h"

class UBitmap;
class UView;

class UOffscreen : public UPhysicalDrawDevice {
public:
    CMOBJECT_CLASS(UOffscreen, UPhysicalDrawDevice)

    // No target, no back end.
    UOffscreen() = default;
    UOffscreen(UBitmap* target, UView* owner);
    // The device state and the target; never registered.
    UOffscreen(const UOffscreen& other);
    UOffscreen& operator=(const UOffscreen&) = delete;
    // Unregisters from the owner when registered.
    ~UOffscreen() override;

    CmObject* clone() const override { return new UOffscreen(*this); }

    UBitmap* getTarget() const { return target; }
    // The view this device paints for; null without one.
    UView* getOwner() const { return owner; }
    bool isRegistered() const { return registered; }

private:
    UBitmap* target = nullptr;
    UView* owner = nullptr;
    bool registered = false;
};
