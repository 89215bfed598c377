#include "sequencer/ui/views/ubaseview.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UBaseView, UView, 0)

UBaseView::UBaseView() : sizeLimits(FRect(-1, -1, 10000, 10000)) {}

UBaseView::UBaseView(const URect& frame, uint32 style, const char16* title)
    : UView(frame, title), windowStyle(style), sizeLimits(FRect(-1, -1, 10000, 10000)) {}

UBaseView::UBaseView(const UBaseView& other)
    : UView(other), windowStyle(other.windowStyle), openState(other.openState),
      settingsName(other.settingsName), settingsVersion(other.settingsVersion), helpKey(other.helpKey),
      controller(other.controller), templateName(other.templateName), sizeLimits(other.sizeLimits.rect),
      savedSize(other.savedSize), savedPosition(other.savedPosition),
      viewFlags(other.viewFlags & ~kOwnBackground), scheme(other.scheme) {
    if (controller) controller->addRef();
}

UBaseView::~UBaseView() {
    removeAllSubViews();
    if (controller) controller->release();
}

void UBaseView::closeWindow() {}
void UBaseView::setHelpKey(const char16* key) {
    helpKey.assign(key ? key : u"");
}
bool UBaseView::storeAttributes(FAttributes&) {
    return true;
}
bool UBaseView::restoreAttributes(FAttributes&) {
    return true;
}
int32 UBaseView::handleMessage(FMessage*) {
    return 0;
}
bool UBaseView::show() {
    return UView::show();
}
bool UBaseView::hide() {
    return UView::hide();
}
UScheme* UBaseView::getScheme() const {
    return scheme ? scheme : UView::getScheme();
}
const UBrush* UBaseView::getBackgroundBrush(UView* requester) const {
    return UView::getBackgroundBrush(requester);
}
bool UBaseView::onMouseDown(const UPoint& where) {
    return UView::onMouseDown(where);
}
void UBaseView::setName(const char16* text) {
    UView::setName(text);
}
bool UBaseView::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    return UView::setSubViewSize(subView, frame, invalidate);
}
bool UBaseView::constrainSize(URect& client) {
    return UView::constrainSize(client);
}
void UBaseView::removed(UView* p) {
    UView::removed(p);
}
void UBaseView::attached(UView* p) {
    UView::attached(p);
}
void UBaseView::setController(FUnknown* object) {
    if (object == controller) return;
    if (controller) controller->release();
    controller = object;
    if (controller) controller->addRef();
}
UWindow* UBaseView::getSoleWindow() const {
    return nullptr;
}
void UBaseView::setPosition(const UPoint&) {}
void UBaseView::getPosition(UPoint&) const {}
void UBaseView::setSize(const UPoint&) {}
void UBaseView::getSize(UPoint&) const {}
void UBaseView::setSizeLimits(const URect& limits) {
    sizeLimits.rect = limits.rect;
}
void UBaseView::setBackground(const UBrush&) {}
void UBaseView::setSchemeReference(UScheme* s) {
    scheme = s;
}
void UBaseView::setTemplateName(const char16* text) {
    templateName.assign(text ? text : u"");
}
void UBaseView::setSettingsName(const char16* text) {
    settingsName.assign(text ? text : u"");
}
void UBaseView::setViewFlags(uint32 bits, bool on) {
    viewFlags = on ? viewFlags | bits : viewFlags & ~bits;
}
int32 UBaseView::getMonitorAttribute() const {
    return -1;
}
void UBaseView::setMonitorAttribute(int32) {}
bool UBaseView::saveState(int32, bool) {
    return false;
}
int32 UBaseView::readSavedState(int32 fallback) const {
    return fallback;
}
void UBaseView::setWindowStateRestored(bool) {}
void UBaseView::setFocusControllerEnabled(bool state) {
    setViewFlags(kFocusController, state);
}
bool UBaseView::takeWindowFocus() {
    return false;
}
void UBaseView::bringWindowToFront() {}
void UBaseView::setSavedGeometry(const UPoint& position, const UPoint& size) {
    savedPosition = position;
    savedSize = size;
}
void UBaseView::deriveSettingsName() {}
void UBaseView::addContextMenuEntries(UMenu*) {}
int32 UBaseView::onContextMenuSelect(int32) {
    return 0;
}
int32 UBaseView::forwardToController(FMessage*) {
    return 0;
}
FUnknown* UBaseView::getOwnController() const {
    return nullptr;
}
void UBaseView::dropFocusController() {}
