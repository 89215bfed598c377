/*
 * Holds the process-wide desktop pointer, the list of views that get idle calls and the window
 * under the mouse. The constructor claims the pointer when it is free and the destructor gives it
 * up. Views enter and leave the idle list through `enableIdle`, and `onIdle` hands the time it
 * receives to the views on that list. The window lookups, whether by filter, controller, model or
 * view name, answer null or false without reading any state, so callers need a path for no result.
 */
#include "sequencer/ui/window/udesktop.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"

CMOBJECT_REGISTER_ABSTRACT(UDesktop, UWindow, 0)

namespace {

// A plain pointer without ownership: nothing here deletes the desktop it points to.
UDesktop* current = nullptr;

} // namespace

UDesktop::UDesktop() {
    // With desktop A alive, making B leaves A as the instance. B is not remembered anywhere, so it
    // does not take over later.
    if (!current) current = this;
}

UDesktop::~UDesktop() {
    // The comparison lets a second desktop go away without clearing the pointer to the first. Once
    // the first is gone the pointer is null, and the next desktop constructed claims it.
    if (current == this) current = nullptr;
}

UDesktop* UDesktop::instance() {
    return current;
}

tresult UDesktop::queryInterface(const TUID& iid, void** obj) {
    // Names FObject directly, so the call does not pass through UWindow or UView.
    return FObject::queryInterface(iid, obj);
}

int32 UDesktop::handleMessage(FMessage*) {
    return 1;
}

