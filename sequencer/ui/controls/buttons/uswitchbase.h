// `USwitchBase`: the base of every switch and button of the skin: a control that shows its value
// and changes it by a mouse click, by the keys Return and Enter, and by hovering. The low byte of
// the style word is the mode (how a click changes the value), the bits above it are options.
//
// A press runs a small state machine: a disabled value takes the click and does nothing; with
// "modifiedclick" only a click with a modifier key held counts; with "dragtransparent" a press that
// turns into a drag is left to the view behind; a popup template opens instead of any change;
// otherwise the press is tracked (highlight while the pointer is inside, nothing when released
// outside) unless "immediate" or "clickthrough" is set or the value brackets its edits, and then
// the mode acts. Values with bracketed edits change at once on press and their controller sees one
// begin-edit/end-edit pair from press to release. Mode "repeat" edits the maximum again once the
// button has been held for more than 650 ms, then every 50 ms; the tracking loops keep the UI alive
// through the controller's flush step (idle work and timers run meanwhile).
//
// The switch holds a reference on its bitmap (the frames its subclasses draw) and keeps a dimmed
// copy for the disabled look, made on first need. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class FMessage;
class UBitmap;
class UDrawDevice;

class USwitchBase : public UControl {
public:
    CMOBJECT_CLASS(USwitchBase, UControl)

    // The style word: the mode in the low byte, the options above it.
    enum Style : uint32 {
        kPush = 0,
        kOnOff = 1,
        kOn = 2,
        kOff = 3,
        kButton = 4,
        kIncrement = 5,
        kMenu = 6,
        kCommandMenu = 7,
        kRepeat = 8,
        kMultiple = 9,
        kNotify = 10,
        kPostMessage = 11,
        kModeMask = 0xFF,
        // The options (the bits above the mode).
        kImmediate = 0x100,
        kHideInactive = 0x200,
        kRollover = 0x400,
        kNoDraw = 0x800,
        kModifiedClick = 0x1000,
        // "clickthrough"; the text switch reads the same bit as "edit" (a double click edits the
        // title).
        kClickThrough = 0x2000,
        kEdit = 0x2000,
        kDragTransparent = 0x4000,
        kShaped = 0x8000,
        // Read by the view factory only: a scheme-made control instead of a switch.
        kScheme = 0x10000,
        kFireCommand = 0x20000,
        kRespectWidth = 0x80000,
        kRespectHeight = 0x100000,
        kInvert = 0x200000,
        kOffOnRemove = 0x400000,
        kBlend = 0x800000,
        kAutoWidth = 0x1000000,
        kAutoTextColor = 0x2000000,
        kAllCaps = 0x4000000,
    };
    // Visual states.
    enum VisualState : int32 { kNormal = 0, kPressedState = 1, kHoverState = 2 };
    // The events the switch runs view actions for (as the skin names them: "onSwitchon",
    // "onSwitchoff").
    enum Event : int32 { kSwitchOnEvent = 4, kSwitchOffEvent = 5 };

    // Sent ("notify") or posted ("postmessage") to the value's controller on a press, with the
    // value's tag, the value and the switch.
    static constexpr const char8* kSwitchMouseDownMessage = "Switch Mouse Down";
    static constexpr const char8* kTagKey = "Tag";
    static constexpr const char8* kValueKey = "Value";
    static constexpr const char8* kControlKey = "Control";

    // Timing in milliseconds: the first repeat, the repeats after it, and how long a key press
    // shows the switch pressed.
    static constexpr int32 kRepeatDelay = 650;
    static constexpr int32 kRepeatInterval = 50;
    static constexpr int32 kKeyPressTime = 130;

    // The value of `UControl`'s default constructor, no bitmap, style 0.
    USwitchBase();
    // A plain boolean value of its own.
    USwitchBase(const URect& size, UBitmap* bitmap, uint32 style);
    // value null: a plain boolean value of its own. Takes a reference on value and on bitmap.
    USwitchBase(const URect& size, UValue* value, UBitmap* bitmap, uint32 style);
    // Shares the value, the style, the bitmap and the dimmed bitmap.
    USwitchBase(const USwitchBase& other);
    ~USwitchBase() override;

    CmObject* clone() const override { return new USwitchBase(*this); }

    // "firecommand": a change of the value to non-zero performs the bound command
    // ("commandCategory", "commandName") and sets the value back to 0. Then the control's handling.
    void notify(CmObject* sender, int32 message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    // "rollover": the mouse-over state follows the pointer.
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Return and Enter click the switch.
    bool onKeyDown(const UKeyCode& key) override;
    // The focus outline, only while the value is enabled.
    void drawFocus(bool focused) override;
    // Leaving the window: "rollover" clears the mouse-over state, "off-on-remove" sets the value
    // to its minimum.
    void removed(UView* parent) override;
    // The switch owns its value at a point unless "dragtransparent" is set.
    bool acceptsPlug() const override;

    // Replaces the bitmap (a reference of its own), drops the dimmed copy and redraws.
    virtual void setBitmap(UBitmap* bitmap);
    // Replaces the bitmap by a copy of itself drawn with opacity alpha / 255; nothing without one.
    virtual void setBitmapOpacity(int32 alpha);

    // Borrowed; null without one.
    UBitmap* getBitmap() const { return bitmap; }
    // The disabled look of the bitmap, made once; null without a bitmap.
    UBitmap* getDimmedBitmap();
    uint32 getMode() const { return getStyle() & kModeMask; }
    bool hasOption(uint32 option) const { return (getStyle() & option) != 0; }
    // 1 while pressed (highlight set, or for "push", "off" and "menu" while the value is above its
    // minimum), 2 while hovered with "rollover", else 0.
    int32 getVisualState() const;
    // Whether a click steps the value instead of setting its maximum.
    bool isStepping() const;
    // The view's own name, by which the program finds the switch. A switch that shows a title
    // (text switches, transparent buttons) keeps its title in the view's name until it is given
    // one of its own; from then on a new title leaves the name alone.
    void setViewName(const char16* text);

protected:
    // Fires the event (kSwitchOnEvent, kSwitchOffEvent) on the reactions the skin gave the switch
    // (`UIEventCollection`); nothing without any.
    virtual void runEventAction(int32 event);
    // The press state machine; what onMouseDown answers.
    bool handlePress(const UPoint& where);
    // Whether a client point lies inside the client area.
    bool isInside(const UPoint& where) const;
    void redrawNow();

    UBitmap* bitmap = nullptr;
    UBitmap* dimmedBitmap = nullptr;
    // Whether the view was given a name apart from its title (setViewName).
    bool namedApart = false;

private:
    // Tracks the pressed button: highlight while inside; true when released inside.
    bool trackPress(const UPoint& where);
    // Waits while the button is held; in "repeat" mode edits the maximum again on time.
    void waitForRelease(bool repeat);
    void sendMouseDown();
    void editTo(int32 number);
    // The value edit of a press: a stepping switch steps (from its maximum back to the minimum),
    // any other edits its maximum. Answers whether it stepped.
    bool pressValue(UValue* value);
    // The value edit of a release after a press that did not step: "button" sets the minimum
    // without an edit, the other modes edit it.
    void releaseValue(UValue* value);
    void pressMode(bool tracked, bool bracketed);
    // A press with the switch and its value held: the skin's popup template when it names one,
    // else the click at where (client point) or, without one, the Return key.
    bool pressHeld(const UPoint* where);
    void pressMenu();
    bool handleKey();
};
