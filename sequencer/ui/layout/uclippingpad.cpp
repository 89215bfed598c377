/*
 * Compares the frame of a pad's parent with a stored rectangle and writes the outcome into the
 * pad's value as its minimum or maximum. createFromSkin builds the pad: it looks up the value by
 * the element's name, then derives the rectangle and the attach flags from the element's
 * properties and style. After that, attached and resized both run checkClipping, which keeps no
 * state of its own between calls.
 */
#include "sequencer/ui/layout/uclippingpad.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UClippingPad, UControl, 0)

namespace {

const UIKeyword kClippingPadStyles[] = {
    {"vertical", UClippingPad::kVertical}, {"horizontal", UClippingPad::kHorizontal}, {nullptr, 0}};

const OneTimeProcedure clippingPadStartup(true, &UClippingPad::registerSkinClass, "UClippingPad", 25);

} // namespace

UClippingPad::UClippingPad() = default;

UClippingPad::UClippingPad(const URect& frame, UValue* value, const URect& initRect)
    : UControl(frame, nullptr, value, 0), initRect(initRect.rect) {}

UClippingPad::UClippingPad(const UClippingPad& other) : UControl(other), initRect(other.initRect.rect) {}

UClippingPad::~UClippingPad() = default;

bool UClippingPad::resized(const URect& oldClient) {
    checkClipping();
    return UControl::resized(oldClient);
}

void UClippingPad::attached(UView* parent) {
    checkClipping();
    UControl::attached(parent);
}

void UClippingPad::checkClipping() {
    UView* parent = getParent();
    UValue* value = getValue();
    if (!parent || !value) return;
    const FRect& outer = parent->getFrameRect().rect;
    // Equal sizes count as fitting: with an initial 300 x 100, a 300 x 100 parent gives the
    // minimum, while 299 x 500 gives the maximum.
    const bool clipped =
        outer.getWidth() < initRect.rect.getWidth() || outer.getHeight() < initRect.rect.getHeight();
    IValuePlug* plug = value->getPlug();
    plug->setValueEdited(clipped ? plug->getMax() : plug->getMin());
}

UView* UClippingPad::createFromSkin(UIViewElement& element, IController* controller) {
    UIWizard* wizard = UIWizard::current();
    FUnknown* found = wizard ? wizard->getValue(element.getName().text8(), controller) : nullptr;
    UValue* value = nullptr;
    if (found) {
        FObject* object = nullptr;
        if (found->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) == kResultOk) {
            if (object->isTypeOf("UValue")) {
                value = static_cast<UValue*>(object);
                // This reference outlives the release of object below; it is given up once the pad
                // has been constructed.
                value->addRef();
            }
            object->release();
        }
        found->release();
    }
    if (!value) return nullptr;
    const FRect size = element.getSizeRect();
    // A missing property falls back to the element's own size. An element at left 10 with
    // initWidth 320 gives a rectangle from 10 to 330.
    const int32 initWidth = element.getPropertyInt(kInitWidthProperty, size.getWidth());
    const int32 initHeight = element.getPropertyInt(kInitHeightProperty, size.getHeight());
    const URect initRect(FRect(size.left, size.top, size.left + initWidth, size.top + initHeight));
    auto* pad = new UClippingPad(URect(size), value, initRect);
    value->release();
    int32 style = 0;
    if (element.isKindOf(UIElement::kControl))
        static_cast<const UIControlElement&>(element).getStyleFlags(kClippingPadStyles, style);
    // kHorizontal is 0 and cannot be tested as a bit, so the vertical bit alone decides.
    pad->setAttach((style & kVertical) ? kVerticalAttach : uint32(UView::kAttachAll));
    return pad;
}

bool UClippingPad::registerSkinClass() {
    // The registry keeps the first of two registrations.
    static const bool registered = UControlClass::registerClass(kControlClass, &createFromSkin);
    return registered;
}
