// `UVisibiltySwitchControl` (skin control class "visible-switch"): draws nothing; when it is shown
// or hidden it sets its value to the value's maximum or minimum, as its style says. Placed inside
// one of the alternatives of a `UAlternateView`, it reports through its value which alternative is
// on screen: an ancestor hidden or shown takes the switch out of its window or puts it back, and
// the switch takes that as its own hiding or showing. A window that closes changes nothing.
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class IController;
struct UIKeyword;
class UIViewElement;

class UVisibiltySwitchControl : public UControl {
public:
    CMOBJECT_CLASS(UVisibiltySwitchControl, UControl)

    static constexpr const char8* kControlClass = "visible-switch";
    // The style bits (the skin's "visible-switch" words); "on" wins over "off".
    enum Style : int32 { kShowOn = 0x1, kShowOff = 0x2, kHideOn = 0x4, kHideOff = 0x8 };
    static const UIKeyword kStyleKeywords[];

    // A null value becomes the control's default value.
    UVisibiltySwitchControl();
    UVisibiltySwitchControl(const URect& frame, UValue* value, uint32 style);
    UVisibiltySwitchControl(const UVisibiltySwitchControl& other);
    ~UVisibiltySwitchControl() override;

    CmObject* clone() const override { return new UVisibiltySwitchControl(*this); }

    // Only on a change of visibility: the value (as an edit) first, then the base.
    bool show() override;
    bool hide() override;
    // Into and out of the window with an ancestor shown or hidden (or the tree it lies in).
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    // The desktop's search for the value under the mouse passes over the control.
    bool isValueTarget() const override { return false; }

    // The skin's create function: the value the element's name stands for, the "style" words.
    static UView* createFromSkin(UIViewElement& element, IController* controller);
    // Registers "visible-switch" with the skin's control classes (the start-up procedure
    // "UVisibiltySwitchControl" does at level 25); a second call adds nothing.
    static bool registerSkinClass();

private:
    // Sets the value to its maximum (toMax) or minimum unless it is there already.
    void moveValue(bool toMax);
    // What showing (shown) or hiding asks of the value, by the style.
    void followVisibility(bool shown);
};
