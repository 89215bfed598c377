// `UOptionMenu`: the control that shows the current choice of a list of choices as text with a
// drop-down arrow and lets the user pick another choice from a popup. Its value is normally a
// `UMenuValue` (an integer whose choices are the entries of a menu); over any other value the
// choices are the value's range, each shown by the text the value gives it. It is a text display
// and draws, observes its value and takes its style as one; the style bits below choose what it
// adds. Option menus over other popups (grids of cells, colour swatches) derive from it and fall
// back on its mouse and drawing operations for what they do not change.
//
// The popups are the menu popup of the in-window menus (`trackMenuPopup`): the value's own menu,
// or a menu of the choices' titles. The list popup is a popup list (`UMatrixPopupList`) of the
// choices' titles that tracks the mouse like a menu. The tree popup is the menu tree selector over
// the value's menu with its submenus (`runMenuTreeSelector`), searchable by typing.
//
// Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/views/utextdisplay.h"

class UMenu;
class UMenuValue;

class UOptionMenu : public UTextDisplay {
public:
    CMOBJECT_CLASS(UOptionMenu, UTextDisplay)

    // Style bits the option menu reads; the others are the text display's.
    enum Style : uint32 {
        kFramed = 0x1,              // the frame drawn inset (the text display's border)
        kTitleNotFocusable = 0x2,   // with a title the control still does not take the focus
        kNoSizeToContent = 0x10,    // no size to content at construction
        kCompactArrow = 0x20,       // 7 pixels for the arrow instead of 12
        kNoArrow = 0x80000,         // no arrow area
        kCommandMenu = 0x100000,    // entries without checks or tags; shows the chosen title
        kUpdateMenu = 0x200000,     // the value's menu is brought up to date before it pops up
        kMenuColumns = 0x400000,    // the menu breaks into columns (menu flag 4)
        kListPopup = 0x800000,      // the choices pop up as a list
        kButtonLook = 0x1000000,    // highlighted under the mouse, text in the label colours
        kInvisible = 0x2000000,     // nothing is drawn
        kReselect = 0x8000000,      // choosing the current entry sets the value again
        kPopupAtMouse = 0x10000000, // the popup opens at the mouse instead of below
        kNoWheel = 0x20000000,      // the wheel does nothing
        kTreePopup = 0x40000000,    // the choices pop up as a tree
    };

    // The arrow's width, normal and compact, and the width allowance of the size to content.
    static constexpr int32 kArrowWidth = 12;
    static constexpr int32 kCompactArrowWidth = 7;
    static constexpr int32 kContentAllowance = 18;
    static constexpr int32 kCompactContentAllowance = 13;
    // The wheel message and its attributes.
    static constexpr const char8* kWheelMessage = "Wheel";
    static constexpr const char8* kAxisAttribute = "Axis";
    static constexpr const char8* kDistanceAttribute = "Distance";
    static constexpr const char8* kInvertedAttribute = "Inverted";

    UOptionMenu();
    // A control over value (null: a new `UMenuValue` without menu at 0, the control's own). With
    // a title and without kTitleNotFocusable it becomes focusable and, without kNoSizeToContent
    // and kCommandMenu, fits its content.
    UOptionMenu(const URect& size, uint32 style, UValue* value, const char16* title, int32 textStyle);
    // The same over a new `UMenuValue` for menu, starting at initialValue; kMenuColumns sets the
    // menu's flag 4.
    UOptionMenu(const URect& size, uint32 style, UMenu* menu, const char16* title, int32 textStyle,
                int32 initialValue);
    UOptionMenu(const UOptionMenu& other);

    CmObject* clone() const override { return new UOptionMenu(*this); }

    // The menu of the control's `UMenuValue` (looked for through a value proxy); null when the
    // value is none.
    UMenu* getMenu() const;
    // A new `UMenuValue` for menu that takes over the current value replaces the control's value.
    void setMenu(UMenu* menu);
    // The list popup's preferred size (width and height of the rectangle; 0: not given).
    void setPopupSize(const URect& size) { popupSize = size; }
    const URect& getPopupSize() const { return popupSize; }
    int32 getTextStyle() const { return textStyle; }

    // Builds the menu of any value, pops it up at a screen point with the current entry
    // pre-selected (when the value is a `UMenuValue` in tag mode, else none) and on a choice sets
    // the value: the entry's tag in tag mode, else minimum + index, inside begin and end edit.
    // The chosen index, or -1.
    static int32 popupValueMenu(const UPoint& where, UValue* value, bool noCheck, bool atMouse);

    // Opens the popup (see `Style`); handled (true) also without a value or while it is disabled.
    bool onMouseDown(const UPoint& where) override;
    // True: the option menu takes every move over it.
    bool onMouseMove(const UPoint& where) override;
    // The button look's highlight.
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Space opens the popup (a focusable control), Home and End choose the first and last
    // choice, Up, PgUp and Pad - the previous, Down, PgDown and Pad + the next; keys with
    // modifiers are not handled.
    bool onKeyDown(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    // "Wheel" steps to the previous or next choice, past a separator; always handled.
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool drawFrame(const URect& update) override;
    bool resized(const URect& oldClient) override;
    // The text area plus the title and the arrow's allowance; nothing without a title (none
    // given, or none shown) or under kCommandMenu.
    void sizeToContent(int32 marginX, int32 marginY) override;
    // The arrow area is taken off the right side; the button look and kInvisible use the frame.
    void updateClientRect() override;
    // Under kCommandMenu the chosen entry's title (the control's title when none).
    void getText(String& out) override;
    // Under the button look the label colours 20 and 21.
    const UFont& getFont() override;

    // Without the button look and with an enabled value: takes the focus when focusable, then
    // opens the popup as a press does. False when nothing opened.
    bool activateControl();

protected:
    // The text rectangle with the arrow area right of it: the border encloses both, the title
    // follows the arrow.
    FRect getValuePart() const override;

private:
    int32 arrowWidth() const;
    bool valueEnabled() const;
    // The popup and the choice, as a press does.
    void runPopup();
    // The popup point in screen coordinates.
    UPoint popupPoint();
    // Sets the value as the user's change inside the control's edit.
    void chooseValue(int32 newValue, bool always);
    // The menu of the choices' titles (no tags under kCommandMenu, else tag i + 1).
    UMenu* makeChoicesMenu(int32& currentIndex) const;
    // The choices as a popup list of that width at the screen point, the current one
    // highlighted; the chosen index, or -1.
    int32 runChoicesList(UMenu* choices, int32 current, const UPoint& at, int32 width);

    URect popupSize;
    int32 textStyle = 0;
};
