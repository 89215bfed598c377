// `UTextDisplay`: a read-only data field showing its value as one line of text, optionally with
// a unit behind it and a caption (the view's name) beside the text area. The control's client
// rectangle is the text area; the themed border and the caption are drawn in the frame around
// it. The text colour follows the scheme, the value's enabled state, its default ("showdefault")
// and the background; "autowidth" sizes the control to its text. A click is offered to the
// value's controller ("TD Mouse Down") or performs the view's command; a text dropped on a
// display with kAcceptsDrops is set as the value's text, cleaned as pasted text is and cut to
// an edit field's default maximum length.
//
// Style bits (the control's style word; the skin words in brackets) are the `Style` enum.
// `UTextEdit` derives from it and adds editing. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/ucontrol.h"

class UColorValue;
class UDrawDevice;

class UTextDisplay : public UControl {
public:
    CMOBJECT_CLASS(UTextDisplay, UControl)

    // The message a click sends the value's controller, with the value's tag and this control.
    static constexpr const char8* kMouseDownMessage = "TD Mouse Down";
    static constexpr const char8* kTagAttribute = "Tag";
    static constexpr const char8* kControlAttribute = "Control";
    // The view attributes naming the command a click performs.
    static constexpr const char8* kCommandCategoryAttribute = "commandCategory";
    static constexpr const char8* kCommandNameAttribute = "commandName";

    enum Style : uint32 {
        kBorder = 0x1,         // "border"
        kNoTitle = 0x2,        // "no-title"
        kTitleRight = 0x4,     // "title-right"
        kHideInactive = 0x8,   // "hide-inactive"
        kSizeDisplay = 0x10,   // "size-display"
        kLed = 0x20,           // "led"
        kAutoTextColor = 0x40, // "autotextcolor"
        kFitString = 0x80,     // "fit-string"
        kNoNavigation = 0x100, // "no-navigation"
        kTransparent = 0x200,  // "transparent"
        kShowDefault = 0x400,  // "showdefault"
        kDoubleClick = 0x800,  // "double-click" (edit: opens on a double click only)
        kAutoTooltip = 0x1000, // "autotooltip"
        kNoDraw = 0x2000,      // "nodraw"
        kAcceptsDrops = 0x4000,
        kFitPath = 0x8000,       // "fit-path"
        kRightClick = 0x10000,   // "right-click" (edit: opens on right clicks only)
        kAutoWidth = 0x20000,    // "autowidth"
        kAllCaps = 0x40000,      // "allcaps"
        kLive = 0x80000,         // edit: every change goes to the value at once
        kAlwaysWrite = 0x100000, // edit: the text is written back even unchanged
        kCloseWindow = 0x200000, // edit: Return, Enter and Escape also close the window
        kNoRightClickEdit = 0x800000,
    };
    // A word of the skin attribute "style" and the bits it sets.
    struct StyleWord {
        const char8* word;
        uint32 bits;
    };
    // The bits of the words in a "style" text (separated by blanks, commas or '|') that the
    // table names; other words set nothing.
    static uint32 styleOfWords(const char8* text, const StyleWord* table, int32 count);
    // The same with the skin's "text" style words (`UITextElement::kStyleKeywords`), whose
    // values are bits of `Style`.
    static uint32 styleOfWords(const char8* text);

    // Alignment bits (as the port's string drawing reads them).
    enum Alignment : uint8 { kAlignLeft = 0x1, kAlignRight = 0x2, kAlignTop = 0x10, kAlignBottom = 0x20 };
    // styleState bits.
    enum StyleState : uint8 { kOwnFont = 0x2, kOwnTextColor = 0x4 };

    UTextDisplay();
    // value: referenced (null: a new empty `UStringValue`); textWidth <= 0: the whole client
    // area, or with a caption a computed width.
    UTextDisplay(const URect& frame, uint32 style, UValue* value, const char16* name, int32 textWidth = -1);
    UTextDisplay(const UTextDisplay& other);
    ~UTextDisplay() override;

