/*
 * Turns mouse presses and the return and enter keys into edits of the switch's value, by mode.
 * Both inputs end in pressHeld, which keeps switch and value alive while loops wait for the mouse:
 * trackPress follows the pointer and lets a press be cancelled by releasing outside, then
 * pressMode acts; a key goes to handleKey instead. Edits go through editTo or the value itself,
 * and notify can turn a non-zero value into a command and reset it. The visual state is worked out
 * from the pressed and hover flags, the mode and the value.
 */
#include "sequencer/ui/controls/buttons/uswitchbase.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/script/uieventcollection.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"

CMOBJECT_REGISTER(USwitchBase, UControl, 0)

namespace {

// The dimmed look of a bitmap: grey factor and alpha factor.
constexpr float kDimGray = 0.5f;
constexpr float kDimAlpha = 0.5f;

// A plain boolean value for a switch made without one; the caller holds the one reference.
UValue* switchOwnValue(UValue* given) {
    // Either way the result carries one reference beyond the control's own, which the constructor
    // gives back. A new value starts at 1, the control makes it 2 and the release leaves 1.
    if (given) {
        given->addRef();
        return given;
    }
    return new UValue;
}

// One step of the UI while a tracking loop waits.
void switchTrackIdle() {
    if (UController* ui = UController::instance()) ui->flushEvents();
}

} // namespace

USwitchBase::USwitchBase() = default;

USwitchBase::USwitchBase(const URect& size, UBitmap* bitmap, uint32 style)
    : USwitchBase(size, nullptr, bitmap, style) {}

USwitchBase::USwitchBase(const URect& size, UValue* value, UBitmap* bitmap, uint32 style)
    : UControl(size, nullptr, switchOwnValue(value), style), bitmap(bitmap) {
    // The control took its own reference; the one made or added for it is given back.
    getValue()->release();
    if (bitmap) bitmap->addRef();
}

USwitchBase::USwitchBase(const USwitchBase& other)
    : UControl(other), bitmap(other.bitmap), dimmedBitmap(other.dimmedBitmap), namedApart(other.namedApart) {
    if (bitmap) bitmap->addRef();
    if (dimmedBitmap) dimmedBitmap->addRef();
}

void USwitchBase::setViewName(const char16* text) {
    namedApart = true;
    UControl::setName(text);
}

USwitchBase::~USwitchBase() {
    if (dimmedBitmap) dimmedBitmap->release();
    if (bitmap) bitmap->release();
}

void USwitchBase::setBitmap(UBitmap* newBitmap) {
    // The dimmed bitmap was made from the old one and would show the wrong picture;
    // getDimmedBitmap makes it again when needed.
    if (dimmedBitmap) {
        dimmedBitmap->release();
        dimmedBitmap = nullptr;
    }
    // Reference first, release second: when the same bitmap is set again, this order keeps it from
    // being destroyed in between.
    if (newBitmap) newBitmap->addRef();
    if (bitmap) bitmap->release();
    bitmap = newBitmap;
    invalidate();
}

void USwitchBase::setBitmapOpacity(int32 alpha) {
    if (!bitmap) return;
    auto* copy = new UBitmap(*bitmap);
    copy->setAlpha(static_cast<double>(alpha) / 255.0);
    setBitmap(copy);
    copy->release();
}

UBitmap* USwitchBase::getDimmedBitmap() {
    if (!dimmedBitmap && bitmap) dimmedBitmap = bitmap->createDesaturated(kDimGray, kDimAlpha);
    return dimmedBitmap;
}

bool USwitchBase::acceptsPlug() const {
    return !hasOption(kDragTransparent);
}

int32 USwitchBase::getVisualState() const {
    // The pressed flag wins over all else. In the three modes tested next, a value above its
    // minimum also looks pressed, and hover comes last, so such a button does not change under the
    // mouse.
    if (flags & kPressed) return kPressedState;
    const uint32 mode = getMode();
    if ((mode == kPush || mode == kOff || mode == kMenu) && getValue()->getValue() > getValue()->getMin())
        return kPressedState;
    if (hasOption(kRollover) && (flags & kMouseOver)) return kHoverState;
    return kNormal;
}

