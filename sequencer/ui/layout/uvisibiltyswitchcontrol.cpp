#include "sequencer/ui/layout/uvisibiltyswitchcontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <string>

CMOBJECT_REGISTER(UVisibiltySwitchControl, UControl, 0)

const UIKeyword UVisibiltySwitchControl::kStyleKeywords[] = {
    {"show-on", kShowOn}, {"show-off", kShowOff}, {"hide-on", kHideOn}, {"hide-off", kHideOff}, {nullptr, 0}};

namespace {

const OneTimeProcedure visibilitySwitchStartup(true, &UVisibiltySwitchControl::registerSkinClass,
                                               "UVisibiltySwitchControl", 25);

// The value the skin names for the element, with a reference for the caller; null when none.
UValue* skinValueOf(UIViewElement& element, IController* controller) {
    const std::string name = element.getName().text8();
    UIWizard* wizard = UIWizard::current();
    if (!wizard) {
        // Built by a skin manager that is not the current one: the controller's own value.
        UValue* value = controller ? controller->findValue(name.c_str()) : nullptr;
        if (value) value->addRef();
        return value;
    }
    FUnknown* found = wizard->getValue(name.c_str(), controller);
    if (!found) return nullptr;
    UValue* value = nullptr;
    FObject* object = nullptr;
    if (found->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) == kResultOk) {
        if (object->isTypeOf("UValue")) {
            value = static_cast<UValue*>(object);
            value->addRef();
        }
        object->release();
    }
    found->release();
    return value;
}

} // namespace

UVisibiltySwitchControl::UVisibiltySwitchControl() : UVisibiltySwitchControl(URect(), nullptr, 0) {}

UVisibiltySwitchControl::UVisibiltySwitchControl(const URect& frame, UValue* value, uint32 style)
    : UControl(frame, nullptr, value, style) {}

UVisibiltySwitchControl::UVisibiltySwitchControl(const UVisibiltySwitchControl& other) : UControl(other) {}

UVisibiltySwitchControl::~UVisibiltySwitchControl() = default;

void UVisibiltySwitchControl::moveValue(bool toMax) {
    IValuePlug* plug = getValue()->getPlug();
    const int32 now = plug->getValue();
    if (toMax && now < plug->getMax()) plug->setValueEdited(plug->getMax());
    if (!toMax && now > plug->getMin()) plug->setValueEdited(plug->getMin());
}

void UVisibiltySwitchControl::followVisibility(bool shown) {
    const uint32 on = shown ? kShowOn : kHideOn;
    const uint32 off = shown ? kShowOff : kHideOff;
    if (getStyle() & on)
        moveValue(true);
    else if (getStyle() & off)
        moveValue(false);
}

bool UVisibiltySwitchControl::show() {
    if (!isVisible()) followVisibility(true);
    return UControl::show();
}

bool UVisibiltySwitchControl::hide() {
    if (isVisible()) followVisibility(false);
    return UControl::hide();
}

void UVisibiltySwitchControl::attached(UView* newParent) {
    UControl::attached(newParent);
    // Its own show() has moved the value already; moving it again changes nothing.
    if (isVisible()) followVisibility(true);
}

void UVisibiltySwitchControl::removed(UView* oldParent) {
    UWindow* window = getWindow();
    const bool closing = window && (window->getStateFlags() & UWindow::kClosing);
    if (!closing && isVisible()) followVisibility(false);
    UControl::removed(oldParent);
}

UView* UVisibiltySwitchControl::createFromSkin(UIViewElement& element, IController* controller) {
    UValue* value = skinValueOf(element, controller);
    int32 style = 0;
    if (element.isKindOf(UIElement::kControl))
        static_cast<const UIControlElement&>(element).getStyleFlags(kStyleKeywords, style);
    auto* made = new UVisibiltySwitchControl(URect(element.getSizeRect()), value, uint32(style));
    if (value) value->release();
    return made;
}

bool UVisibiltySwitchControl::registerSkinClass() {
    // The registry keeps the first of two registrations.
    static const bool registered = UControlClass::registerClass(kControlClass, &createFromSkin);
    return registered;
}
