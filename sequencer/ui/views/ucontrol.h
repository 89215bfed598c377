// `UControl`: the base of every control, a view bound to one observable value. The control shows
// the value and edits it, follows the value's enabled state (a change message of the value
// enables or disables the view and redraws it), steps the value on the mouse wheel ("Wheel"),
// toggles it on a remote control's "FocusHit", opens its popup template on a click or on the
// action it is bound to ("Interpret"), and answers the questions of tooltips, command bindings
// and remote-control assignments ("plugs") that the rest of the user interface asks every
// control. Tracking loops of the controls read the mouse through `getMouseLocation` and
// `isMouseStillDown`.
//
// The control holds one reference on its value and is its dependent; the value is never null (a
// control given none makes a `UIntValue` 0 to 100). A copy shares the value. The command binding
// and the popup template are texts of the view's attribute list (set by the skin loader or by
// code under the keys below). Main thread only.
#pragma once

#include "sequencer/ui/values/menus/mapplugvaluemessage.h"
#include "sequencer/ui/views/uview.h"

class UKeyCode;

class UControl : public UView {
public:
    CMOBJECT_CLASS(UControl, UView)

    // Texts of the attribute list: the command the control is bound to, and the popup template
    // that a click or that command opens (its controller given by name, or made from a class
    // name).
    static constexpr const char8* kCommandCategory = "commandCategory";
    static constexpr const char8* kCommandName = "commandName";
    static constexpr const char8* kPopupTemplateName = "popupTemplateName";
    static constexpr const char8* kPopupTemplateController = "popupTemplateController";
    static constexpr const char8* kPopupTemplateCreateController = "popupTemplateCreateController";
    // Present (int 1) while the control is its dialog's standard default control.
    static constexpr const char8* kStdDefControl = "StdDefControl";

    // A remote control's press on the focused control: toggles the value between its ends.
    static constexpr const char8* kFocusHitMessage = "FocusHit";
    // Asked of the window's (or the value's) controller for a tooltip: "control" the control,
    // "result" the string object to fill, "where" the point; 1 when it answered.
    static constexpr const char8* kGetToolTipMessage = "GetToolTip";
    static constexpr const char8* kToolTipControlKey = "control";
    static constexpr const char8* kToolTipResultKey = "result";
    static constexpr const char8* kToolTipWhereKey = "where";
    // Asked of the window's controller when a plug would bind a value of a plug target's: 1 with
    // the value to bind instead under kMappedValueKey.
    static constexpr const char8* kMapPlugValueMessage = ::kMapPlugValueMessage;
    static constexpr const char8* kMappedValueKey = ::kMappedValueKey;
    // Appended to the tooltip of a command that has no key.
    static constexpr const char16* kNoKeyMark = u" [!]";
    // The edit-modifier group and its edit function whose modifier keys, held at a left click,
    // reset the value to its default (Ctrl, mask 4, until the user binds others).
    static constexpr const char8* kResetGroup = "Controls";
    static constexpr const char8* kResetFunction = "Reset to Default Value";
    static constexpr int32 kResetModifiers = 4;

    // A UIntValue 0 to 100 that the control does not observe (the real value comes through
    // setValue), style 0.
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
    // "FocusHit": an enabled value goes to its maximum from its minimum, else to its minimum, as
    // an edit. "Interpret" of the bound command opens the popup template, pressed meanwhile.
    // 1 when handled.
    int32 handleMessage(FMessage* message) override;

    // A press no subview takes opens the popup template.
    bool onMouseDown(const UPoint& where) override;
    // The view's own tooltip, or a command binding the command manager knows.
    bool hasTooltip() const override;
    // The answer of the window's (else the value's) controller to "GetToolTip"; else, for a
    // known bound command, the own tooltip or the command's title followed by its keys or " [!]";
    // else the own tooltip.
    bool getTooltip(String& out, const UPoint* where) override;
    // The bound command; true when both texts are set.
    bool getCommand(String& category, String& commandName) override;
    // The bound value (or the value the window's controller maps it to, when the value's
    // controller is a plug target) and a name for it: the control's name, the value's name from
    // its controller, else the tooltip. With check, nothing unless acceptsPlug.
    bool getPlugValue(const UPoint& where, bool check, UValue*& value, String& name) override;
    // Enables or disables the value (the view follows through notify).
    void setEnabled(bool enabled) override;
    // The value's enabled state; false as well inside a disabled ancestor.
    bool isEnabled() const override;
    // A control is enabled and disabled through its value.
    void enableControls(bool enable) override;

