// `UHoverPad` (skin element "hoverpad"): an invisible control that sets its value to its
// `setting` while the mouse rests over it: a short while after the mouse has come in (at once, or
// after "show-delay" with "hesitate") the value is set, and a while after it has left (at once, or
// after "hide-delay" with "persist") it goes back to 0. With "modified" an entry starts only while a
// modifier key is held; with "off-on-remove" the value goes to 0 when the pad leaves its window.
// The mouse is not followed by mouse events: the window's `HoverHandler` polls it and tells the
// pad. Values are set as edits. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/views/ucontrol.h"

class UTimer;

class UHoverPad : public UControl {
public:
    CMOBJECT_CLASS(UHoverPad, UControl)

    enum Style : uint32 { kHesitate = 0x1, kPersist = 0x2, kModified = 0x4, kOffOnRemove = 0x8 };
    // The bits of `getHoverState`.
    enum HoverState : int32 { kInside = 0x1, kPressed = 0x2 };
    static constexpr int32 kEnterTimerId = 1000;
    static constexpr int32 kLeaveTimerId = 2000;
    static constexpr int32 kDefaultShowDelay = 75;
    static constexpr int32 kDefaultHideDelay = 500;
    // The interval of an entry without "hesitate" and of a leave without "persist".
    static constexpr int32 kImmediateMs = 1;

    UHoverPad();
    // Delays of 0 or below take their defaults.
    UHoverPad(const URect& frame, UValue* value, uint32 style, int32 showDelay, int32 hideDelay,
              int32 setting);
    // The timers are not copied.
    UHoverPad(const UHoverPad& other);
    ~UHoverPad() override;

    CmObject* clone() const override { return new UHoverPad(*this); }

    // "Wheel" is not handled; "Timer" runs the entry or the leave step of the timer it names.
    int32 handleMessage(FMessage* message) override;
    // Joins the window's hover handler (made when missing), then the base.
    void attached(UView* parent) override;
    // With "off-on-remove" the value goes to 0; leaves the window's hover handler; then the base.
    void removed(UView* parent) override;
    bool isValueTarget() const override { return false; }

    // The value is not 0, or an entry is pending.
    bool isHovering() const;
    void startEntry();
    void startLeave();
    // Notes the window point in client coordinates and whether a button is held; answers whether
    // the point lies inside the pad.
    bool track(const UPoint& windowPoint, bool pressed);
    // Drops both timers and sets the value to 0 when it is not.
    void resetHover();

    int32 getShowDelay() const { return showDelay; }
    int32 getHideDelay() const { return hideDelay; }
    int32 getSetting() const { return setting; }
    int32 getHoverState() const { return hoverState; }
    UTimer* getEnterTimer() const { return enterTimer; }
    UTimer* getLeaveTimer() const { return leaveTimer; }

private:
    void enterStep();
    void leaveStep();
    void setValueEdited(int32 to);

    UTimer* enterTimer = nullptr;
    UTimer* leaveTimer = nullptr;
    int32 showDelay = kDefaultShowDelay;
    int32 hideDelay = kDefaultHideDelay;
    int32 setting = 1;
    int32 hoverState = 0;
    FPoint lastPoint;
};
