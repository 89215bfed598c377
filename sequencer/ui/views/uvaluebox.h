// `UValueBox`: the numeric data field. A text edit whose value can also be stepped: with the
// small up and down arrows at its right edge, the arrow and page keys, Ctrl with '+' and '-',
// the mouse wheel, and, as the process-wide mouse mode chooses, plain clicks (left down, right
// up, repeating while held) or vertical drags. A thin bar under the text can show the value's
// position, filled from its left end or, for bipolar values, from its centre.
//
// The mouse mode is one preference for every value box and the time control: "Value Box/Time
// Control Mode" (section "UValueBox", key "Mouse Mode"), which the application registers at
// start-up (`registerMouseModePreference`).
//
// Every press-and-hold and every drag is one edit of the value (begin edit at its start, end
// edit accepting at its end). It never blocks the main loop: a UI timer polls the pointer while
// the button is held and takes the steps when they are due on the controller's clock (at once,
// after 300 ms, after 100 ms more, then every 30 ms for held clicks; at once, after 200 ms, then
// every 50 ms for the arrows; the middle button steps toward the pointer every 50 ms). A drag
// makes the box's window the active one while it lasts. With kCloseAfterChange the control's
// window is asked to close after a change made with keys, clicks, drags or the arrows; wheel
// steps end their edit without accepting it and close nothing.
//
// A press that would open the popup slider (a press on the value bar, or with the popup style
// bits) focuses the box and opens its text entry instead: the popup slider is not built here.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/utextedit.h"

class UTimer;
class UWindow;

class UValueBox : public UTextEdit {
public:
    CMOBJECT_CLASS(UValueBox, UTextEdit)

    // Style bits beyond those of the text display (plain numbers, so that they combine with
    // the display's).
    static constexpr uint32 kNoArrows = 0x1000000;
    static constexpr uint32 kPopupBelow = 0x2000000; // mouse mode 0: a click opens the popup slider below
    static constexpr uint32 kPopupRight = 0x4000000; // mouse mode 0: a click opens it to the right
    static constexpr uint32 kNoAltPopup = 0x8000000; // an Alt-click opens no popup slider
    static constexpr uint32 kValueBar = 0x10000000;  // the value's position as a bar under the text
    static constexpr uint32 kBipolar = 0x20000000;   // the bar is filled from its centre
    static constexpr uint32 kCloseAfterChange = 0x40000000;
    static constexpr uint32 kAltPopupBelow = 0x80000000u; // the Alt-click popup opens below, not right

    // The mouse modes: what a plain click and a vertical drag do.
    enum MouseMode : int32 { kTextInputOnClick = 0, kStepOnClick = 1, kStepOnDrag = 2 };

    // The preference of the mouse mode.
    static constexpr const char16* kMouseModeTitle = u"Value Box/Time Control Mode";
    static constexpr const char8* kMouseModeSection = "UValueBox";
    static constexpr const char8* kMouseModeKey = "Mouse Mode";
    static constexpr int32 kMouseModeTag = 123;
    static constexpr const char16* kMouseModePath = u"Editing/Controls";
    static constexpr const char16* kMouseModeTexts[] = {u"Text Input on Left-Click",
                                                        u"Increment/Decrement on Left/Right-Click",
                                                        u"Increment/Decrement on Left-Click and Drag"};

    // Geometry: the arrow column (with "led" the narrower one) and the value bar strip.
    static constexpr int32 kArrowWidth = 10;
    static constexpr int32 kLedArrowWidth = 7;
    static constexpr int32 kValueBarStrip = 7;
    static constexpr int32 kValueBarTop = 2;
    static constexpr int32 kValueBarBottom = 4;
    static constexpr int32 kHandleWidth = 3;

