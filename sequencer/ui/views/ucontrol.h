// `UControl`: the base of every control, a view bound to one observable value. The control shows
// the value and edits it, follows the value's enabled state (a change message of the value
// enables or disables the view and redraws it) and steps the value on the mouse wheel ("Wheel").
// Tracking loops of the controls read the mouse through `getMouseLocation` and
// `isMouseStillDown`.
//
// The control holds one reference on its value and is its dependent; the value is never null (a
// control given none makes a `UIntValue` 0 to 100). A copy shares the value. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UControl : public UView {
public:
    CMOBJECT_CLASS(UControl, UView)

    // A UIntValue 0 to 100, style 0.
    UControl();
    // Takes a reference on value (null: a new UIntValue 0 to 100) and becomes its dependent; the
    // view's enabled state starts as the value's.
    UControl(const URect& frame, const char16* name, UValue* value, uint32 style);
    // Copies the style and shares the value.
    UControl(const UControl& other);
    UControl& operator=(const UControl&) = delete;
    // Stops depending on the value and releases it.
    ~UControl() override;

    CmObject* clone() const override { return new UControl(*this); }

    // From the bound value only: 1 follows its enabled state (dropping the window focus when it is
    // disabled) and invalidates the control; 2 (the value going away) binds a new UIntValue 0 to
    // 100.
    void notify(CmObject* sender, int32 message) override;
    // "Wheel" ("Axis", "Inverted", "Distance"): steps the value, or for a continuous value with a
    // range of 150 or more moves its normalised position by 0.01 a unit (0.002 with Shift).
    // 1 when handled.
    int32 handleMessage(FMessage* message) override;

    // The bound value; no reference added.
    UValue* getValue() const { return value; }
    // Binds value (with a reference of its own; null: a new UIntValue 0 to 100) in place of the
    // current one; in an open window the value then announces itself (message 1) so that its
    // dependents refresh.
    virtual void setValue(UValue* newValue);

    virtual void setIntValue(int32 number);
    virtual int32 getIntValue() const;
    virtual int32 getMin() const;
    virtual void setMin(int32 number);
    virtual int32 getMax() const;
    virtual void setMax(int32 number);
    // The number limited to the value's range (wrapped where the value wraps).
    virtual int32 constrainValue(int32 number) const;
    virtual void setStyle(uint32 bits) { style = bits; }
    virtual uint32 getStyle() const { return style; }

    // For tracking loops: the pointer's position now in client coordinates, read from the
    // platform while the control is in a window (else the view's mouse position; false when it
    // cannot be read), and whether a mouse button is still held.
    bool getMouseLocation(UPoint& where);
    bool isMouseStillDown() const;

private:
    // Takes over the caller's reference (null: a new UIntValue 0 to 100) and depends on it.
    void bind(UValue* newValue);

    UValue* value = nullptr;
    uint32 style = 0;
};