bool USwitchBase::isStepping() const {
    const int32 range = getValue()->getMax() - getValue()->getMin();
    const uint32 mode = getMode();
    // A range of 0 to 3 steps in each mode but kRepeat; a range of 0 to 1 steps only with
    // kIncrement. Otherwise a press goes to the maximum and a release back to the minimum.
    return (mode != kRepeat && range > 1) || (mode == kIncrement && range > 0);
}

bool USwitchBase::isInside(const UPoint& where) const {
    return where.x >= 0 && where.y >= 0 && where.x < getClientWidth() && where.y < getClientHeight();
}

void USwitchBase::redrawNow() {
    redraw();
}

static_assert(int32(USwitchBase::kSwitchOnEvent) == int32(UIEventCollection::kSwitchOn) &&
                  int32(USwitchBase::kSwitchOffEvent) == int32(UIEventCollection::kSwitchOff),
              "the switch fires the collection's events");

void USwitchBase::runEventAction(int32 event) {
    if (UIEventCollection* events = UIEventCollection::find()) events->fire(this, event);
}

void USwitchBase::editTo(int32 number) {
    getValue()->getPlug()->setValueEdited(number);
}

// True means the value took a step and has to stay there, so the callers leave out releaseValue.
// With a range of 0 to 3, presses run 1, 2, 3 and wrap to 0.
bool USwitchBase::pressValue(UValue* value) {
    if (!isStepping()) {
        editTo(value->getMax());
        return false;
    }
    if (value->getValue() == value->getMax())
        editTo(value->getMin());
    else
        value->increment();
    return true;
}

void USwitchBase::releaseValue(UValue* value) {
    // kButton returns with a plain setValue, not as an edit; the other modes edit in both
    // directions.
    if (getMode() == kButton)
        value->setValue(value->getMin());
    else
        editTo(value->getMin());
}

void USwitchBase::notify(CmObject* sender, int32 message) {
    UValue* value = getValue();
    // The value acts as a trigger and is put back to 0 even when no command is set. If that reset
    // notifies again, the test for non-zero stops a second command.
    if (sender == value && message == UValue::kChanged && hasOption(kFireCommand) && value->getValue() != 0) {
        String category, commandName;
        if (getCommand(category, commandName)) {
            category.toMultiByte();
            commandName.toMultiByte();
            auto* command = new GCommand(category.text8(), commandName.text8());
            command->perform(0);
            command->release();
        }
        value->setValue(0);
    }
    UControl::notify(sender, message);
}

bool USwitchBase::onMouseDown(const UPoint& where) {
    return handlePress(where);
}

// Answers whether the mouse was released inside the switch. The press counts as inside from the
// start, and within the loop the switch is redrawn only when the pointer crosses the edge.
bool USwitchBase::trackPress(const UPoint& where) {
    UPoint point = where;
    bool inside = true;
    setPressed(true);
    redrawNow();
    while (isMouseStillDown()) {
        getMouseLocation(point);
        const bool now = isInside(point);
        if (now != inside) {
            inside = now;
            setPressed(inside);
            redrawNow();
        }
        switchTrackIdle();
    }
    setPressed(false);
    return inside;
}

void USwitchBase::waitForRelease(bool repeat) {
    const uint32 pressed = UController::getTickCount();
    uint32 last = pressed;
    bool repeating = false;
    while (isMouseStillDown()) {
        switchTrackIdle();
        if (!repeat) continue;
        const uint32 now = UController::getTickCount();
        // Unsigned subtraction stays right when the tick counter wraps: now 5 and last 0xFFFFFFFB
        // give 10. The first repeat waits for kRepeatDelay, later ones for kRepeatInterval counted
        // from the last repeat.
        if (repeating ? now - last > uint32(kRepeatInterval) : now - pressed > uint32(kRepeatDelay)) {
            repeating = true;
            last = now;
            editTo(getValue()->getMax());
        }
    }
}