    CmObject* clone() const override { return new UTextDisplay(*this); }

    // --- added in this order ---
    virtual void setFont(const UFont& newFont);
    virtual void setAlignment(uint8 value);
    virtual void setBackgroundColorValue(UColorValue* colorValue);
    virtual void setBackgroundColor(const UColor& color);
    virtual void setTextWidth(int32 width);
    // The value's text; empty while the value is disabled and kHideInactive is set.
    virtual void getText(String& out);
    // Hands the text to the value (as typed text) while it is enabled.
    virtual void setText(const char16* text);
    virtual void setUnit(const char16* text);
    // The effective font with its text colour: a process-wide object refilled on each call.
    virtual const UFont& getFont();
    virtual void drawText(UDrawDevice& port, const URect& rect);
    virtual bool hasCaption() const;

    // --- overrides ---
    bool drawSubViews(const URect& update) override;
    bool drawFrame(const URect& update) override;
    void drawFocus(bool focused) override;
    void updateClientRect() override;
    void sizeToContent(int32 marginX, int32 marginY) override;
    bool setSize(const URect& frame, bool invalidateParent) override;
    bool resized(const URect& oldClient) override;
    const UBrush* getBackgroundBrush(UView* requester) const override;
    bool onMouseDown(const UPoint& where) override;
    int32 handleMessage(FMessage* message) override;
    void notify(CmObject* sender, int32 message) override;
    bool hasTooltip() const override;
    bool getTooltip(String& out, const UPoint* where) override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    void setEnabled(bool enabled) override;
    void setName(const char16* text) override;
    // A display shows what it is bound to; no plug binds to it.
    bool acceptsPlug() const override { return false; }

    // --- plain operations ---
    // The caption's own colour (the skin's "titlecolor"), used once set.
    void setTextColor(const UColor& color);
    const UColor& getTextColor() const { return textColor; }
    bool hasOwnTextColor() const { return (styleState & kOwnTextColor) != 0; }
    void setTextOffset(const UPoint& offset);
    const UPoint& getTextOffset() const { return textOffset; }
    // The horizontal text inset: the text offset's x plus the border or plain margin.
    int32 getTextInset() const;
    int32 getTextOffsetY() const { return textOffset.y; }
    // Sets the effective font on a port, for derived displays.
    void applyFont(UDrawDevice& port);
    uint8 getAlignment() const { return alignment; }
    int32 getTextWidth() const { return textWidth; }
    const String& getUnit() const { return unit; }
    const UColor& getGadgetColor() const { return gadgetColor; }
    UColorValue* getBackgroundColorValue() const { return backgroundColorValue; }
    // The background: the colour value's, else the scheme's "led" or data field colour.
    UColor getBackgroundColor() const;
    // The caption's width in the scheme's label font (capitals with kAllCaps).
    int32 getCaptionWidth() const;
    // The text drawn: the value text and the unit, in capitals with kAllCaps.
    void getShownText(String& out);
    // The text carried by a drag: its first item that is a text (`CmString`) or a value, as
    // text; false when none.
    static bool textOfDrag(UDragPack* drag, String& out);
    // Text from outside (a drop) made fit for one line: invalid characters replaced, control
    // characters other than tab turned into spaces, at most room characters.
    static String cleanedOutsideText(const String& text, int32 room);

protected:
    bool isValueEnabled() const;
    int32 frameMetric() const;
    // Writes `textWidth` from the caption when none was given (construction).
    void computeTextWidth();
    // The value part, which the border encloses and the caption follows (precedes under
    // kTitleRight): the text rectangle; a control that draws beside its text widens it.
    virtual FRect getValuePart() const { return clientRect.rect; }

    UFont font;
    UColor textColor;
    uint8 alignment = 0;
    uint8 styleState = 0;
    UPoint textOffset;
    int32 textWidth = -1;
    String unit;
    UColor gadgetColor;
    UColorValue* backgroundColorValue = nullptr;

private:
    void applyScheme(bool withCaption);
};
