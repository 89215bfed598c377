/*
 * Builds the slider view for a skin element in two stages: first the slider, then the settings
 * shared by both kinds. Without a handle and a background name the active scheme makes it, or a
 * plain USlider when there is no scheme; otherwise the names are resolved to bitmaps for a bitmap
 * slider. Handle size, colours and colour value come last, because they replace what the
 * constructor chose.
 */
#include "sequencer/ui/controls/sliders/usliderskin.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/sliders/ubitmapslider.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

// The skin bitmap a name stands for, its variables substituted; null for none.
UBitmap* skinSliderBitmap(UIWizard& wizard, const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string substituted = wizard.substituteVariables(name.c_str(), false);
    return wizard.findBitmap(substituted.c_str());
}

} // namespace

UView* createSkinSlider(UIWizard& wizard, const UISliderElement& element, const URect& frame, UValue* value,
                        IController* controller) {
    uint32 style = uint32(element.getStyle());
    USlider* slider = nullptr;
    if (element.getHandle().empty() && element.getBackground().empty()) {
        UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        UView* made = scheme ? scheme->createControl(UScheme::kSlider, frame, int32(style), value, nullptr)
                             : new USlider(frame, style, value);
        // The scheme may answer with null or with a view that is no USlider. That answer goes back
        // as it is, without the element's handle size and colours, because the cast below holds
        // for a USlider only.
        if (!made || !made->isTypeOf("USlider", true)) return made;
        slider = static_cast<USlider*>(made);
    } else {
        UBitmap* handle = skinSliderBitmap(wizard, element.getHandle());
        UBitmap* background = skinSliderBitmap(wizard, element.getBackground());
        // A background that does not resolve: no track image.
        if (!element.getBackground().empty() && !background) style |= UBitmapSlider::kScale;
        const FPoint& offset = element.getOffset();
        UBitmapSlider* bitmapSlider = nullptr;
        if (style & USlider::kMultiHandle) {
            // The constructor's handle first, then every "handle" attribute's bitmap (a name that
            // does not resolve adds nothing), then every "selector" attribute's value.
            auto* multi = new UMultiHandleBitmapSlider(frame, style, value, handle, background,
                                                       UPoint(offset.x, offset.y));
            for (const std::string& name : element.getHandles())
                multi->addHandle(skinSliderBitmap(wizard, name));
            for (const std::string& name : element.getSelectors()) {
                FUnknown* found = wizard.getValue(name.c_str(), controller);
                if (!found) continue;
                CmObject* object = castToCmObject(found);
                if (UValue* selector = object ? UValue::cast(object) : nullptr) multi->addSelector(selector);
                // The lookup hands over a reference, dropped here also for an object that is no
                // UValue.
                found->release();
            }
            bitmapSlider = multi;
        } else
            bitmapSlider =
                new UBitmapSlider(frame, style, value, handle, background, UPoint(offset.x, offset.y));
        // Standard colour 15 is the strip colour when the element names none.
        UColor strip(UColor::getStandardColor(USlider::kUnknownColorIndex));
        if (!element.getStripColor().empty()) wizard.resolveColor(element.getStripColor().c_str(), strip);
        bitmapSlider->setStripColor(strip);
        slider = bitmapSlider;
    }
    // With a negative size the slider keeps its own; 0 is passed on.
    if (element.getHandleSize() >= 0) slider->setHandleSize(element.getHandleSize());
    // One variable serves three colours. Each setter runs only after its own name resolved, so an
    // unknown name leaves that colour of the slider alone.
    UColor colour;
    if (!element.getBgColor().empty() && wizard.resolveColor(element.getBgColor().c_str(), colour))
        slider->setBackColor(colour);
    if (!element.getFgColor().empty() && wizard.resolveColor(element.getFgColor().c_str(), colour))
        slider->setForeColor(colour);
    if (!element.getHandleColor().empty() && wizard.resolveColor(element.getHandleColor().c_str(), colour))
        slider->setHandleColor(colour);
    if (!element.getColorValue().empty()) {
        if (FUnknown* found = wizard.getValue(element.getColorValue().c_str(), controller)) {
            CmObject* object = castToCmObject(found);
            // Other kinds of value are ignored. The slider takes its own reference, so the release
            // below is due in both cases.
            if (object && object->isTypeOf("UColorValue", true))
                slider->setColorValue(static_cast<UColorValue*>(object));
            found->release();
        }
    }
    return slider;
}
