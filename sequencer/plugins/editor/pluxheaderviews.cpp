/*
 * Supplies the two header elements that need live device data: an editable program-name field and
 * a label with the device's title. `createHeaderView` matches an element by name and kind and
 * returns null for the rest. The field registers as a dependent of its device, and when the device
 * reports its destruction it lets go and shows an empty text, so the field may outlive the device.
 */
#include "sequencer/plugins/editor/pluxheaderviews.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/urect.h"

#include <string>

CMOBJECT_REGISTER(CaskwellProgramEdit, UTextEdit, 0)

CaskwellProgramEdit::CaskwellProgramEdit(const URect& frame, uint32 style, UValue* value, const char16* title)
    : UTextEdit(frame, style, value, title) {}

CaskwellProgramEdit::CaskwellProgramEdit(const CaskwellProgramEdit& other) : UTextEdit(other) {
    // Goes through `setDevice` instead of copying the pointer, so the copy is registered as a
    // dependent in its own right and its destructor has a registration to remove.
    setDevice(other.device);
}

CaskwellProgramEdit::~CaskwellProgramEdit() {
    if (device) device->removeDependent(this);
    device = nullptr;
}

// Keeps one registration per device: the old device is left before the new one is joined. Null
// detaches the field, and setting the same device again does nothing.
void CaskwellProgramEdit::setDevice(PDeviceNode* newDevice) {
    if (newDevice == device) return;
    if (device) device->removeDependent(this);
    device = newDevice;
    if (device) device->addDependent(this);
}

// Reports the click as handled without passing it to `UTextEdit`, so a mouse press doesn't start
// the base class's editing.
bool CaskwellProgramEdit::onMouseDown(const UPoint&) {
    return true;
}

void CaskwellProgramEdit::notify(CmObject* sender, int32 message) {
    if (device && sender == static_cast<CmObject*>(device)) {
        // Clearing the pointer here keeps the destructor from calling into a device that no longer
        // exists. Other messages from the device are dropped, while those from any other sender
        // reach the base class.
        if (message == UpdateHandler::kDestroyed) {
            device->removeDependent(this);
            device = nullptr;
            // An empty text value of its own: no program name shows (a bare value would show 0).
            auto* empty = new UStringValue;
            setValue(empty);
            empty->release();
        }
        return;
    }
    UTextEdit::notify(sender, message);
}

PluxHeaderViews& PluxHeaderViews::instance() {
    static PluxHeaderViews views;
    return views;
}

UView* PluxHeaderViews::createHeaderView(PluxCtrlInternalEffect* device, const char8*,
                                         UIViewElement* element) {
    if (!device || !element) return nullptr;
    const std::string name = element->getName().text8();
    if (element->getKind() == UIElement::kView && name == PluxCtrlInternalEffect::kProgramNameElement) {
        // The value is made on this first request when nothing asked for it before.
        UValue* value = device->findOwnNamedValue(PluxCtrlInternalEffect::kProgramNameName);
        // A device without this value gets no field at all, rather than one bound to nothing.
        if (!value) return nullptr;
        const std::string style = element->getPropertyText("style");
        const std::string just = element->getPropertyText("just");
        auto* field = new CaskwellProgramEdit(URect(element->getSizeRect()),
                                              PluxCtrlInternalEffect::programFieldStyle(style.c_str()), value,
                                              element->getTitle().text16());
        field->setDevice(device);
        field->setAlignment(
            static_cast<uint8>(PluxCtrlInternalEffect::programFieldJustification(just.c_str())));
        return field;
    }
    if (name == PluxCtrlInternalEffect::kPluginNameElement && element->getKind() != UIElement::kControl)
        return new ULabel(URect(element->getSizeRect()), device->getTitle(), 1, 1);
    return nullptr;
}
