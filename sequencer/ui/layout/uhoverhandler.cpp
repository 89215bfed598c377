/*
 * Turns a repeating timer into hover tracking for the pads of one window. A timer message runs
 * poll, which asks takesPart whether the window may hover, reads the mouse and hands the point to
 * trackAll; pollAt joins the same path with a given point. trackAll updates the pads first and
 * only then starts entries and leaves, so both rest on one consistent set of states. Pads are held
 * as plain pointers and have to be removed before they die.
 */
#include "sequencer/ui/layout/uhoverhandler.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

HoverHandler::HoverHandler(UWindow* window) : window(window) {
    pollTimer = new UTimer(this, kPollTimerId, kPollMs);
    UEventHandlerRegistry::addHandler(&events, window);
}

HoverHandler::~HoverHandler() {
    // Null when onWindowOpened has already stopped the timer at the close of the window.
    if (pollTimer) UTimer::stop(pollTimer);
    UEventHandlerRegistry::removeHandler(&events);
}

HoverHandler* HoverHandler::forWindow(UWindow* window, bool create) {
    if (!window) return nullptr;
    // An object of another type under the key gives null even with create, so the entry is not
    // replaced.
    if (FStringIDAttribute* kept = findAttributeValue(*window->getAttributeList(), kAttributeKey))
        if (CmObject* object = kept->getObject())
            return object->isTypeOf("HoverHandler") ? static_cast<HoverHandler*>(object) : nullptr;
    if (!create) return nullptr;
    auto* made = new HoverHandler(window);
    // The list takes over the reference.
    if (!setAttributeValueObject(window->getAttributeList(), kAttributeKey, made, 1)) {
        // The release ends the handler, whose destructor stops the timer and unregisters the
        // events.
        made->release();
        return nullptr;
    }
    return made;
}

void HoverHandler::addPad(UHoverPad* pad) {
    if (pad && std::find(pads.begin(), pads.end(), pad) == pads.end()) pads.push_back(pad);
}

void HoverHandler::removePad(UHoverPad* pad) {
    const auto it = std::find(pads.begin(), pads.end(), pad);
    if (it != pads.end()) pads.erase(it);
}

int32 HoverHandler::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UTimer::kTimerMessage)) return 0;
    poll();
    return 1;
}

void HoverHandler::resetAll() {
    // A reset may set values whose change reaches the list; go over a copy.
    const std::vector<UHoverPad*> all = pads;
    for (UHoverPad* pad : all) pad->resetHover();
}

// The first test that applies decides: a minimized window resets its pads even during text
// editing, while an open menu freezes them before an inactive application could reset them.
bool HoverHandler::takesPart(bool& frozen) {
    frozen = false;
    if (window->getWindowType() == UWindow::kRender || window->isMinimized()) {
        resetAll();
        return false;
    }
    UDesktop* desktop = UDesktop::instance();
    if (desktop) {
        const UView* editing = desktop->getEditingView();
        if (editing && editing->isTypeOf("UTextEdit")) {
            frozen = true;
            return false;
        }
    }
    // Only windows of type 0 have to be front and active; the other types that get this far hover
    // without it.
    if (window->getWindowType() == 0 &&
        (!desktop || !desktop->isFrontOfType(window) || desktop->getActiveWindow() != window)) {
        resetAll();
        return false;
    }
    const UController* ui = UController::instance();
    if (ui && ui->menuTracking) {
        frozen = true;
        return false;
    }
    if (!ui || !ui->isApplicationActive()) {
        resetAll();
        return false;
    }
    return true;
}

void HoverHandler::poll() {
    bool frozen = false;
    if (!takesPart(frozen)) return;
    UPoint p(0, 0);
    bool pressed = false;
    // With a button held the controller gives a screen position, which may lie outside the window,
    // so a drag beyond its edge is still tracked.
    if (window->getMouseButtons() != 0) {
        if (const UController* ui = UController::instance()) ui->getMousePosition(p);
        window->screenToClient(p);
        pressed = true;
    } else if (!window->getMousePosition(p)) {
        resetAll();
        return;
    }
    trackAll(p, pressed);
}

void HoverHandler::pollAt(const UPoint& p, bool pressed) {
    bool frozen = false;
    if (takesPart(frozen)) trackAll(p, pressed);
}

void HoverHandler::trackAll(const UPoint& p, bool pressed) {
    if (!pressed &&
        !(p.x >= 0 && p.y >= 0 && p.x < window->getClientWidth() && p.y < window->getClientHeight())) {
        resetAll();
        return;
    }
    // A resting mouse needs no new pass, but a press at an unmoved point must still reach the
    // pads.
    if (p.x == lastPoint.x && p.y == lastPoint.y && !pressed) return;
    lastPoint = FPoint(p.x, p.y);
    const std::vector<UHoverPad*> all = pads;
    for (UHoverPad* pad : all) pad->track(p, pressed);
    std::vector<const UValue*> held;
    for (UHoverPad* pad : all) {
        if (!(pad->getHoverState() & UHoverPad::kInside)) continue;
        if (!pad->isHovering()) pad->startEntry();
        held.push_back(pad->getValue());
    }
    // Leaves wait until held is complete. When the mouse goes from pad A to pad B with the same
    // value, B has put that value into held and A starts no leave, whatever their order in the
    // list.
    for (UHoverPad* pad : all) {
        if (pad->getHoverState() & UHoverPad::kInside) continue;
        if (std::find(held.begin(), held.end(), pad->getValue()) == held.end() && pad->isHovering())
            pad->startLeave();
    }
}

void HoverHandler::WindowEvents::onWindowOpened(UWindow* closed, bool opened) {
    if (opened || closed != owner->window || !owner->pollTimer) return;
    UTimer::stop(owner->pollTimer);
    owner->pollTimer = nullptr;
}

void HoverHandler::WindowEvents::onApplicationActivated(bool active) {
    if (!active) owner->resetAll();
}
