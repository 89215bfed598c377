// `UPopupSlider`: the small window with one slider that a click on a "popup" slider, a knob (Alt)
// or a value box opens beside it. `open` runs the whole gesture: the popup appears at the point,
// the mouse pointer is moved onto its handle, the slider drags the value modally (one begin-edit
// and end-edit) until the button is released, the popup closes and the pointer goes back to where
// it stood before.
//
// The popup's look comes from the skin template "PopupSliderVertical" or
// "PopupSliderHorizontal" when it has a control named "popupSlider" (bound to the popup's value
// by that name); otherwise the default scheme's slider in a plain frame. At most one popup slider
// is open at a time. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

class USlider;
class UValue;
class UView;

class UPopupSlider : public UPopupWindow {
public:
    CMOBJECT_CLASS(UPopupSlider, UPopupWindow)

    // Orientation flags of the constructor and of open.
    enum Orientation : int32 { kVertical = 1, kHorizontal = 8 };
    // The name of the slider in the templates, and the templates.
    static constexpr const char8* kSliderName = "popupSlider";
    static constexpr const char8* kVerticalTemplate = "PopupSliderVertical";
    static constexpr const char8* kHorizontalTemplate = "PopupSliderHorizontal";

    UPopupSlider();
    // The window around the default slider or the template's; a reference on value.
    UPopupSlider(UValue* value, int32 orientation);
    UPopupSlider(const UPopupSlider& other);
    UPopupSlider& operator=(const UPopupSlider&) = delete;
    // Releases the value and moves the pointer back to where it stood when the popup opened.
    ~UPopupSlider() override;

    CmObject* clone() const override { return new UPopupSlider(*this); }

    // The whole gesture (returns when the button is up); view (may be null) is the opener,
    // point in screen coordinates.
    static void open(UView* view, const UPoint& point, UValue* value, int32 orientation);
    // The popup slider window open now, or null.
    static UPopupSlider* getOpenPopup();

    // Remembers the pointer, then moves it onto the handle's centre.
    void placeMouseOnHandle(int32 orientation);
    // Activates the popup and drags the slider modally until the button is up.
    void runTracking();

    // A change of a value with tag 1 signals change 2 and closes the popup.
    void notify(CmObject* sender, int32 message) override;

    USlider* getSlider() const { return slider; }
    UValue* getPopupValue() const { return value; }
    const UPoint& getSavedMousePoint() const { return savedMouse; }

private:
    class TemplateController;
    void build(int32 orientation);

    USlider* slider = nullptr;
    UValue* value = nullptr;
    UPoint savedMouse;
    bool mouseSaved = false;
};
