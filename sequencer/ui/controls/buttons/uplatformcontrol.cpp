/*
 * Keeps a view and a platform control in step. The view is the lasting side: it holds the state,
 * while the platform control is created in attached and released in removed, in the destructor or
 * before a new one is made. Each override runs the base handling first where it has one to run,
 * then passes the result on if a platform control exists, so changes made while detached are
 * simply stored. The check box and radio button add value ownership, the Space key and sizing to
 * the title.
 */
#include "sequencer/ui/controls/buttons/uplatformcontrol.h"
#include "sequencer/ui/views/uviewattach.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mscontrol.h"

CMOBJECT_REGISTER(UPlatformControl, UControl, 0)
CMOBJECT_REGISTER(UPlatformCheckBox, UPlatformControl, 0)
CMOBJECT_REGISTER(UPlatformRadioButton, UPlatformControl, 0)

namespace {

// A plain on/off value for a box made without one; the caller holds the one reference.
UValue* ownBooleanValue(UValue* given) {
    return given ? given : new UValue;
}

// The construction's reference on a value made here goes once the control holds its own.
void dropOwnValue(UValue* given, UValue* made) {
    if (!given && made) made->release();
}

} // namespace

UPlatformControl::UPlatformControl() {
    // The platform control is placed in window coordinates, so a change in an ancestor can shift
    // it even when this view's own frame stays the same.
    setWantsAncestorSize(true);
    setWantsAncestorMove(true);
}

UPlatformControl::UPlatformControl(const URect& frame, const char16* title, UValue* value, uint32 style)
    : UControl(frame, title, value, style) {
    setWantsAncestorSize(true);
    setWantsAncestorMove(true);
}

UPlatformControl::UPlatformControl(const UPlatformControl& other) : UControl(other) {
    setWantsAncestorSize(true);
    setWantsAncestorMove(true);
}

UPlatformControl::~UPlatformControl() {
    dropPlatform();
}

void UPlatformControl::notify(CmObject* sender, int32 message) {
    UControl::notify(sender, message);
    // Only the control's own value is passed on; messages from other senders stop at the base
    // class.
    if (platform && sender == getValue()) platform->setValue(getValue());
}

void UPlatformControl::setValue(UValue* newValue) {
    UControl::setValue(newValue);
    if (platform) platform->setValue(getValue());
}

bool UPlatformControl::drawSubViews(const URect& update) {
    if (MsControl* control = MsControl::cast(platform)) {
        UDrawPort port(this);
        control->draw(port);
    }
    return UControl::drawSubViews(update);
}

bool UPlatformControl::onMouseDown(const UPoint& where) {
    if (MsControl* control = MsControl::cast(platform)) {
        // The click may close the window holding the control.
        addRef();
        // The result is kept in a local because the release below may delete this view.
        const bool handled = control->mouseDown(where);
        release();
        return handled;
    }
    return UControl::onMouseDown(where);
}

void UPlatformControl::setEnabled(bool enabled) {
    UControl::setEnabled(enabled);
    // The state is read back after the base call, so the platform control gets what the view
    // settled on and not the raw argument.
    if (platform) platform->setEnabled(isEnabled());
}

void UPlatformControl::setViewEnabled(bool enabled) {
    // The flag has the opposite sense to the argument, and an unchanged state ends here.
    // UView::setEnabled is called directly, so UControl's handling in setEnabled above is
    // bypassed.
    if (((flags & kDisabled) == 0) == enabled) return;
    UView::setEnabled(enabled);
    if (platform) platform->setEnabled((flags & kDisabled) == 0);
}

void UPlatformControl::onFocusGained() {
    UControl::onFocusGained();
    if (platform && getValue()->plugIsEnabled()) platform->takeFocus();
}

void UPlatformControl::onFocusLost() {
    UControl::onFocusLost();
    if (platform) platform->releaseFocus();
}

void UPlatformControl::setName(const char16* text) {
    UControl::setName(text);
    if (platform) platform->setTitle(getName().text16());
}

URect UPlatformControl::windowRect() const {
    UPoint topLeft(0, 0);
    // A client origin at (30, 50) in the window with a client area of 100 by 20 gives the
    // rectangle 30, 50, 130, 70.
    clientToWindow(topLeft);
    return URect(FRect(topLeft.x, topLeft.y, topLeft.x + getClientWidth(), topLeft.y + getClientHeight()));
}

