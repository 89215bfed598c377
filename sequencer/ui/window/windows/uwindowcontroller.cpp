#include "sequencer/ui/window/windows/uwindowcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstring>

CMOBJECT_REGISTER(UWindowController, FController, 0)

UWindowController::UWindowController() {
    createValues();
}

UWindowController::UWindowController(const UWindowController& other)
    : FController(other), windowController(other.windowController) {
    createValues();
}

UWindowController::~UWindowController() {
    for (UValue* value :
         {minimize, maximize, closeValue, static_cast<UValue*>(title), static_cast<UValue*>(opacity)}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

void UWindowController::createValues() {
    minimize = new UValue;
    maximize = new UValue;
    closeValue = new UValue;
    title = new UStringValue;
    opacity = new UIntValue(0, 100);
    minimize->setController(this, kMinimizeTag, false);
    maximize->setController(this, kMaximizeTag, false);
    closeValue->setController(this, kCloseTag, false);
    opacity->setController(this, kOpacityTag, false);
}

UValue* UWindowController::findValue(const char8* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "window.minimize") == 0) return minimize;
    if (std::strcmp(name, "window.maximize") == 0) return maximize;
    if (std::strcmp(name, "window.close") == 0) return closeValue;
    if (std::strcmp(name, "window.title") == 0) return title;
    if (std::strcmp(name, "window.opacity") == 0) return opacity;
    return FController::findValue(name);
}

UWindow* UWindowController::getWindow() const {
    UDesktop* desktop = UDesktop::instance();
    return desktop && windowController ? desktop->findWindowByController(windowController) : nullptr;
}

void UWindowController::readWindowState(UWindow* window) {
    minimize->setValue(window->isMinimized() ? 1 : 0);
    maximize->setValue(window->isMaximized() ? 1 : 0);
}

int32 UWindowController::handleMessage(FMessage* message) {
    if (message->isMessage(WindowMessage::kMaximized) || message->isMessage(WindowMessage::kMinimized) ||
        message->isMessage(WindowMessage::kBeforeOpen)) {
        CmObject* object = message->getObject(WindowMessage::kWindowAttribute);
        if (object && object->isTypeOf("UWindow")) readWindowState(static_cast<UWindow*>(object));
        return 0;
    }
    if (message->isMessage(WindowMessage::kTitle)) {
        if (UWindow* window = getWindow()) title->setString(window->getName().text16());
        return 1;
    }
    return FController::handleMessage(message);
}

void UWindowController::notify(CmObject* sender, int32 message) {
    UWindow* window = getWindow();
    if (!window) {
        FController::notify(sender, message);
        return;
    }
    if (sender == minimize) {
        if (window->getStyle() & UWindow::kMinimizeBox)
            window->setMinimized(minimize->getValue() != 0);
        else
            minimize->setValue(0);
    } else if (sender == maximize) {
        if (window->getStyle() & UWindow::kMaximizeBox)
            window->setMaximized(maximize->getValue() != 0);
        else
            maximize->setValue(0);
    } else if (sender == closeValue) {
        if (closeValue->getValue() != 0) {
            UWindow::postClose(window);
            // The close may still be refused; the value goes back to false so that the next
            // press of the close control is a change again and asks once more.
            closeValue->setValue(0);
        }
    } else if (sender == opacity) {
        if (window->getStyle() & UWindow::kTransparent) window->setOpacity(opacity->plugGetNormalized());
    } else {
        FController::notify(sender, message);
    }
}
