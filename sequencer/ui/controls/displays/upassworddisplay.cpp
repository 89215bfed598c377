/*
 * Shows a text edit's string as a mask without changing the stored string. drawText() raises a
 * flag for the length of the base class's drawing, and getText() looks at that flag to return
 * either the mask or the clear text. Skins reach the same class through a factory function
 * registered under its control class name.
 */
#include "sequencer/ui/controls/displays/upassworddisplay.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"

#include <string>

CMOBJECT_REGISTER(UPasswordDisplay, UTextEdit, 0)

namespace {

// A "control" element of class "password": the value its name stands for, the element's size,
// title and "displaywidth" (0 when missing); its "style" is not used.
UView* makePasswordControl(UIViewElement& element, IController* controller) {
    // The kind has to be checked before the static_cast below, which checks nothing itself.
    if (!element.isKindOf(UIElement::kControl)) return nullptr;
    const auto& control = static_cast<const UIControlElement&>(element);
    // Without a controller the value stays null, and the display then makes its own.
    UValue* value = controller ? controller->findValue(element.getName().text8()) : nullptr;
    int32 displayWidth = 0;
    control.getAttributeInt("displaywidth", displayWidth);
    return new UPasswordDisplay(URect(element.getSizeRect()), UPasswordDisplay::kPasswordStyle, value,
                                element.getTitle().text16(), displayWidth);
}

const OneTimeProcedure passwordDisplayStartup(true, &UPasswordDisplay::registerSkinClass, "UPasswordDisplay",
                                              25);

} // namespace

UPasswordDisplay::UPasswordDisplay() = default;

UPasswordDisplay::UPasswordDisplay(const URect& frame, uint32 style, UValue* value, const char16* name,
                                   int32 displayWidth)
    : UTextEdit(frame, style | kPasswordStyle, value, name, displayWidth) {}

UPasswordDisplay::UPasswordDisplay(const URect& frame, uint32 style, const char16* text, const char16* name,
                                   int32 displayWidth)
    : UTextEdit(frame, style | kPasswordStyle, text, name, displayWidth) {}

// Skips low surrogates only: a letter, a surrogate pair and a letter are four units and give three
// marks. A null text gives an empty mask.
String UPasswordDisplay::maskOf(const char16* text) {
    std::u16string mask;
    for (const char16* c = text; c && *c; ++c)
        // A surrogate pair is one character.
        if (*c < 0xDC00 || *c > 0xDFFF) mask.push_back(kMaskCharacter);
    return String(mask.c_str(), int32(mask.size()));
}

void UPasswordDisplay::getText(String& out) {
    UTextEdit::getText(out);
    if (drawing) out = maskOf(out.text16());
}

void UPasswordDisplay::drawText(UDrawDevice& port, const URect& rect) {
    drawing = true;
    UTextEdit::drawText(port, rect);
    // Has to drop again after the drawing, or later callers of getText() would be given the mask
    // in place of the text.
    drawing = false;
}

bool UPasswordDisplay::getTooltip(String& out, const UPoint*) {
    // Emptied so that the caller's string keeps nothing from before.
    out = String();
    return false;
}

bool UPasswordDisplay::registerSkinClass() {
    // The registry keeps the first of two registrations.
    static const bool registered = UControlClass::registerClass(kControlClass, &makePasswordControl);
    return registered;
}