bool UPlatformControl::moved() {
    if (platform) platform->setFrame(windowRect());
    return true;
}

bool UPlatformControl::resized(const URect&) {
    if (platform) platform->setFrame(windowRect());
    return true;
}

void UPlatformControl::ancestorSized() {
    if (platform) platform->setFrame(windowRect());
}

void UPlatformControl::removed(UView* parent) {
    dropPlatform();
    UControl::removed(parent);
}

void UPlatformControl::attached(UView* parent) {
    UWindow* window = getWindow();
    if (!window) return;
    if (window->getStyle() & UWindow::kNoActivate) setFocusable(false);
    // Dropping first means that attaching again never leaves two platform controls. The value and
    // disabled flag may have changed while there was none to tell, so both are passed to the new
    // one.
    dropPlatform();
    platform = MsControl::create(this, windowRect());
    if (!platform) return;
    platform->setValue(getValue());
    if (flags & kDisabled) platform->setEnabled(false);
    UControl::attached(parent);
}

int32 UPlatformControl::titleWidth() const {
    if (getName().isEmpty()) return 0;
    // The measurement starts from the current frame. A failed one returns 0, which both
    // sizeToContent versions take as "leave the frame alone".
    URect measured(getFrameRect());
    // The platform layer measures in the dialog scheme's label font and adds the box's room.
    if (!MsControl::getPreferredSize(const_cast<UPlatformControl*>(this), measured)) return 0;
    return measured.rect.getWidth();
}

void UPlatformControl::applyFrame(const URect& rect) {
    if (rect.rect == getFrameRect().rect) return;
    if (UView* up = getParent())
        up->setSubViewSize(this, rect, true);
    else
        setSize(rect, false);
}

void UPlatformControl::dropPlatform() {
    if (!platform) return;
    IPlatformControl* gone = platform;
    // The field is cleared before the release, so anything that calls back into this view
    // meanwhile finds no platform control.
    platform = nullptr;
    gone->release();
}

// --- check box ---------------------------------------------------------------------------------

UPlatformCheckBox::UPlatformCheckBox() = default;

UPlatformCheckBox::UPlatformCheckBox(const URect& frame, UValue* value, const char16* title)
    : UPlatformControl(frame, title, ownBooleanValue(value), 0) {
    // This releases only a value made in the initialiser above; a value passed in by the caller
    // keeps its count.
    dropOwnValue(value, getValue());
    setFocusable(true);
    sizeToContent(0, 0);
}

bool UPlatformCheckBox::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != UKeyCode::kSpace) return false;
    // Space toggles the box only inside a modal dialog.
    UWindow* window = getWindow();
    if (!window || !window->isTypeOf("UModalDialog")) return false;
    UValue* value = getValue();
    // The edit notifies others, who may let go of the value, so a reference is held until it is
    // done.
    value->addRef();
    // Anything other than the minimum goes to the minimum: in a range of 0 to 10, a value of 4
    // becomes 0, and the next Space makes it 10.
    value->setValueWith(value->getValue() == value->getMin() ? value->getMax() : value->getMin(), true);
    value->release();
    return true;
}

void UPlatformCheckBox::sizeToContent(int32, int32) {
    const int32 width = titleWidth();
    if (!width) return;
    FRect next = getFrameRect().rect;
    // A left edge of 10 and a title width of 75 put the right edge at 85.
    next.right = next.left + width;
    applyFrame(URect(next));
}

// --- radio button ------------------------------------------------------------------------------

UPlatformRadioButton::UPlatformRadioButton() = default;

UPlatformRadioButton::UPlatformRadioButton(const URect& frame, UValue* value, const char16* title)
    : UPlatformControl(frame, title, ownBooleanValue(value), kRadioStyle) {
    dropOwnValue(value, getValue());
    setFocusable(true);
    sizeToContent(0, 0);
}

bool UPlatformRadioButton::onKeyDown(const UKeyCode& key) {
    if (key.virtualKey != UKeyCode::kSpace) return false;
    UValue* value = getValue();
    value->addRef();
    // The maximum is set whatever the current value, so Space cannot clear a chosen button. Unlike
    // the check box, no modal dialog is required.
    value->setValueWith(value->getMax(), true);
    value->release();
    return true;
}

void UPlatformRadioButton::sizeToContent(int32, int32) {
    const int32 width = titleWidth();
    if (!width) return;
    applyFrame(URect(frameOfWidthByAttach(getFrameRect().rect, getAttach(), width)));
}
