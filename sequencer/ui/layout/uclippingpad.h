// `UClippingPad` (skin control class "clipping-pad"): an invisible control that watches its
// parent's size. Its value goes to its maximum while the parent is smaller than the pad's initial
// rectangle in either direction, and to its minimum otherwise; other parts of the skin switch on
// that value (an alternate view showing a compact layout while the full one would be clipped).
//
// The pad decides when it becomes part of a window and after every resize of itself; its attach
// flags make it follow its parent, so a parent resize re-runs the check. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/win/urect.h"

class IController;
class UIViewElement;

class UClippingPad : public UControl {
public:
    CMOBJECT_CLASS(UClippingPad, UControl)

    static constexpr const char8* kControlClass = "clipping-pad";
    // The element's properties that give the initial width and height (default: its size's).
    static constexpr const char8* kInitWidthProperty = "initWidth";
    static constexpr const char8* kInitHeightProperty = "initHeight";
    // The element's "style" words: "vertical" makes the pad follow its parent's top and bottom
    // edges only, "horizontal" (the default) all four.
    enum Style : int32 { kHorizontal = 0x0, kVertical = 0x1 };
    static constexpr uint32 kVerticalAttach = UView::kAttachTop | UView::kAttachBottom;

    UClippingPad();
    // A control on frame with the value (one reference taken), style 0.
    UClippingPad(const URect& frame, UValue* value, const URect& initRect);
    UClippingPad(const UClippingPad& other);
    ~UClippingPad() override;

    CmObject* clone() const override { return new UClippingPad(*this); }
    // The check first, then the base.
    bool resized(const URect& oldClient) override;
    void attached(UView* parent) override;

    // Without a parent nothing; else the value goes, as an edit, to its maximum when the parent's
    // frame is narrower or lower than the initial rectangle, to its minimum otherwise.
    void checkClipping();
    const URect& getInitRect() const { return initRect; }

    // The skin's create function: null when the element's name stands for no value.
    static UView* createFromSkin(UIViewElement& element, IController* controller);
    static bool registerSkinClass();

private:
    URect initRect;
};
