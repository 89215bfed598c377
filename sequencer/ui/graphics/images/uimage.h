// `UImage`: the view that shows a bitmap. It keeps a list of frames and shows one of them,
// unscaled, at the view's origin. Bound to a value it follows it: a `UBitmapValue` supplies the
// bitmap shown, any other value selects the frame of its integer. With a message target it
// reports its mouse events as the messages "MouseDown", "MouseUp" and "MouseMove" (attributes
// "Where", the point in client coordinates, and "View").
//
// `UImage::create` makes the view of a skin image style: the classes that scale, repeat, tile or
// stretch the bitmap (uscaledimage.h, urepeatedimage.h) and the animated image
// (uanimatedimage.h) derive from it and replace only the drawing.
//
// The view holds one reference per frame and one on its value, of which it is a dependent; the
// message target is not referenced. Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/views/uview.h"

class UBitmap;
class UValue;

class UImage : public UView {
public:
    CMOBJECT_CLASS(UImage, UView)

    // The messages of the mouse events and their attributes: the point in client coordinates
    // (owned by the message) and the view (not owned).
    static constexpr const char8* kMouseDownMessage = "MouseDown";
    static constexpr const char8* kMouseUpMessage = "MouseUp";
    static constexpr const char8* kMouseMoveMessage = "MouseMove";
    static constexpr const char8* kWhereAttribute = "Where";
    static constexpr const char8* kViewAttribute = "View";

    // Image styles, the skin's "style" keywords of image elements.
    enum Style : int32 {
        kScale = 0x1,
        kHRepeat = 0x2,
        kVRepeat = 0x4,
        kHRepeatMargin = 0x8,
        kVRepeatMargin = 0x10,
        kAnimate = 0x28,
        kTiledMargin = 0x80,
        kTiledBorder = 0x100,
        kHCacheScale = 0x200,
        kVCacheScale = 0x400,
        kKeepAspect = 0x10000,
    };

    // No frames, nothing shown.
    UImage();
    // A rect without width or height takes the bitmap's; a bitmap given becomes frame 0, shown.
    UImage(const URect& rect, UBitmap* bitmap);
    // count frames, module-resource bitmaps numbered first, first + 1, ...; frame 0 shown.
    UImage(const URect& rect, int32 firstResource, int16 count, void* module);
    // The frames, the bitmap shown, target, value and draw mode; references of its own.
    UImage(const UImage& other);
    UImage& operator=(const UImage&) = delete;
    ~UImage() override;

    CmObject* clone() const override { return new UImage(*this); }

    // The view of a skin image element, chosen by the low 16 bits of style; margins give the fixed
    // strips of the margin styles. A new view with one reference.
    static UImage* create(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);

    // The frame at index becomes the one shown (null outside the list); a change invalidates.
    virtual bool selectFrame(int16 index);
    // Removes the bitmap shown from the frames; a new bitmap is appended and shown.
    virtual bool setBitmap(UBitmap* bitmap);
    // Shows nothing; a bitmap shown until now is redrawn away.
    virtual void removeAllFrames();
    // Binds value (null unbinds); the view hears of it once the deferred change arrives.
    virtual void setValue(UValue* value);
    // True exactly when a message target is set.
    virtual bool wantsMouseMoves() const;

    // Message 1 of the bound value: its bitmap, or the frame of its integer.
    void notify(CmObject* sender, int32 message) override;
    // The part of the bitmap shown that lies in update, unscaled in place; false without one.
    bool drawFrame(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;

    // False for null.
    bool addFrame(UBitmap* bitmap);
    void addResourceFrame(int32 resource, void* module);
    void setDrawMode(int16 mode) { drawMode = mode; }
    void setMessageTarget(CmObject* target) { messageTarget = target; }

    UBitmap* getBitmap() const { return current; }
    int32 countFrames() const { return frames.count(); }
    // Borrowed; null outside the list.
    UBitmap* getFrame(int32 index) const;
    int16 getDrawMode() const { return drawMode; }
    CmObject* getMessageTarget() const { return messageTarget; }
    UValue* getValue() const { return value; }

protected:
    // Hands a mouse message to the target.
    void report(const char8* id, const UPoint& where);
    // Follows a bitmap value: its bitmap becomes the only frame.
    void takeBitmapOf(UValue* bitmapValue);

    UBitmap* current = nullptr;
    CmArray frames{5, 5};
    CmObject* messageTarget = nullptr;
    UValue* value = nullptr;
    int16 drawMode = 0;
};
