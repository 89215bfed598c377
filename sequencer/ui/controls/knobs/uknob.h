// The knobs: rotary controls bound to one value, showing its normalised position as the angle of
// a handle on a circle and turned with the mouse or the wheel.
//
// `UKnob` draws a grey circle and a line from the centre to the handle and owns all mouse
// behaviour: a reset click (Ctrl by default), the popup slider (Alt alone, or a left click with
// "popup-slider"), and drags in the program-wide knob mode (`GApplication::knobMode`: 0 circular,
// 1 relative circular, 2 linear). Exactly Shift makes a drag ten times finer; Alt held with other
// keys swaps linear and circular for that drag. A drag is tracked through the window's mouse
// events and idle calls and is bracketed by one begin-edit and one end-edit of the value.
// `UBitmapKnob` moves (or rotates) a handle bitmap over a background bitmap, optionally with the
// value's text; `UAnimatedKnob` shows one frame of a film strip chosen by the value.
//
// A bounded knob runs 270 degrees from 7:30 (position 0) through 12 o'clock to 4:30; an endless
// one ("alphaDial" or a wrapping value) turns once clockwise from 6 o'clock. Owned like every
// view; main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/uderivedbitmap.h"
#include "sequencer/ui/views/ucontrol.h"

class UBitmap;
class UDrawDevice;
class UWindow;
struct KnobDragState;

class UKnob : public UControl {
public:
    CMOBJECT_CLASS(UKnob, UControl)

    // Style bits (skin words in the comments).
    enum Style : uint32 {
        kPopupSlider = 0x2,    // "popup-slider": a left click opens the popup slider
        kAlphaDial = 0x4,      // "alphaDial": endless, circular only, no jump guard
        kInvert = 0x8,         // "invert": positions shown and set as 1 - position
        kLinear = 0x10,        // "linear": drags are always linear
        kNoDraw = 0x20,        // "nodraw": no circle, no line
        kSizable = 0x40,       // "sizable": bitmaps scaled to the view on resizing
        kShaped = 0x80,        // "shaped", "no-background"
        kRotateHandle = 0x100, // "rotate-handle": the handle bitmap is rotated
        kShowValue = 0x200,    // "showvalue": the value's text over a bitmap knob
    };
    // The program-wide knob modes.
    enum Mode : int32 { kModeCircular = 0, kModeRelative = 1, kModeLinear = 2 };
    // Position change per pixel of a linear drag, coarse and fine.
    static constexpr float kLinearStep = 0.005f;
    static constexpr float kLinearFineStep = 0.0005f;
    // The largest change between two steps of a bounded circular drag.
    static constexpr float kJumpLimit = 0.5f;
    // The circle's pen: standard colour 9, width 3.
    static constexpr int32 kPenColor = 9;
    static constexpr int32 kPenWidth = 3;

    // No initialisation: the fields only (for the class registry).
    UKnob();
    // value referenced (null: a UIntValue 0 to 100); radius half the frame's width.
    UKnob(const URect& frame, uint32 style, UValue* value);
    // The fields, sharing the value; a drag state of its own.
    UKnob(const UKnob& other);
    UKnob& operator=(const UKnob&) = delete;
    ~UKnob() override;

    CmObject* clone() const override { return new UKnob(*this); }

    // A horizontal "Wheel" turns the knob as the vertical one.
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint&) override { return tracking; }
    bool onMouseExit(const UPoint&) override { return !tracking; }
    void onIdle(int64 tick) override;
    // Only the circle inside the square frame reacts.
    bool hitTest(const UPoint& where) const override;
    void removed(UView* parent) override;

    // Redraws the background where the handle was; the plain knob draws the whole background.
    virtual void drawBackgroundUnderHandle(UDrawDevice& port, bool force);
    virtual void drawBackground(UDrawDevice& port, bool force);
    virtual void drawHandle(UDrawDevice& port, const UPoint& handle);

    // The handle point of a value (its normalised position, "invert" applied) in client
    // coordinates, and the display position (before "invert") of a client point.
    UPoint valueToPoint(UValue* value) const;
    float pointToValue(const UPoint& point) const;
    // Whether the point lies on the circle (distance from the client centre at most half the
    // client width).
    bool isInside(const UPoint& where) const;
    // Whether the knob runs endless ("alphaDial" or a wrapping value).
    bool isEndless() const;

    int32 getRadius() const { return radius; }
    const UPoint& getLastHandlePoint() const { return lastHandlePoint; }
    bool isTracking() const { return tracking; }
    // The value's normalised position, 1 minus it with "invert".
    float getDisplayPosition() const;