void UDesktop::registerWindow(UWindow*) {}
bool UDesktop::unregisterWindow(UWindow*) {
    return true;
}
bool UDesktop::hasWindow(UWindow*) const {
    return false;
}
UWindow* UDesktop::getWindowAt(int32) const {
    return nullptr;
}
void UDesktop::moveToFront(UWindow*) {}
void UDesktop::moveToBack(UWindow*) {}
UWindow* UDesktop::findWindow(UWindowFilter&) const {
    return nullptr;
}
bool UDesktop::collectWindows(UWindowFilter&, CmContainer*) const {
    // The container stays as it was passed in, including entries from an earlier call, so test the
    // result and not its count.
    return false;
}
UWindow* UDesktop::findWindowOfType(int32) const {
    return nullptr;
}
bool UDesktop::isFrontOfType(UWindow*) const {
    return false;
}
UWindow* UDesktop::findWindowByController(FUnknown*) const {
    return nullptr;
}
UWindow* UDesktop::findWindowByControllerClass(const char8*) const {
    return nullptr;
}
bool UDesktop::collectWindowsByControllerClass(const char8*, CmContainer*) const {
    return false;
}
bool UDesktop::collectWindowsOfClass(const char8*, CmContainer*) const {
    return false;
}
UWindow* UDesktop::findWindowByViewName(const ConstString&) const {
    return nullptr;
}
UWindow* UDesktop::findWindowByModel(const char8*, CmObject*) const {
    return nullptr;
}
UWindow* UDesktop::findWindowByModels(const char8*, CmObject*) const {
    return nullptr;
}
UWindow* UDesktop::findWindowByNameAndModel(const char8*, CmObject*) const {
    return nullptr;
}
bool UDesktop::collectWindowsByModel(const char8*, CmContainer*, CmObject*) const {
    return false;
}
bool UDesktop::collectWindowsByModels(const char8*, CmContainer*, CmObject*) const {
    return false;
}
void UDesktop::collectSubViewsOfClass(const char8*, CmContainer*, bool) const {}
bool UDesktop::closeAllWindows() {
    return true;
}
bool UDesktop::closeWindows(UWindowFilter&) {
    return false;
}
bool UDesktop::isClosing() const {
    return false;
}
void UDesktop::setMouseWindow(UWindow* window) {
    // Null is accepted and clears the pointer; the null test must come before the type query. A
    // window of type 8 is ignored and the previous one stays: with A stored, passing such a window
    // keeps A.
    if (window == mouseWindow || (window && window->getWindowType() == 8)) return;
    mouseWindow = window;
}
void UDesktop::setCaptureWindow(UWindow*) {}
void UDesktop::windowActivated(UWindow*, bool) {}
void UDesktop::beginModalSection() {}
void UDesktop::endModalSection() {}
bool UDesktop::isModal() const {
    return false;
}
void UDesktop::setDesktopFlag(uint32, bool) {}
bool UDesktop::hasDesktopFlag(uint32) const {
    return false;
}
UView* UDesktop::getFocusView() const {
    return focusViewRef.get();
}
void UDesktop::setFocusView(UView*) {}
void UDesktop::focusView(UView*) {}
bool UDesktop::activateFocusOf(UWindow*) {
    return false;
}
void UDesktop::restoreFocus() {}
void UDesktop::clearFocusView() {}
UView* UDesktop::getLastFocusView() const {
    return lastFocusView.get();
}
void UDesktop::endEditing(UWindow*) {}
void UDesktop::forgetView(UView* view) {
    UWindow::forgetView(view);
}
bool UDesktop::navigateFocus(bool, bool, int32, int32) {
    return false;
}
bool UDesktop::onNavigationKey(const UKeyCode&) {
    return false;
}
void UDesktop::enableIdle(UView* view, bool on) {
    if (!view) return;
    if (on) {
        // The identity test keeps a view in the list at most once, so enabling it twice still
        // gives it one onIdle per step.
        if (!idleViews.containsIdentical(view)) idleViews.append(view);
    } else {
        idleViews.removeObject(view);
    }
}
bool UDesktop::isIdleEnabled(const UView* view) const {
    // The cast only satisfies the lookup's parameter type; the view is compared by identity.
    return idleViews.containsIdentical(const_cast<UView*>(view));
}
void UDesktop::onIdle(int64 now) {
    if (idleViews.count() == 0) return;
    // A view may leave the list, or make another leave it, from its own onIdle: walk a copy and
    // skip the views that left on the way.
    CmArray views(idleViews);
    for (int32 i = 0; i < views.count(); ++i) {
        auto* view = static_cast<UView*>(views.at(i));
        // Asks the live list, not the copy. With A, B and C listed, if A's onIdle disables B, the
        // copy still yields B but this test skips it and C is next. A view enabled during the walk
        // is not in the copy and waits for the next step.
        if (idleViews.containsIdentical(view)) view->onIdle(now);
    }
}
bool UDesktop::routeWheel(double, double, const UPoint&, UWindow*, int32) {
    return false;
}
UView* UDesktop::getWheelTarget() const {
    return wheelTarget.get();
}
bool UDesktop::activate(bool) {
    return true;
}
bool UDesktop::getMouseLocation(UPoint&) {
    return false;
}
bool UDesktop::getMousePosition(UPoint& out) {
    // On false `out` keeps the caller's value, so check the result before using the point.
    return getMouseLocation(out);
}
bool UDesktop::onDragEnter(UDragPack*) {
    return true;
}
bool UDesktop::onDragLeave(UDragPack*) {
    return true;
}
bool UDesktop::onDragOver(UDragPack*) {
    return false;
}
int32 UDesktop::onDrop(UDragPack*) {
    return 0;
}
void UDesktop::close() {}

void UDesktop::WeakView::set(UView* view) {
    target = view;
}
void UDesktop::WeakView::update(FUnknown*, int32) {}

IValuePlug* UDesktop::AutomationPart::getValueAtMouse() {
    return nullptr;
}
IWindow* UDesktop::AutomationPart::getFrontDocumentWindow() {
    return nullptr;
}
IWindow* UDesktop::AutomationPart::getFrontPanel() {
    return nullptr;
}
tresult UDesktop::AutomationPart::findValueAtMouse(IValuePlug**, IString*) {
    return kResultFalse;
}
tresult UDesktop::AutomationPart::getMousePosition(int32*, int32*) {
    return kResultFalse;
}
tresult UDesktop::AutomationPart::setMousePosition(int32, int32) {
    return kResultOk;
}
IValuePlug* UDesktop::findValueAtMouse(bool, String*) {
    return nullptr;
}
bool UDesktop::sendWheel(UView*, FMessage*, FMessage*) {
    return false;
}
void UDesktop::clearWindowRoles(UWindow*) {}