void USwitchBase::sendMouseDown() {
    UValue* value = getValue();
    CmObject* controller = value->getController();
    if (!controller || !value->plugIsEnabled()) return;
    auto* message = new FMessage(kSwitchMouseDownMessage);
    message->setInt(kTagKey, value->getTag());
    message->setObject(kValueKey, value, 0);
    message->setObject(kControlKey, this, 0);
    if (getMode() == kPostMessage) {
        FMessenger::instance()->postMessage(controller, message, false, 0);
        return;
    }
    controller->handleMessage(message);
    message->release();
}

void USwitchBase::pressMenu() {
    UValue* value = getValue();
    UPoint corner(0, getClientHeight());
    clientToScreen(corner);
    const bool command = getMode() == kCommandMenu;
    UOptionMenu::popupValueMenu(corner, value, command, false);
    redrawNow();
    if (command) value->setValue(0);
}

void USwitchBase::pressMode(bool tracked, bool bracketed) {
    UValue* value = getValue();
    const uint32 mode = getMode();
    switch (mode) {
    case kOnOff:
        notifyClickHandler();
        if (bracketed) value->beginEdit();
        if (value->getValue() == value->getMin()) {
            runEventAction(kSwitchOnEvent);
            editTo(value->getMax());
        } else {
            runEventAction(kSwitchOffEvent);
            editTo(value->getMin());
        }
        if (bracketed) {
            // The bracket stays open until the mouse is up, so the whole hold lies within one
            // edit.
            redrawNow();
            waitForRelease(false);
            value->endEdit(true);
        }
        return;
    case kOn:
        notifyClickHandler();
        runEventAction(kSwitchOnEvent);
        editTo(value->getMax());
        return;
    case kOff:
        notifyClickHandler();
        runEventAction(kSwitchOffEvent);
        editTo(value->getMin());
        return;
    default:
        break;
    }

    // The modes above have returned already; those from here on look pressed until their action is
    // done, also after trackPress has cleared the flag.
    setPressed(true);
    redrawNow();
    notifyClickHandler();
    if (mode == kMenu || mode == kCommandMenu) {
        pressMenu();
    } else if (mode == kNotify || mode == kPostMessage) {
        sendMouseDown();
        waitForRelease(false);
    } else {
        if (bracketed) value->beginEdit();
        const bool stepping = pressValue(value);
        // After tracking, the mouse is already up and there is nothing to wait for. kRepeat is not
        // tracked, so its repeats run here.
        if (!tracked) waitForRelease(mode == kRepeat);
        // A stepped value stays, and with kFireCommand notify puts the value back to 0 itself. For
        // kPush with a range of 0 to 1 the value goes to 1 and here back to 0.
        if (!stepping && !hasOption(kFireCommand)) releaseValue(value);
        if (bracketed) value->endEdit(true);
    }
    setPressed(false);
}

bool USwitchBase::handlePress(const UPoint& where) {
    UValue* value = getValue();
    if (!value->plugIsEnabled()) return true;
    const UController* ui = UController::instance();
    if (hasOption(kModifiedClick) && (!ui || ui->getModifiers() == 0)) return false;
    if (hasOption(kDragTransparent))
        if (UController* controller = UController::instance(); controller && controller->isDragStarted())
            return false;
    return pressHeld(&where);
}

