// `UTextControl`: the base of the controls that show a title in a font of their own (the text
// button, the drawn check box, the value text display): the title, the font (a copy; the
// scheme's while none is given) and the press tracking of the clickable ones.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/ucontrol.h"

class UDrawDevice;
class UFont;

class UTextControl : public UControl {
public:
    CMOBJECT_CLASS(UTextControl, UControl)

    // value: see `UControl`; title may be null.
    UTextControl(const URect& frame, UValue* value, const char16* title, uint32 style);
    UTextControl(const UTextControl& other);
    ~UTextControl() override;

    CmObject* clone() const override { return new UTextControl(*this); }

    const String& getTitle() const { return title; }
    // Redraws when the title changes.
    void setTitle(const char16* text);
    // Null while the scheme's standard font is used.
    const UFont* getFont() const { return font; }
    void setFont(const UFont& value);

    // Whether the control takes a click now: the view is enabled and so is its value (whose
    // enabled state reaches the view only with its, usually deferred, change message).
    bool acceptsClicks() const;

protected:
    // Follows a press at where while a button is held, showing the control pressed while the
    // pointer is over it; true when it was released over the control.
    bool trackPress(const UPoint& where);
    // The port's font for drawing the title.
    void applyFont(UDrawDevice& port) const;

private:
    String title;
    UFont* font = nullptr;
};