protected:
    // Sets the value's position from a display position (1 - v with "invert"), notifying.
    void setDisplayPosition(UValue* value, float position);
    void beginDrag(const UPoint& where);
    void dragStep();
    void endTracking();
    // The popup slider beside the knob for its value.
    void openPopupSlider();

    UPoint lastHandlePoint{-1, -1};
    int32 radius = 0;
    bool tracking = false;
    KnobDragState* drag = nullptr;
};

class UBitmapKnob : public UKnob {
public:
    CMOBJECT_CLASS(UBitmapKnob, UKnob)

    UBitmapKnob();
    // handle and background may be null (each referenced by its holder); offset (0,0) lets the
    // handle move inside the knob, any other offset shows that part of the background.
    UBitmapKnob(const URect& frame, uint32 style, UValue* value, UBitmap* handle, UBitmap* background,
                const UPoint& offset);
    UBitmapKnob(const UBitmapKnob& other);
    ~UBitmapKnob() override;

    CmObject* clone() const override { return new UBitmapKnob(*this); }

    // A change of the value drops the rotated handle; then the control's behaviour.
    void notify(CmObject* sender, int32 message) override;
    bool resized(const URect& oldClient) override;
    void drawBackgroundUnderHandle(UDrawDevice& port, bool force) override;
    void drawBackground(UDrawDevice& port, bool force) override;
    void drawHandle(UDrawDevice& port, const UPoint& handle) override;
    // The size the bitmaps are scaled to.
    virtual void setBitmapSize(const UPoint& size);

    // The point pulled towards the client centre so that the handle stays inside the knob (the
    // centre itself when the knob has no radius).
    UPoint fitHandlePoint(const UPoint& point) const;
    // The rotation of the handle for the value, in degrees (135 at position 0, -135 as 225 at 1).
    float getHandleAngle() const;
    int32 getHalfHandle() const { return halfHandle; }
    bool isSameSize() const { return sameSize; }
    UBitmap* getRotatedHandle() const { return rotatedHandle; }

protected:
    void drawHandleBitmap(UBitmap* bitmap, UDrawDevice& port, const UPoint& point);
    void makeRotatedHandle();
    void dropRotatedHandle();

    UBitmap* rotatedHandle = nullptr;
    UDerivedBitmap handle;
    UDerivedBitmap background;
    UPoint offset;
    int32 halfHandle = 0;
    bool sameSize = false;
};

class UAnimatedKnob : public UKnob {
public:
    CMOBJECT_CLASS(UAnimatedKnob, UKnob)

    UAnimatedKnob();
    // filmStrip may be null or any bitmap; only a UFilmStrip is drawn.
    UAnimatedKnob(const URect& frame, uint32 style, UValue* value, UBitmap* filmStrip);
    UAnimatedKnob(const UAnimatedKnob& other);
    ~UAnimatedKnob() override;

    CmObject* clone() const override { return new UAnimatedKnob(*this); }

    // With "shaped", a click on a pixel of the current frame whose alpha is below 50 is not taken.
    bool onMouseDown(const UPoint& where) override;
    bool resized(const URect& oldClient) override;
    void drawBackgroundUnderHandle(UDrawDevice&, bool) override {}
    void drawBackground(UDrawDevice&, bool) override {}
    void drawHandle(UDrawDevice& port, const UPoint& handle) override;
    virtual void setBitmapSize(const UPoint& size);

protected:
    UDerivedBitmap filmStrip;
};
