// `USlider`: the linear slider control, a handle moving along a horizontal or vertical track that
// shows the bound value's normalised position and lets the user drag, click, ramp, key or wheel
// it. The slider keeps no number of its own: it reads and writes the value's position 0..1 only,
// so the mapping of position to value belongs to the value class. Every gesture (drag, ramp,
// popup drag) is bracketed by one begin-edit and one end-edit of the value.
//
// Mouse modes: the program-wide slider mode (`GApplication::sliderMode`: 0 Jump, 1 Touch,
// 2 Ramp, 3 Relative), overridden by the style words "jump", "touch", "relative", "ramp".
// Exactly Shift makes drags ten times slower (relative to where Shift was pressed) and ramps a
// third as fast. With "message-loop" a drag runs in a local loop (posted messages and timers keep
// being delivered); otherwise through the window's mouse events and idle calls.
//
// The default scheme makes a plain slider for control kind 5 and draws it from scheme colours
// and elements. It is the base of the bitmap sliders. Owned like every view; main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/views/ucontrol.h"

class UColorValue;
class UDrawDevice;
struct SliderDragState;

class USlider : public UControl {
public:
    CMOBJECT_CLASS(USlider, UControl)

    // Style bits (skin words in the comments). Orientation words first, then the options.
    enum Style : uint32 {
        kVertical = 0x1,                 // "vertical"
        kVerticalSmall = 0x2,            // "vertical-small"
        kVerticalSmallReversed = 0x4,    // "vertical-small-reversed", "verticalsmallreverse"
        kHorizontal = 0x8,               // "horizontal"
        kHorizontalSmall = 0x10,         // "horizontal-small"
        kHorizontalSmallReversed = 0x20, // "horizontal-small-reversed", "horizontalsmallreverse"
        kNoReverse = 0x40,               // "no-reverse": the value's reversed display is ignored
        kJump = 0x80,                    // "jump"
        kTouch = 0x100,                  // "touch"
        kRamp = 0x200,                   // "ramp"; with a small look arrow zones at both ends
        kBorder = 0x400,                 // "border": a scheme frame, client inset by 2
        kPopup = 0x800,                  // "popup": a click opens the popup slider
        kVolume = 0x1000,                // "volume": the wedge look
        kMouseTransparent = 0x2000,      // "mousetransparent": clicks beside the handle fall through
        kRelative = 0x4000,              // "relative"
        kMessageLoop = 0x8000,           // "message-loop": modal tracking
        kStretchSplitTop = 0x10000,      // "stretch-split-top" (bitmap sliders)
        kLightStripLinear = 0x20000,     // "lightstriplinear"
        kLightStripLinearMax = 0x40000,  // "lightstriplinearmax"
        kLightStripBilinear = 0x80000,   // "lightstripbilinear"
        kLightStripAuto = 0x100000,      // "lightstripauto"
        kShowAutomatedState = 0x200000,  // "show-automated-state"
        kInvert = 0x400000,              // "invert": the display position is 1 minus the value's
        kNoBackground = 0x800000,        // "no-background" (for bitmap sliders "scale")
        kTiled = 0x1000000,              // "tiled" (bitmap sliders)
        kSegments = 0x2000000,           // "segments" (bitmap sliders)
        kShowValue = 0x4000000,          // "showvalue" (bitmap sliders)
        kSplit = 0x8000000,              // "split" (bitmap sliders)
        kSplitCentered = 0x10000000,     // "split-centered" (bitmap sliders)
        kSplitReversed = 0x20000000,     // "split-reversed" (bitmap sliders)
        kLightStripHandle = 0x40000000,  // "lightstriphandle" (bitmap sliders)
        kMultiHandle = 0x80000000,       // "multi-handle": the skin makes a multi-handle slider
    };
    static constexpr uint32 kVerticalMask = kVertical | kVerticalSmall | kVerticalSmallReversed;
    static constexpr uint32 kHorizontalMask = kHorizontal | kHorizontalSmall | kHorizontalSmallReversed;
    static constexpr uint32 kReversedMask = kVerticalSmallReversed | kHorizontalSmallReversed;
    static constexpr uint32 kSmallMask = kVerticalSmall | kVerticalSmallReversed | kHorizontalSmall;
    static constexpr uint32 kSmallHandleMask = kSmallMask | kHorizontalSmallReversed;
    static constexpr uint32 kLightStripMask =
        kLightStripLinear | kLightStripLinearMax | kLightStripBilinear | kLightStripAuto | kPopup;

