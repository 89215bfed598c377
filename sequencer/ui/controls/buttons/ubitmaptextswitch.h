// `USkinFontSet`: four bitmap fonts of the skin (not owned) for the looks of a control: normal,
// pressed, rollover and disabled. A look whose font is not named (or not in the skin) falls back:
// pressed to the normal font, rollover to the pressed one (else the normal one), disabled to the
// rollover one.
//
// `UBitmapTextSwitch`: a text switch whose title is written with the font of its look: the
// disabled font while its value is disabled; else the pressed font while the value is above its
// minimum, the rollover font while the pointer is over it ("rollover"), the normal font otherwise.
// The title is upper-cased with "allcaps" and drawn with the switch's alignment flags and its text
// inset. Without a font nothing is written (and the title measures 0).
//
// Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextswitch.h"

class UBitmapFont;
class UIDescription;

struct USkinFontSet {
    // The skin attributes that name the four fonts.
    static constexpr const char8* kNormalAttribute = "fontNormal";
    static constexpr const char8* kPressedAttribute = "fontPressed";
    static constexpr const char8* kRolloverAttribute = "fontRollover";
    static constexpr const char8* kDisabledAttribute = "fontDisabled";

    UBitmapFont* normal = nullptr;
    UBitmapFont* pressed = nullptr;
    UBitmapFont* rollover = nullptr;
    UBitmapFont* disabled = nullptr;

    // The skin's bitmap fonts of those names (null or empty: none), with the fallbacks above.
    static USkinFontSet fromSkin(const UIDescription* skin, const char8* normalName, const char8* pressedName,
                                 const char8* rolloverName, const char8* disabledName);
    // The set with the fallbacks applied to the fonts given.
    static USkinFontSet withFallbacks(UBitmapFont* normal, UBitmapFont* pressed, UBitmapFont* rollover,
                                      UBitmapFont* disabled);
};

class UBitmapTextSwitch : public UTextSwitch {
public:
    CMOBJECT_CLASS(UBitmapTextSwitch, UTextSwitch)

    UBitmapTextSwitch();
    UBitmapTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style);
    UBitmapTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style, UValue* value);
    UBitmapTextSwitch(const URect& size, UBitmap* bitmap, uint32 style, UValue* value, UStringValue* text);
    // Copies the fonts and the inset.
    UBitmapTextSwitch(const UBitmapTextSwitch& other) = default;

    CmObject* clone() const override { return new UBitmapTextSwitch(*this); }

    // The normal font's width of the title plus the inset; 0 without a normal font.
    int32 getTextWidth() const override;
    void drawText(UDrawDevice& port, const URect& rect, const UColor& colour) override;

    void setFontSet(const USkinFontSet& fonts);
    const USkinFontSet& getFontSet() const { return fontSet; }
    void setTextInset(int32 inset) { textInset = inset; }
    int32 getTextInset() const { return textInset; }
    // The font of the switch's look now (see above); null without one.
    UBitmapFont* getShownFont() const;

private:
    USkinFontSet fontSet;
    int32 textInset = 0;
};
