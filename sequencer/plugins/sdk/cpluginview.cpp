#include "sequencer/plugins/sdk/cpluginview.h"

#include "sequencer/plugins/sdk/editcontroller.h"

CPluginView::CPluginView(const ViewRect* initial) {
    if (initial) rect = *initial;
}

tresult CPluginView::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxPlugView)
    return Plux::FObject::queryInterface(iid, obj);
}

// The base keeps whatever parent it is given and makes no native content of its own, so it can
// attach to a parent of any kind; an editor that draws natively answers for its own kinds. Were
// the answer "not implemented", the host would refuse the editor, as it hosts only an editor that
// says yes to its platform type.
tresult CPluginView::isPlatformTypeSupported(const char8*) {
    return kResultOk;
}

tresult CPluginView::attached(void* parentWindow, const char8*) {
    parent = parentWindow;
    parentAttached();
    return kResultOk;
}

tresult CPluginView::removed() {
    parent = nullptr;
    parentRemoved();
    return kResultOk;
}

tresult CPluginView::onWheel(float) {
    return kResultFalse;
}

tresult CPluginView::onKeyDown(char16, int16, int16) {
    return kResultFalse;
}

tresult CPluginView::onKeyUp(char16, int16, int16) {
    return kResultFalse;
}

tresult CPluginView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult CPluginView::onSize(ViewRect* newSize) {
    if (newSize) rect = *newSize;
    return kResultOk;
}

tresult CPluginView::onFocus(bool) {
    return kResultFalse;
}

tresult CPluginView::setFrame(IPluxPlugFrame* hostFrame) {
    frame = hostFrame;
    return kResultOk;
}

tresult CPluginView::canResize() {
    return kResultFalse;
}

tresult CPluginView::checkSizeConstraint(ViewRect*) {
    return kResultFalse;
}

ControllerEditorView::ControllerEditorView(Plux::EditController* owner, const ViewRect* rect)
    : CPluginView(rect), controller(owner) {
    if (controller) controller->addRef();
}

ControllerEditorView::~ControllerEditorView() {
    if (controller) {
        controller->editorDestroyed(this);
        controller->release();
    }
}

void ControllerEditorView::parentAttached() {
    if (controller) controller->editorAttached(this);
}

void ControllerEditorView::parentRemoved() {
    if (controller) controller->editorRemoved(this);
}
