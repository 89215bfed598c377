// `UPlatformControl`: a control whose look, presses and keyboard focus belong to a platform
// control (`MsControl`): the view keeps frame, value, title, enabled state and focus flag, and
// the platform control exists only while the view is in a window, following the view's
// rectangle (in window coordinates), title, value and enabled state. A click on it edits the
// value (`MsControl::performClick`). Detached, the view draws nothing.
//
// `UPlatformCheckBox`: checked while the value is not 0; a click sets the value to its minimum
// when above it, else to its maximum; Space toggles it only inside a modal dialog.
// `UPlatformRadioButton` (style 0x100): checked while the value is not 0; a click and Space set
// the value to 1 (its maximum for Space).
//
// Both make a boolean value of their own when given none and size themselves to their title.
// Made by the system scheme (kinds 2 and 3; other schemes draw check boxes themselves) or
// directly. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class IPlatformControl;

class UPlatformControl : public UControl {
public:
    CMOBJECT_CLASS(UPlatformControl, UControl)

    UPlatformControl();
    // value: see `UControl` (null makes one of its own).
    UPlatformControl(const URect& frame, const char16* title, UValue* value, uint32 style);
    // The view part, value and style; the copy has no platform control until it is attached.
    UPlatformControl(const UPlatformControl& other);
    UPlatformControl& operator=(const UPlatformControl&) = delete;
    ~UPlatformControl() override;

    CmObject* clone() const override { return new UPlatformControl(*this); }

    // The value's changes reach the platform control.
    void notify(CmObject* sender, int32 message) override;
    void setValue(UValue* newValue) override;
    // The platform control draws into the view (it repaints through the view's invalidation);
    // the view paints nothing of its own.
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    void setEnabled(bool enabled) override;
    // The view's own handling, then the enabled state of the platform control.
    void setViewEnabled(bool enabled);
    // Takes the focus only while the value is enabled.
    void onFocusGained() override;
    void onFocusLost() override;
    void setName(const char16* text) override;
    // Each passes the rectangle to the platform control; no layout of subviews.
    bool moved() override;
    bool resized(const URect& oldClient) override;
    void ancestorSized() override;
    void removed(UView* parent) override;
    // Makes the platform control; without a window or when the platform makes none the view
    // stays detached. A window of style "noactivate" makes the view not focusable.
    void attached(UView* parent) override;

    // The platform control while attached; null otherwise (no reference added).
    IPlatformControl* getPlatformControl() const { return platform; }
    // The client area in window coordinates.
    URect windowRect() const;

protected:
    // The width the title needs in the dialog scheme's label font plus the box's 20; 0 without
    // a title.
    int32 titleWidth() const;
    // Applies rect through the parent (setSubViewSize) or directly, when it differs.
    void applyFrame(const URect& rect);

private:
    void dropPlatform();

    IPlatformControl* platform = nullptr;
};

class UPlatformCheckBox : public UPlatformControl {
public:
    CMOBJECT_CLASS(UPlatformCheckBox, UPlatformControl)

    UPlatformCheckBox();
    UPlatformCheckBox(const URect& frame, UValue* value, const char16* title);
    UPlatformCheckBox(const UPlatformCheckBox& other) = default;

    CmObject* clone() const override { return new UPlatformCheckBox(*this); }

    bool onKeyDown(const UKeyCode& key) override;
    // Only the width follows the title (+20); the left edge stays.
    void sizeToContent(int32 marginX, int32 marginY) override;
};

class UPlatformRadioButton : public UPlatformControl {
public:
    CMOBJECT_CLASS(UPlatformRadioButton, UPlatformControl)

    static constexpr uint32 kRadioStyle = 0x100;

    UPlatformRadioButton();
    UPlatformRadioButton(const URect& frame, UValue* value, const char16* title);
    UPlatformRadioButton(const UPlatformRadioButton& other) = default;

    CmObject* clone() const override { return new UPlatformRadioButton(*this); }

    bool onKeyDown(const UKeyCode& key) override;
    // The width follows the title (+20), placed by the attach flags: left only keeps the left
    // edge, right only the right edge, otherwise the centre stays.
    void sizeToContent(int32 marginX, int32 marginY) override;
};
