/*
 * Makes the header views that a skin template asks for by element name, and collects the context
 * menu of a plug-in's editor. The program name field joins its device as a dependent and leaves it
 * on each change of device, so whichever of the two goes first lets go of the other. For a context
 * menu the plug view is searched in the window's tree first; then one message climbs from its
 * parent upwards and gathers entries in the menu that is returned.
 */
#include "sequencer/plugins/editor/pluxeditorviews.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/plugins/host/pluxcontextmenu.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/urect.h"

#include <string>

CMOBJECT_REGISTER(CaskwellProgramEdit, UTextEdit, 0)

CaskwellProgramEdit::CaskwellProgramEdit(const URect& frame, uint32 style, UValue* value, const char16* title)
    : UTextEdit(frame, style, value, title) {}

// The device pointer starts as null and is set through setDevice, which registers the clone as a
// dependent in its own right; copying the bare pointer would leave it unaware of the device's
// destruction.
CaskwellProgramEdit::CaskwellProgramEdit(const CaskwellProgramEdit& other) : UTextEdit(other) {
    setDevice(other.device);
}

CaskwellProgramEdit::~CaskwellProgramEdit() {
    if (device) device->removeDependent(this);
    device = nullptr;
}

// Setting the same device again changes nothing, so the field never registers twice. Null just
// leaves the old device.
void CaskwellProgramEdit::setDevice(PDeviceNode* newDevice) {
    if (newDevice == device) return;
    if (device) device->removeDependent(this);
    device = newDevice;
    if (device) device->addDependent(this);
}

bool CaskwellProgramEdit::onMouseDown(const UPoint&) {
    return true;
}

void CaskwellProgramEdit::notify(CmObject* sender, int32 message) {
    // Messages of the device end here whatever they say; the text follows the value, whose
    // messages reach UTextEdit below.
    if (device && sender == static_cast<CmObject*>(device)) {
        if (message == UpdateHandler::kDestroyed) {
            device->removeDependent(this);
            // Cleared so that the destructor does not call into the dead device.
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

PluxEditorViews& PluxEditorViews::instance() {
    static PluxEditorViews views;
    return views;
}

UView* PluxEditorViews::createHeaderView(PluxCtrlInternalEffect* device, const char8*,
                                         UIViewElement* element) {
    if (!device || !element) return nullptr;
    const std::string name = element->getName().text8();
    // The name is read from the element and the name argument is ignored. The kind must match
    // exactly here, while the label below takes any kind but a control.
    if (element->getKind() == UIElement::kView && name == PluxCtrlInternalEffect::kProgramNameElement) {
        // The value is made on this first request when nothing asked for it before.
        UValue* value = device->findOwnNamedValue(PluxCtrlInternalEffect::kProgramNameName);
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

UView* PluxEditorViews::findPlugViewShowing(UView* root, IPluxPlugView* view) {
    if (!root || !view) return nullptr;
    // The type is tested first because the cast itself checks nothing.
    if (root->isTypeOf("UPlugView", true) && static_cast<UPlugView*>(root)->getPlugView() == view)
        return root;
    for (int32 i = 0; i < root->countSubViews(); ++i)
        if (UView* found = findPlugViewShowing(root->getSubViewAt(i), view)) return found;
    return nullptr;
}

PluxContextMenu* PluxEditorViews::createContextMenu(PluxCtrlInternalEffect* device, FObject* window,
                                                    IPluxPlugView* view, const Plux::ParamID* paramId) {
    // The editor window (any view tree answers the same way).
    UView* editorWindow = window && window->isTypeOf("UView", true) ? static_cast<UView*>(window) : nullptr;
    UView* plugView = device ? findPlugViewShowing(editorWindow, view) : nullptr;
    // This covers a null device, window or view as well.
    if (!plugView) return nullptr;
    auto* menu = new PluxContextMenu(static_cast<FObject*>(device), plugView);
    UMenu* hostMenu = menu->getHostMenu();
    auto* message = new FMessage(kContextMenuMessage);
    message->setObject(kContextMenuKey, hostMenu, 0);
    message->setObject(kContextBaseViewKey, plugView, 0);
    message->setObject(kContextWindowKey, editorWindow, 0);
    if (paramId)
        message->setInt(PluxCtrlInternalEffect::kParamIdAttribute, static_cast<int64>(*paramId));
    else
        message->setInt(PluxCtrlInternalEffect::kGlobalWantedAttribute, 1);
    int32 countAtSeparator = 0;
    for (UView* receiver = plugView->getParent(); receiver; receiver = receiver->getParent()) {
        // Runs before each receiver is asked. If the first one adds two entries to an empty menu,
        // 2 differs from 0, a separator follows and the mark becomes 3; a receiver that adds
        // nothing leaves the count at 3 and brings no second separator.
        if (hostMenu->countItems() != countAtSeparator) {
            hostMenu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
            countAtSeparator = hostMenu->countItems();
        }
        const int32 answer = receiver->handleMessage(message);
        if (answer == kContextMenuComplete || answer == kContextMenuCancel) break;
    }
    message->release();
    // Done after the loop, when the receivers have added their entries.
    menu->updateItemIds();
    return menu;
}