bool USwitchBase::pressHeld(const UPoint* where) {
    UValue* value = getValue();
    // The loops below run the idle step, which could close the window holding the switch.
    addRef();
    value->addRef();
    bool handled = true;
    if (getPopupTemplateName()) {
        setPressed(true);
        handled = openPopupTemplate();
        setPressed(false);
    } else if (!where) {
        handled = handleKey();
    } else {
        const bool bracketed = value->hasBracketedEdits();
        // Bracketed edits are not tracked, because pressMode itself has to hold the bracket open
        // while the mouse is down.
        const bool tracking = !hasOption(kImmediate) && !hasOption(kClickThrough) && !bracketed;
        const uint32 mode = getMode();
        // The excluded modes act at the press; tracked ones act after a release inside.
        const bool tracked = tracking && mode != kOff && mode != kMenu && mode != kCommandMenu &&
                             mode != kRepeat && mode != kNotify && mode != kPostMessage;
        if (tracked && !trackPress(*where)) {
            redrawNow();
        } else {
            pressMode(tracked, bracketed);
            redrawNow();
            // With kClickThrough the switch acts and yet answers false, unless kModifiedClick is
            // set too.
            handled = !(hasOption(kClickThrough) && !hasOption(kModifiedClick));
        }
    }
    value->release();
    // This may destroy the switch, so only the local result is used after it.
    release();
    return handled;
}

bool USwitchBase::onMouseMove(const UPoint&) {
    return true;
}

bool USwitchBase::onMouseEnter(const UPoint&) {
    if (!hasOption(kRollover)) return false;
    setMouseOver(true);
    return true;
}

bool USwitchBase::onMouseExit(const UPoint&) {
    if (hasOption(kRollover)) setMouseOver(false);
    return true;
}

bool USwitchBase::handleKey() {
    UValue* value = getValue();
    const bool bracketed = value->hasBracketedEdits();
    switch (getMode()) {
    case kOnOff:
        notifyClickHandler();
        if (bracketed) value->beginEdit();
        editTo(value->getValue() == value->getMin() ? value->getMax() : value->getMin());
        if (bracketed) {
            redrawNow();
            UController::sleep(kKeyPressTime);
            value->endEdit(true);
        }
        return true;
    case kPush:
    case kOn:
    case kButton:
    case kRepeat: {
        setPressed(true);
        redrawNow();
        if (bracketed) value->beginEdit();
        const bool stepping = pressValue(value);
        // A key press has no release to wait for here; the fixed pause stands in for the time a
        // mouse button would be held and lets the pressed look be seen.
        UController::sleep(kKeyPressTime);
        if (!stepping) releaseValue(value);
        if (bracketed) value->endEdit(true);
        setPressed(false);
        redrawNow();
        return true;
    }
    case kNotify:
    case kPostMessage: {
        setPressed(true);
        redrawNow();
        const uint32 started = UController::getTickCount();
        sendMouseDown();
        // The time the controller took counts towards the pause; if it already used up
        // kKeyPressTime, no sleep follows.
        const int32 passed = static_cast<int32>(UController::getTickCount() - started);
        if (passed < kKeyPressTime) UController::sleep(kKeyPressTime - passed);
        setPressed(false);
        redrawNow();
        return true;
    }
    default:
        return true;
    }
}

bool USwitchBase::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != UKeyCode::kReturn && key.virtualKey != UKeyCode::kEnter) return false;
    if (!getValue()->plugIsEnabled()) return true;
    return pressHeld(nullptr);
}

void USwitchBase::drawFocus(bool focused) {
    if (!getValue()->plugIsEnabled()) return;
    if (!focused) {
        redrawRect(URect(FRect(0, 0, getClientWidth(), getClientHeight())));
        return;
    }
    UDrawPort port(this);
    UPen pen(0);
    pen.setStyle(UPen::kDotted);
    port.setPen(pen);
    const bool down = (flags & kPressed) != 0 || getValue()->getValue() != 0;
    // The dotted frame keeps its size and moves one pixel right and down with a pressed or
    // non-zero switch: at client width 40 it spans 3 to 36 when up and 4 to 37 when down.
    const int32 inset = down ? 4 : 3;
    const int32 outset = down ? 3 : 4;
    port.frameRect(URect(FRect(inset, inset, getClientWidth() - outset, getClientHeight() - outset)));
}

void USwitchBase::removed(UView* parent) {
    if (hasOption(kRollover)) setMouseOver(false);
    if (hasOption(kOffOnRemove)) getValue()->setValue(getValue()->getMin());
    UControl::removed(parent);
}