    // The bound value; no reference added.
    UValue* getValue() const { return value; }
    // Binds value (with a reference of its own; null: a new UIntValue 0 to 100) in place of the
    // current one; in an open window the value then announces itself (message 1) so that its
    // dependents refresh.
    virtual void setValue(UValue* newValue);
    // The default-button look; the base redraws the whole control.
    virtual void setDefault(int32 on);
    virtual bool isDefault() const { return false; }
    // Whether the control is a push button (text buttons are).
    virtual bool isPushButton() const { return false; }
    // Whether the control can show the default look (text buttons can); see setStdDefault.
    virtual bool canBeDefault(bool asStandard) const;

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
    // The value's controller and tag; the value does not own the controller.
    virtual void setController(CmObject* controller, int32 tag);
    virtual void setTag(int32 tag);
    virtual int32 getTag() const;
    // Whether a plug may bind to the control (asked by getPlugValue with its check flag).
    virtual bool acceptsPlug() const { return true; }
    // Whether the desktop's search for the value under the mouse, when it checks, takes this
    // control's value (containers that only choose among their subviews answer false).
    virtual bool isValueTarget() const { return true; }
    // The key shortcut of the control (buttons with one answer it); false without.
    virtual bool getKeyCode(UKeyCode& out) const;
    virtual bool setKeyCode(const UKeyCode& key);

    // setStyle with the bits added or removed, when that changes the style.
    void addStyle(uint32 bits);
    void removeStyle(uint32 bits);
    // Marks the control as its dialog's standard default control (when canBeDefault(true)
    // agrees), or unmarks it.
    void setStdDefault(bool on);
    bool isStdDefault() const;

    // Opens the "popupTemplateName" template beside the control (its top-left corner at the
    // control's top-right one, unless the template's window has a title, a frame or a remembered
    // position) and runs it until it closes. The template is built with the controller stored
    // under "popupTemplateController", else the value's controller; a component of the class
    // "popupTemplateCreateController" (category "IController", handed that controller) takes
    // their place when the registry can make one. With such a made controller and a template
    // with "buttons", it runs as a modal dialog with OK (and Cancel with the "cancel" bit);
    // otherwise as a popup window that Return and Escape close and that has no controller of its
    // own unless one was made for it. Nothing while the value is disabled, without a template
    // name or controller, outside a window or when the template builds no view. True when a
    // popup or dialog was shown.
    bool openPopupTemplate();
    // Whether the current mouse event is the reset click: the left button alone with exactly the
    // modifiers bound to "Reset to Default Value" of the edit-modifier group "Controls" (Ctrl
    // until the user binds others; the start-up procedure "UControl" adds the group).
    bool isResetClick();
    // On the reset click the value returns to its default; the value's answer (false without a
    // default), false for any other click.
    bool resetOnClick();
    // On the reset click, a value that has a default returns to it inside one begin-edit and
    // end-edit (a value that brackets its own resets does so itself); false for any other
    // click and for a value without a default, which stays untouched.
    bool resetOnClickAsEdit();
    // A value that has a default returns to it inside one begin-edit and end-edit (unless it
    // brackets its own); false without a default.
    static bool resetValueAsEdit(UValue* value);
    // resetOnClick (the older name value boxes call).
    bool resetToDefaultClick(const UPoint& where);

    // The popup template: an empty or null name removes all three texts; otherwise the name is
    // set, the controller (when given) stored under "popupTemplateController" with a reference of
    // its own, and a non-empty class name under "popupTemplateCreateController".
    void setPopupTemplate(const char16* templateName, FUnknown* controller, const char16* className);
    // The "popupTemplateName" text; null while unset.
    const char16* getPopupTemplateName() const;
    // Tells the value's controller about a click when it offers `IControlClickHandler`, with the
    // value and the modifier keys held now.
    void notifyClickHandler();

    // For tracking loops: the pointer's position now in client coordinates, read from the
    // platform while the control is in a window (else the view's mouse position; false when it
    // cannot be read), and whether a mouse button is still held.
    bool getMouseLocation(UPoint& where);
    bool isMouseStillDown() const;

    // The wheel steps shared by the controls and the scroll bars: for a continuous value with a
    // range of 150 or more the normalised position moves by distance x fraction (kept in 0..1
    // unless the value wraps), else a negative distance steps the value down by one and a
    // positive one up. One user edit.
    static constexpr double kWheelFraction = 0.01;
    // Value kinds (the low four bits of the value's flags) the wheel treats apart: no wheel, and
    // the wheel reversed.
    static constexpr int32 kWheelIgnoredKind = 1;
    static constexpr int32 kWheelReversedKind = 4;
    static constexpr double kFineWheelFraction = 0.002;
    void stepByWheel(double distance, double fraction);

private:
    // Takes over the caller's reference (null: a new UIntValue 0 to 100) and depends on it.
    void bind(UValue* newValue);
    // A text of the attribute list; empty when unset.
    String attributeText(const char8* key) const;
    // The bound command's texts when both are set.
    bool boundCommand(String& category, String& commandName) const;

    UValue* value = nullptr;
    uint32 style = 0;
};
