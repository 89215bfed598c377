// `UTextSwitch`: a switch that draws its title (kept in a string value) as text over its film
// strip, or over a scheme-drawn button without one. The title is also the view's name until the
// view is given a name of its own (`USwitchBase::setViewName`, as the skin does with its element's
// name, by which the program finds its switches); a new title never renames the view after that. With
// "autowidth" it grows to its title (text width + 10, + 15 more without alignment flags, or twice a positive
// text offset x more) and never shrinks once a title made it wide ("respectwidth" is set with every title);
// the new frame follows the attach flags (both sides: centred; right only: the right edge stays).
// With "edit" a double click edits the title in place; the editor is removed by a deferred
// message once editing ends.
//
// `UStateTextSwitch`: a film-strip switch that draws one of two texts over its frame (the on text
// while pressed or on), each with a font of its own.
//
// Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/uswitch.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

class UColor;
class UStringValue;
class UTextEdit;

class UTextSwitch : public USwitch {
public:
    CMOBJECT_CLASS(UTextSwitch, USwitch)

    // Posted to the switch itself when the inline editor has finished.
    static constexpr const char8* kRemoveEditControlMessage = "Remove EditControl";
    // The colour name of the hovered and pressed look without bitmap.
    static constexpr const char8* kRolloverButtonColor = "rolloverButton";

    UTextSwitch();
    // Font: scheme font 1; the title goes into a new string value. The first form alone takes
    // scheme colour 20 as font colour when style has 0x4000.
    UTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style);
    UTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style, UValue* value);
    // The title is read from text (a reference of its own).
    UTextSwitch(const URect& size, UBitmap* bitmap, uint32 style, UValue* value, UStringValue* text);
    // Copies font, text offset, text value and alignment; no editor.
    UTextSwitch(const UTextSwitch& other);
    ~UTextSwitch() override;

    CmObject* clone() const override { return new UTextSwitch(*this); }

    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    // The title (and the view's name while it has none of its own).
    void setName(const char16* text) override;
    // Only without bitmap or with "autowidth", and only with a title.
    void sizeToContent(int32 marginX, int32 marginY) override;

    void setTitle(const char16* text) { setName(text); }
    const String& getTitle() const { return title; }
    virtual int32 getTextWidth() const;
    virtual void drawText(UDrawDevice& port, const URect& rect, const UColor& colour);

    void setFont(const UFont& newFont);
    const UFont& getFont() const { return font; }
    void setTextOffset(const UPoint& offset);
    const UPoint& getTextOffset() const { return textOffset; }
    void setAlignment(int32 alignmentFlags) { alignment = alignmentFlags; }
    int32 getAlignment() const { return alignment; }
    UStringValue* getTextValue() const { return textValue; }
    // The inline editor while the title is being edited, else null.
    UTextEdit* getEditor() const { return editor; }
    // The width the title asks for (see above).
    int32 getNeededWidth() const;

private:
    void init(UStringValue* text, const char16* first);
    bool isOn() const;
    bool isShownPressed() const;
    void removeEditor();

    UFont font;
    UPoint textOffset;
    String title;
    UStringValue* textValue = nullptr;
    UTextEdit* editor = nullptr;
    int32 alignment = 0;
};

class UStateTextSwitch : public USwitch {
public:
    CMOBJECT_CLASS(UStateTextSwitch, USwitch)

    UStateTextSwitch();
    UStateTextSwitch(const URect& size, UBitmap* bitmap, const char16* offText, const char16* onText,
                     uint32 style);
    UStateTextSwitch(const URect& size, UBitmap* bitmap, const char16* offText, const char16* onText,
                     UValue* value, uint32 style);
    UStateTextSwitch(const UStateTextSwitch& other) = default;

    CmObject* clone() const override { return new UStateTextSwitch(*this); }

    bool drawSubViews(const URect& update) override;

    void setTextRect(const URect& rect) { textRect = rect; }
    const URect& getTextRect() const { return textRect; }
    void setOnFont(const UFont& value) { onFont = value; }
    void setOffFont(const UFont& value) { offFont = value; }
    // The text drawn now: the on text, the off text or none.
    const char16* getShownText() const;

private:
    void init(const URect& size, const char16* offText, const char16* onText);

    UFont onFont;
    UFont offFont;
    String onText;
    String offText;
    URect textRect;
};
