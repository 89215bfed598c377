// `UUpDownBox`: the stepper beside numeric fields: two arrow halves bound to one value, the
// upper (or right) one stepping it up by one and the lower (or left) one down, at once on the
// press, again after 200 ms and then every 50 ms while the button is held over a half (moving
// the held pointer to the other half turns the direction). The repeats come from a UI timer that
// polls the pointer; the main loop is never blocked. The value's own limits stop the steps.
//
// Style word: kUpDown (halves one above the other) or kLeftRight (side by side); kTransparent
// draws nothing and asks for no redraws; kLedLook (set by code) draws the halves on the box's
// own background with the arrows in the scheme colour "datafieldledgadget". Without kUpDown and
// kLeftRight the box is one momentary button: its value is at its maximum while it is held and
// back at its minimum on the release.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/views/ucontrol.h"

class UTimer;

class UUpDownBox : public UControl {
public:
    CMOBJECT_CLASS(UUpDownBox, UControl)

    enum Style : uint32 {
        kUpDown = 0x1,
        kLeftRight = 0x2,
        kUp = 0x4,
        kDown = 0x8,
        kLeft = 0x10,
        kRight = 0x20,
        kTransparent = 0x40,
        kRepeat = 0x80,
        kLedLook = 0x100,
    };
    static constexpr int32 kFirstRepeat = 200;
    static constexpr int32 kNextRepeats = 50;
    static constexpr int32 kPollInterval = 10;

    // An "updown" box on a new `UIntValue` 0 to 100.
    UUpDownBox();
    // value: referenced (null: a new `UIntValue` 0 to 100).
    UUpDownBox(const URect& frame, uint32 style, UValue* value, const char16* title);
    UUpDownBox(const UUpDownBox& other);
    ~UUpDownBox() override;

    CmObject* clone() const override { return new UUpDownBox(*this); }

    // The value steps by one; subclasses may step differently.
    virtual void stepDown();
    virtual void stepUp();

    // The halves in client coordinates: the one stepping up and the one stepping down.
    FRect upHalf() const;
    FRect downHalf() const;
    // The half held now: 1 up, -1 down, 0 none.
    int32 getPressedHalf() const { return pressedHalf; }
    bool isTracking() const { return timer != nullptr; }

    void setArrowColor(const UColor& color);
    const UColor& getArrowColor() const { return arrowColor; }
    void setBackgroundColor(const UColor& color);
    const UColor& getBackgroundColor() const { return backgroundColor; }

    bool drawSubViews(const URect& update) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    int32 handleMessage(FMessage* message) override;
    void removed(UView* parent) override;

private:
    bool hasHalves() const { return (getStyle() & (kUpDown | kLeftRight)) != 0; }
    // The half under the pointer now: 1 up, -1 down, 0 none.
    int32 halfUnderPointer();
    void tick();
    void finish();

    UColor arrowColor;
    UColor backgroundColor;
    UTimer* timer = nullptr;
    int32 pressedHalf = 0;
    uint32 nextStepAt = 0;
};
