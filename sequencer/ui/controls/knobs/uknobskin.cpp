/*
 * Turns a skin's knob and ring knob elements into views, looking up the names they carry through
 * the wizard: bitmaps after variable substitution, values and colour values from the controller.
 * For a plain knob, a name that is empty or finds nothing leads on to the next kind of knob. A
 * ring knob is made whatever is missing, with null for the absent parts. Object lookups hand back
 * a reference that must be released here once the knob has taken its own.
 */
#include "sequencer/ui/controls/knobs/uknobskin.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/knobs/uknob.h"
#include "sequencer/ui/controls/knobs/uringknob.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

// The skin bitmap a name stands for, its variables substituted; null for none.
UBitmap* skinKnobBitmap(UIWizard& wizard, const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string substituted = wizard.substituteVariables(name.c_str(), false);
    return wizard.findBitmap(substituted.c_str());
}

// The controller's object of that name, when it is of the class; a reference for the caller.
template <class T>
T* skinKnobObject(UIWizard& wizard, const std::string& name, IController* controller, const char* className) {
    if (name.empty()) return nullptr;
    FUnknown* found = wizard.getValue(name.c_str(), controller);
    if (!found) return nullptr;
    CmObject* object = castToCmObject(found);
    // The class is checked by name before the static_cast, so a controller object of another class
    // counts as not found.
    T* typed = object && object->isTypeOf(className, true) ? static_cast<T*>(object) : nullptr;
    // The result gets its own reference before the lookup's one is dropped; the other way round,
    // an object held by nothing else would be gone before it is returned.
    if (typed) typed->addRef();
    found->release();
    return typed;
}

} // namespace

UView* createSkinKnob(UIWizard& wizard, const UIKnobElement& element, const URect& frame, UValue* value) {
    const uint32 style = uint32(element.getStyle());
    UBitmap* strip = skinKnobBitmap(wizard, element.getBitmap());
    if (strip && strip->isTypeOf("UFilmStrip", true)) {
        // One missing dimension replaces both: at left 10 and top 20, a 32 by 40 strip frame gives
        // the rectangle 10, 20, 42, 60.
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
    // Without a scheme, or when it makes no view, control falls to the plain knob below.
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    if (UView* made =
            scheme ? scheme->createControl(UScheme::kKnob, frame, int32(style), value, nullptr) : nullptr)
        return made;
    return new UKnob(frame, style, value);
}

UView* createSkinRingKnob(UIWizard& wizard, const UIRingKnobElement& element, const URect& frame,
                          UValue* value, IController* controller) {
    UBitmap* strip = skinKnobBitmap(wizard, element.getBitmap());
    if (strip && !strip->isTypeOf("UFilmStrip", true)) strip = nullptr;
    // Left or right may come back null; the constructor then makes a single ring that shows the
    // main value.
    UValue* left = skinKnobObject<UValue>(wizard, element.getNameLeft(), controller, "UValue");
    UValue* right = skinKnobObject<UValue>(wizard, element.getNameRight(), controller, "UValue");
    UValue* alternative = skinKnobObject<UValue>(wizard, element.getNameAlt(), controller, "UValue");
    auto* knob = new URingKnob(frame, value, left, right, alternative, uint32(element.getStyle()),
                               skinKnobBitmap(wizard, element.getOverlay()),
                               skinKnobBitmap(wizard, element.getHandle()),
                               skinKnobBitmap(wizard, element.getBackground()), strip);
    // The constructor has added its own references, so those from the lookups are given back here.
    for (UValue* held : {left, right, alternative})
        if (held) held->release();
    // The setters just store the colour, and the ring image built at the first draw picks it up. A
    // name that does not resolve keeps the colour from construction.
    UColor colour;
    if (!element.getBackColor().empty() && wizard.resolveColor(element.getBackColor().c_str(), colour))
        knob->setBackColor(colour);
    if (!element.getReverseColor().empty() && wizard.resolveColor(element.getReverseColor().c_str(), colour))
        knob->setReverseColor(colour);
    // A name that resolves as a colour wins; the controller is asked for a colour value only after
    // that fails.
    if (!element.getRingColor().empty()) {
        if (wizard.resolveColor(element.getRingColor().c_str(), colour)) {
            knob->setRingColor(colour);
        } else if (auto* colourValue = skinKnobObject<UColorValue>(wizard, element.getRingColor(), controller,
                                                                   "UColorValue")) {
            knob->setColorValue(colourValue);
            colourValue->release();
        }
    }
    // Relies on the client width and radius set up by the constructor; zero or less keeps the
    // default percentage.
    knob->setInnerSize(element.getInnerSize());
    // A ring knob goes by its title; without one the builder names it after the element.
    if (!element.getTitle().isEmpty()) knob->setName(element.getTitle().text16());
    return knob;
}
