#include "sequencer/ui/controls/knobs/uknobskin.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/knobs/uknob.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

// The skin bitmap a name stands for, its variables substituted; null for none.
UBitmap* skinKnobBitmap(UIWizard& wizard, const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string substituted = wizard.substituteVariables(name.c_str(), false);
    return wizard.findBitmap(substituted.c_str());
}

} // namespace

UView* createSkinKnob(UIWizard& wizard, const UIKnobElement& element, const URect& frame, UValue* value) {
    const uint32 style = uint32(element.getStyle());
    UBitmap* strip = skinKnobBitmap(wizard, element.getBitmap());
    if (strip && strip->isTypeOf("UFilmStrip", true)) {
        URect size(frame);
        // An element without a size takes the strip's frame size.
        if (size.rect.getWidth() <= 0 || size.rect.getHeight() <= 0)
            size.rect = FRect(frame.rect.left, frame.rect.top, frame.rect.left + strip->getWidth(),
                              frame.rect.top + strip->getHeight());
        return new UAnimatedKnob(size, style, value, strip);
    }
    if (UBitmap* background = skinKnobBitmap(wizard, element.getBackground())) {
        const FPoint& offset = element.getOffset();
        return new UBitmapKnob(frame, style, value, skinKnobBitmap(wizard, element.getHandle()), background,
                               UPoint(static_cast<int32>(offset.x), static_cast<int32>(offset.y)));
    }
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    if (UView* made =
            scheme ? scheme->createControl(UScheme::kKnob, frame, int32(style), value, nullptr) : nullptr)
        return made;
    return new UKnob(frame, style, value);
}
