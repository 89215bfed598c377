// `ULabel`: a static text view. Its text is the view's name; it draws it in its font (which
// carries the text colour and an opaque or transparent background mode) with an alignment, and
// it can size itself to its text.
//
// `UBlinkingLabel`: a label that, while blinking, shows and hides itself on the idle steps of the
// UI controller, half of each period shown. It is no class of its own to the class registry: it
// answers to the label's class name.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/uview.h"

class ULabel : public UView {
public:
    CMOBJECT_CLASS(ULabel, UView)

    // Alignment bits: 1 left, 2 right (neither: centred); 0x10 top, 0x20 bottom (neither: centred).
    enum Align : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20 };
    // Auto-size bits: the width, the height follows the text.
    enum AutoSize : int32 { kAutoWidth = 0x1, kAutoHeight = 0x2 };

    // Empty text, the default font.
    ULabel();
    // The font is font 1 of the default scheme in its colour 20 ("labelcolor"); with an auto-size
    // bit the label fits its text at once.
    ULabel(const URect& frame, const char16* text, int32 alignment, int32 autoSize);
    ULabel(const ULabel& other);

    CmObject* clone() const override { return new ULabel(*this); }

    // Draws the text.
    bool drawSubViews(const URect& update) override;
    // Sets the text: fits it when auto-sizing, and redraws; the same text changes nothing.
    void setName(const char16* text) override;
    // Redraws when the text's place moves with the size.
    bool resized(const URect& oldClient) override;
    // Fits the frame around the text plus the margins, along the auto-size directions.
    void sizeToContent(int32 marginX, int32 marginY) override;

    // The default scheme's font of that index, with the colour and the style bits given.
    virtual void setFont(int32 schemeFontIndex, const UColor& colour, int32 style);
    virtual void setTextFont(const UFont& font);

    const UFont& getFont() const { return font; }
    int32 getAlignment() const { return alignment; }
    int32 getAutoSize() const { return autoSize; }

private:
    void fitIfAutoSized();

    UFont font;
    int32 alignment = 0;
    int32 autoSize = 0;
};

class UBlinkingLabel : public ULabel {
public:
    // The blinking period, in milliseconds.
    static constexpr int32 kDefaultPeriod = 500;

    using ULabel::ULabel;
    UBlinkingLabel(const UBlinkingLabel& other);
    // Stops listening to the idle steps when blinking.
    ~UBlinkingLabel() override;

    CmObject* clone() const override { return new UBlinkingLabel(*this); }

    // On: the label listens to the idle steps of the UI controller; off: it stops and shows
    // itself. The same state again changes nothing.
    void setBlinking(bool on);
    bool isBlinking() const { return blinking; }
    int32 getPeriod() const { return period; }
    // "Idle": shown while the tick count modulo the period lies past half the period, hidden
    // otherwise; handled.
    int32 handleMessage(FMessage* message) override;

private:
    bool blinking = false;
    int32 period = kDefaultPeriod;
};
