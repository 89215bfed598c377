// `UAlertWindow`: the built-in alert box, shown when the skin brings no "AlertBox" template of
// its own. It is laid out after that template's shape: the kind's icon at the left of the message
// (both made by the controller's createView "icon" and "message"), below them, when the caller
// asked for it, the "don't ask again" check box on a grey band, and the buttons centred in a row
// at the bottom. The check box and the buttons are the skin's "CheckBox" and "TextButton" classes
// bound to the controller's values "notAgain" and "button1".."button3" and titled by the
// controller's onViewCreated, so pressing a button is an edit of its value and the controller
// ends the box.
//
// Button 1 is the default button (it carries a ring; Left and Right move the ring); Return
// presses the default button, Escape and closing the window answer 0.
//
// For outside drivers (the desktop's view map) the window is named "alert"; a view "alertText"
// holds the message view and a label whose name is the text; views "alertButton1".."alertButton3"
// hold the buttons, "alertNotAgain" the check box (named by its text) and "alertIcon" the icon.
//
// `UAlertController::run` shows it when alerts are shown as windows. Owned like every window; it
// holds a reference on its controller. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/dialogs/umodaldialog.h"

class UAlertController;
class UControl;

class UAlertWindow : public UModalDialog {
public:
    FOBJECT_TYPE(UAlertWindow, UModalDialog)

    static constexpr int32 kMaxButtons = 3;
    static constexpr const char16* kWindowName = u"alert";
    static constexpr const char16* kTextViewName = u"alertText";
    static constexpr const char16* kButtonViewNames[kMaxButtons] = {u"alertButton1", u"alertButton2",
                                                                    u"alertButton3"};
    static constexpr const char16* kNotAgainViewName = u"alertNotAgain";
    static constexpr const char16* kIconViewName = u"alertIcon";
    // The grey band under the check box: the scheme's "schemeGray30", else this standard colour.
    static constexpr const char8* kBandColourName = "schemeGray30";
    static constexpr int32 kBandStandardColour = 5;

    // Builds the box over the controller (a reference is taken); sized to its content.
    explicit UAlertWindow(UAlertController* controller);
    ~UAlertWindow() override;

    CmObject* clone() const override { return nullptr; }

    UAlertController* getAlertController() const { return controller; }
    // The button pressed (1 to 3), 0 while none was or when the box was closed without one.
    int32 getAnswer() const;
    // Presses button number (1 to countButtons()) as the user would; other numbers close the box
    // with 0.
    void press(int32 number);

    int32 countButtons() const;
    // number 1 to countButtons(); the empty text outside.
    const String& getButtonTitle(int32 number) const;
    // In client coordinates; empty outside.
    FRect getButtonRect(int32 number) const;
    // The check box (null without one) and its place in client coordinates.
    UControl* getNotAgainBox() const { return notAgainBox; }
    FRect getNotAgainRect() const { return notAgainRect; }
    // The icon's place in client coordinates; empty without an icon.
    FRect getIconRect() const { return iconRect; }
    int32 getDefaultButton() const { return defaultButton; }
    // The message (empty when a message view is shown).
    const String& getText() const { return text; }
    int32 getKind() const;

    bool onKeyDown(const UKeyCode& key) override;
    // The box keeps its own default ring: its buttons get their letter shortcuts, but none
    // becomes the dialog's default button or takes the focus (Return would press the focused one).
    bool open() override;
    bool drawFrame(const URect& update) override;

private:
    struct Button {
        String title;
        FRect rect;
    };
    // Makes the views through the controller and lays them out; sizes the window.
    void build();

    UAlertController* controller;
    String text;
    Button buttons[kMaxButtons];
    int32 buttonCount = 0;
    UControl* notAgainBox = nullptr;
    FRect notAgainRect;
    FRect bandRect;
    FRect iconRect;
    int32 defaultButton = 1;
};