    // The mouse modes of the program-wide setting and of the style words.
    enum Mode : int32 { kModeJump = 0, kModeTouch = 1, kModeRamp = 2, kModeRelative = 3 };
    // The ramp's waits: before the second step, and between the later ones (ms).
    static constexpr int32 kRampFirstInterval = 500;
    static constexpr int32 kRampInterval = 50;
    // The fine ramp step (a third of the coarse one).
    static constexpr float kRampFineStep = 1.0f / 300.0f;
    // The value's display flag (kind bit) that reverses the direction.
    static constexpr int32 kReversedDisplay = 4;
    // The colour that names the scheme does not know give.
    static constexpr int32 kUnknownColorIndex = 15;
    // Scheme colour names of the three colours.
    static constexpr const char8* kValueBarColor = "valuebar";
    static constexpr const char8* kValueBarHandleColor = "valuebarhandle";
    static constexpr const char8* kValueBarBackColor = "valuebarback";

    // No initialisation: the fields only (for the class registry).
    USlider();
    // value: referenced (null: a UIntValue 0 to 100).
    USlider(const URect& frame, uint32 style, UValue* value);
    // A UIntValue min..max the slider alone holds, set to initial without telling anybody.
    USlider(const URect& frame, uint32 style, int32 initial, int32 min, int32 max);
    // The same on a UIntDefValue with that default.
    USlider(const URect& frame, uint32 style, int32 initial, int32 min, int32 max, int32 defaultValue);
    // The control part, colours, colour value (own reference), handle size, cached position and
    // tracking flags; a drag state of its own.
    USlider(const USlider& other);
    USlider& operator=(const USlider&) = delete;
    ~USlider() override;

    CmObject* clone() const override { return new USlider(*this); }

    // The bound value's changes refresh the cached position; the colour value's redraw.
    void notify(CmObject* sender, int32 message) override;
    // "Wheel": a horizontal wheel on a horizontal slider acts as the vertical one; reversed small
    // styles negate the distance; the control base applies it.
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool drawFrame(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint&) override { return true; }
    // Also called when the capture is lost: keeps the slider while tracking.
    bool onMouseExit(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void drawFocus(bool) override {}
    void onIdle(int64 tick) override;
    void updateClientRect() override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    virtual int32 getHandleSize() const { return handleSize; }
    // Negative sizes are ignored.
    virtual void setHandleSize(int32 size);
    virtual void setBackColor(const UColor& color);
    virtual void setForeColor(const UColor& color);
    virtual void setHandleColor(const UColor& color);
    // The track under update (client coordinates).
    virtual void drawTrack(UDrawDevice& port, const URect& update);
    virtual void drawHandle(UDrawDevice& port, const URect& handle);
    // The handle at a display position; the far edge along the track is answered, and the track
    // length (pixels the handle can travel) given through trackLength.
    virtual int32 getHandleRect(URect& out, float position, int32* trackLength = nullptr) const;
    // The light-strip value bar for the handle; false when it is empty.
    virtual bool getValueBarRect(const URect& handle, URect& out) const;

    // Stops depending on the old colour value, takes a reference on the new one (may be null).
    void setColorValue(UColorValue* colorValue);
    UColorValue* getColorValue() const { return colorValue; }
    const UColor& getValueBarColor() const { return valueBarColor; }
    const UColor& getValueBarHandleColor() const { return valueBarHandleColor; }
    const UColor& getValueBarBackColor() const { return valueBarBackColor; }

    bool isVertical() const { return (getStyle() & kVerticalMask) != 0; }
    // The value's position, 1 minus it with "invert".
    float getDisplayPosition() const;
    // The position last seen; -1 while the value is disabled.
    float getCachedPosition() const { return cachedPosition; }
    // Whether the handle runs against its normal direction (reversed style or reversed value).
    bool isReversed() const;
    bool isTracking() const { return tracking; }
    // Marks the slider for a modal drag (the popup slider does before its press).
    void setModalTracking(bool on) { modalTracking = on; }
    bool isModalTracking() const { return modalTracking; }
    // The mouse mode a press would use now (the setting and the style words, without the
    // arrow-zone rule).
    int32 getMouseMode() const;

protected:
    // Handle size, client rect, cached position and the scheme colours.
    void initialize();
    // The value is reversed (display flag) and "no-reverse" is absent.
    bool isValueReversed() const;
    // The position under a mouse point while dragging (clamped to 0..1).
    float positionFromPoint(const UPoint& point, int32 trackLength, int32 grabOffset, bool fine,
                            float start) const;

private:
    void dragStep();
    // False when the handle reached the mouse (the ramp stops).
    bool rampStep();
    void endTracking();
    void runModalTracking();
    void openPopup();
    // The current mouse point in client coordinates.
    UPoint currentMouse();
    bool fineModifiers() const;

    UColor valueBarColor;
    UColor valueBarHandleColor;
    UColor valueBarBackColor;
    UColorValue* colorValue = nullptr;
    int32 handleSize = 16;
    float cachedPosition = 0;
    bool modalTracking = false;
    bool tracking = false;
    SliderDragState* drag;
};
