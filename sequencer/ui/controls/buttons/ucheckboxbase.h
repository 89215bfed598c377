// `UCheckBoxBase`: the two-state control, a small box followed by a title, bound to one value.
// The box is checked while the value differs from its minimum; a click (press and release inside)
// or Space switches the value between its minimum and maximum as a user edit. The control sizes
// itself to its title; the pressed state is the view's pressed flag. The title is kept apart from
// the view's name, which stays the name the skin's element gives it, so that the views of a
// template can be found by their element names.
// The subclasses only draw the box: `UCustomCheckBox` (a tick), `UCrossBox` (a cross),
// `UCustomRadioButton` (a dotted circle) and `UBitmapCheckBox` (frames of a bitmap).
//
// The radio flag makes a checked box refuse to uncheck itself (exclusive choice comes from the
// values it is bound to); the push flag makes a click send the maximum and then the minimum.
// Main thread only; the mouse loop is modal and keeps the controller's events running.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class UColor;
class UDrawDevice;
class UFont;
class UScheme;

class UCheckBoxBase : public UControl {
public:
    CMOBJECT_CLASS(UCheckBoxBase, UControl)

    enum Flags : int16 {
        kRadio = 0x1,   // a click or Space on a checked box does nothing
        kOwnFont = 0x2, // the title uses the own font
        kPush = 0x4,    // a click sends maximum then minimum
    };
    // Gap between the box and the title's left edge, and the width added to the box alone.
    static constexpr int32 kTitleOffset = 5;
    static constexpr int32 kTitleGap = 9;
    static constexpr int32 kEmptyExtra = 4;

    // value: see `UControl` (null makes one of its own); title may be null. The subclasses size
    // themselves to their content at the end of their constructors.
    UCheckBoxBase(const URect& frame, UValue* value, const char16* title);
    UCheckBoxBase(const UCheckBoxBase& other);
    ~UCheckBoxBase() override;

    CmObject* clone() const override { return new UCheckBoxBase(*this); }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void drawFocus(bool focused) override;
    // Width = box size + 4, or with a title box size + 9 + the title's width; the height stays.
    // The margins are not used.
    void sizeToContent(int32 marginX, int32 marginY) override;

    // Own font = font fontIndex of the default scheme in the colour and style given.
    virtual void setFontStyle(int32 fontIndex, const UColor& colour, int16 style);
    // Copies font into the own font and sizes the control to the title.
    virtual void setFont(const UFont& font);
    // The box at the left; empty here.
    virtual void drawBox(UDrawDevice& port);
    // The box's width in pixels; 0 here.
    virtual int32 getBoxSize() const { return 0; }

    // sizeToContent with no margins.
    void sizeToTitle() { sizeToContent(0, 0); }

    const String& getTitle() const { return title; }
    // Sets the title (null: none) and sizes the control to it.
    void setTitle(const char16* text);
    // Null while the scheme's font is used.
    const UFont* getFont() const { return (flags & kOwnFont) ? font : nullptr; }
    int16 getCheckFlags() const { return flags; }
    void setCheckFlags(int16 bits) { flags = bits; }
    void setRadio(bool on) { flags = on ? (flags | kRadio) : (flags & ~kRadio); }
    void setPush(bool on) { flags = on ? (flags | kPush) : (flags & ~kPush); }

    // The value differs from its minimum.
    bool isChecked() const;
    // What a click released inside or Space does: nothing on a checked radio box; maximum then
    // minimum with the push flag; else the other end of the value. A user edit.
    virtual void toggle();

protected:
    // The box rectangle of the 13-pixel scheme boxes, centred in the client height.
    URect schemeBox(int32 size) const;
    // Draws the face of a scheme box (sunken while disabled or pressed) and answers the scheme
    // for its mark; without a scheme only a frame, and null.
    UScheme* drawSchemeFace(UDrawDevice& port, const URect& box);
    // Whether the box shows disabled or pressed.
    bool isValueEnabled() const;
    bool isPressedNow() const { return (getFlags() & kPressed) != 0; }

private:
    // The title font: the own font, else font 1 of the dialog scheme.
    const UFont& titleFont() const;
    bool inClient(const UPoint& where) const;

    String title;
    UFont* font = nullptr;
    int16 flags = 0;
};
