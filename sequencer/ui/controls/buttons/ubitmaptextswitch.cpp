/*
 * Writes a switch's title in one of four skin fonts chosen by its present look. USkinFontSet fills
 * gaps in the set once, when it is made, so getShownFont just picks a member and drawText writes
 * with it or, on null, writes nothing. The fonts are plain pointers without references, so they
 * have to outlive the switch's use of them.
 */
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UBitmapTextSwitch, UTextSwitch, 0)

namespace {

// A missing skin and a null or empty name give null, which withFallbacks treats as a font not
// given.
UBitmapFont* skinFontNamed(const UIDescription* skin, const char8* name) {
    return skin && name && *name ? skin->findBitmapFont(name) : nullptr;
}

} // namespace

USkinFontSet USkinFontSet::withFallbacks(UBitmapFont* normal, UBitmapFont* pressed, UBitmapFont* rollover,
                                         UBitmapFont* disabled) {
    USkinFontSet set;
    set.normal = normal;
    // The order matters, since each fallback reads the member filled just before. With normal and
    // rollover given, pressed becomes normal and disabled becomes rollover. Normal itself has no
    // fallback and may stay null while the others are set.
    set.pressed = pressed ? pressed : set.normal;
    set.rollover = rollover ? rollover : set.pressed;
    set.disabled = disabled ? disabled : set.rollover;
    return set;
}

USkinFontSet USkinFontSet::fromSkin(const UIDescription* skin, const char8* normalName,
                                    const char8* pressedName, const char8* rolloverName,
                                    const char8* disabledName) {
    return withFallbacks(skinFontNamed(skin, normalName), skinFontNamed(skin, pressedName),
                         skinFontNamed(skin, rolloverName), skinFontNamed(skin, disabledName));
}

UBitmapTextSwitch::UBitmapTextSwitch() = default;

UBitmapTextSwitch::UBitmapTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style)
    : UTextSwitch(size, bitmap, title, style) {}

UBitmapTextSwitch::UBitmapTextSwitch(const URect& size, UBitmap* bitmap, const char16* title, uint32 style,
                                     UValue* value)
    : UTextSwitch(size, bitmap, title, style, value) {}

UBitmapTextSwitch::UBitmapTextSwitch(const URect& size, UBitmap* bitmap, uint32 style, UValue* value,
                                     UStringValue* text)
    : UTextSwitch(size, bitmap, style, value, text) {}

void UBitmapTextSwitch::setFontSet(const USkinFontSet& fonts) {
    fontSet = fonts;
    invalidate();
}

int32 UBitmapTextSwitch::getTextWidth() const {
    if (!fontSet.normal) return 0;
    return fontSet.normal->getStringWidth(getTitle().text16()) + textInset;
}

// The first test that holds decides: a value of 1 with minimum 0 shows the pressed font even while
// the pointer is over the switch.
UBitmapFont* UBitmapTextSwitch::getShownFont() const {
    UValue* value = getValue();
    if (!value->plugIsEnabled()) return fontSet.disabled;
    if (value->getValue() > value->getMin()) return fontSet.pressed;
    if (getVisualState() == kHoverState) return fontSet.rollover;
    return fontSet.normal;
}

void UBitmapTextSwitch::drawText(UDrawDevice& port, const URect& rect, const UColor&) {
    UBitmapFont* font = getShownFont();
    if (!font) return;
    // Upper-casing works on a copy, so the stored title keeps its letter case.
    String shown(getTitle());
    if (hasOption(kAllCaps)) shown.toUpper();
    font->drawText(shown.text16(), &port, rect, getAlignment(), textInset, 0);
}