    // Repeats of a held click (mode 1) and of the arrows, in ms.
    static constexpr int32 kClickRepeatFirst = 300;
    static constexpr int32 kClickRepeatSecond = 100;
    static constexpr int32 kClickRepeatRest = 30;
    static constexpr int32 kArrowRepeatFirst = 200;
    static constexpr int32 kArrowRepeatRest = 50;
    // How often a held button is polled, and the pace of the middle-button steps.
    static constexpr int32 kPollInterval = 10;
    static constexpr int32 kMiddleRepeat = 50;
    // A value kind that owners set to reverse every direction.
    static constexpr int32 kReversedKind = 4;

    UValueBox();
    // value: referenced; null makes a `UIntValue` 0 to 100 of the box's own.
    UValueBox(const URect& frame, uint32 style, UValue* value, const char16* name, int32 textWidth = -1);
    // The same on a new `UIntValue` with that range and initial value; constructing it announces
    // nothing.
    UValueBox(const URect& frame, uint32 style, int32 initial, int32 minimum, int32 maximum,
              const char16* name, int32 textWidth = -1);
    UValueBox(const UValueBox& other);
    ~UValueBox() override;

    CmObject* clone() const override { return new UValueBox(*this); }

    // The process-wide mouse mode (0 to 2; other numbers are limited to that range).
    static int32 mouseMode();
    static void setMouseMode(int32 mode);
    // Adds the mouse mode's preference to the preference manager, when one exists and it is
    // not there yet; true when it is registered afterwards.
    static bool registerMouseModePreference();

    // Steps the value by n (see uvaluebox.cpp); an edit of the value.
    void stepValue(int32 n);
    // Opens the popup slider for the value (closing any open one first): below the box
    // (horizontal) or to its right (vertical), and runs its drag until the button is up. True.
    bool openPopupSlider(bool below);
    // Ends the edit of a gesture (accepting); with kCloseAfterChange posts a close to the window.
    void endChange();

    // The rectangles, in frame coordinates: the arrow column, its upper and lower box, and the
    // value bar's strip (empty when the box has none).
    FRect arrowColumn() const;
    FRect arrowBox(bool upper) const;
    FRect valueBarRect() const;
    // The handle's left edge for the bar.
    static int32 handlePosition(const FRect& bar, float normalized);
    // Which arrow box is drawn pressed: 0 none, 1 upper, 2 lower.
    int32 getPressedArrow() const { return pressedArrow; }
    // Whether a gesture (held click, arrows, drag) runs.
    bool isTracking() const { return gesture != kNoGesture; }

    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    bool drawFrame(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseUp(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool isFocusable() const override;
    void drawFocus(bool focused) override;
    void sizeToContent(int32 marginX, int32 marginY) override;
    void updateClientRect() override;
    bool onFrameMouseDown(const UPoint& where) override;
    void setStyle(uint32 bits) override;
    void removed(UView* parent) override;

protected:
    void drawArrows(int32 pressed);
    void drawValueBar();

private:
    enum Gesture : int32 { kNoGesture, kClickRepeat, kArrowRepeat, kDragSteps, kMiddleSteps };

    void applyValueBoxStyle();
    // A direction reversed for values of kReversedKind.
    int32 directed(int32 n) const;
    int32 arrowWidth() const;
    bool valueEnabled() const;
    // The pointer in screen coordinates now; false when it cannot be read.
    bool screenPointer(UPoint& out);
    void startGesture(Gesture kind, int32 direction, int32 firstDelay);
    void finishGesture();
    void gestureTick();
    // The arrow box under the pointer now: 0 none, 1 upper, 2 lower.
    int32 arrowUnderPointer();

    Gesture gesture = kNoGesture;
    UTimer* gestureTimer = nullptr;
    int32 direction = 0;
    uint32 nextStepAt = 0;
    int32 repeats = 0;
    int32 pressedArrow = 0;
    int32 lastScreenY = 0;
    int32 pressScreenY = 0;
    int32 dragDistance = 0;
    bool dragMoved = false;
    // The window that was active when a drag began (referenced), made active again at its end.
    UWindow* activeBeforeDrag = nullptr;
};
