/*
 * Hosts a plug-in editor with an optional header, keeps its own size fitted to both, and offers a
 * context menu entry that swaps the plug-in's editor for the generic one and back. A size change
 * of the editor subview triggers a new layout; the menu choice comes back as a message and is
 * written to the device's generic editor value.
 */
#include "sequencer/plugins/editor/plugtopbaseview.h"

#include "sequencer/base/objects/metaclass.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(PlugTopBaseView, UBaseView, 0)

namespace {

FTranslatedString kToGenericEditor = {u"Switch to Generic Editor", nullptr};
FTranslatedString kToPluginEditor = {u"Switch to Plug-in Editor", nullptr};

// Gives null for a missing controller or one of another type, which makes handleMessage leave the
// message to the base class.
PluxCtrlEffect* deviceOf(FUnknown* controller) {
    CmObject* object = controller ? castToCmObject(controller) : nullptr;
    return object && object->isTypeOf("PluxCtrlEffect", true) ? static_cast<PluxCtrlEffect*>(object)
                                                              : nullptr;
}

} // namespace

// A single subview is the editor itself; from two on, the editor is the one at index 1.
UView* PlugTopBaseView::getEditor() const {
    const int32 count = countSubViews();
    if (count == 0) return nullptr;
    return getSubViewAt(count >= 2 ? 1 : 0);
}

void PlugTopBaseView::layoutContent() {
    // Resizing the header or this view can lead back into this method through setSubViewSize, so
    // the flag stops nested runs until the sizes are set.
    if (layingOut) return;
    layingOut = true;
    UView* editor = getEditor();
    UView* header = getHeader();
    if (header && editor) {
        const FRect& e = editor->getFrameRect().rect;
        FRect h = header->getFrameRect().rect;
        if (h.getWidth() != e.getWidth()) {
            h.right = h.left + e.getWidth();
            header->setSize(URect(h), true);
        }
    }
    // The size of the content: as wide and as high as the subviews reach.
    int32 right = 0, bottom = 0;
    // These are edges, not summed sizes: a header reaching 640 by 24 and an editor reaching 640 by
    // 424 give a view of 640 by 424.
    for (int32 i = 0; i < countSubViews(); ++i) {
        const FRect& r = getSubViewAt(i)->getFrameRect().rect;
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    const FRect& own = getFrameRect().rect;
    if (own.getWidth() != right || own.getHeight() != bottom) setSize(UPoint(right, bottom));
    layingOut = false;
}

bool PlugTopBaseView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    // The base class applies the frame first, because the layout reads the editor's new width from
    // it.
    const bool done = UBaseView::setSubViewSize(subView, frame, invalidate);
    if (subView == getEditor() && !layingOut) layoutContent();
    return done;
}

int32 PlugTopBaseView::handleMessage(FMessage* message) {
    PluxCtrlEffect* device = message ? deviceOf(getController()) : nullptr;
    if (!device || !device->isGenericEditorAllowed()) return UBaseView::handleMessage(message);
    UValue* generic = device->getGenericEditorValue();
    if (message->isMessage(kContextMenuMessage)) {
        CmObject* object = message->getObject(kContextMenuKey);
        if (!object || !object->isTypeOf("UMenu", true) || !generic->plugIsEnabled())
            return UBaseView::handleMessage(message);
        auto* menu = static_cast<UMenu*>(object);
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        // A value other than the minimum counts as generic, and the entry then names the plug-in's
        // editor as the target.
        const bool isGeneric = generic->getValue() != generic->getMin();
        menu->addItem(String(FTranslatedString::get(isGeneric ? kToPluginEditor : kToGenericEditor)),
                      kSwitchEditorTag, this);
        // The ancestors add their entries too.
        return 2;
    }
    if (message->isMessage(UMenuItem::kSelectMessage) &&
        message->getInt(UMenuItem::kTagAttribute) == kSwitchEditorTag) {
        // Toggles between the two ends of the value's range: from the minimum to the maximum, from
        // anything else back to the minimum.
        generic->setValue(generic->getValue() != generic->getMin() ? generic->getMin() : generic->getMax());
        // As the switch's own edit: the device swaps the editors (this view goes with its window).
        generic->valueEdited();
        return 1;
    }
    return UBaseView::handleMessage(message);
}
