/*
 * Builds the wrapper that matches a control's class and lets it draw into the owner's view, track
 * the owner's presses and turn them into edits of the owner's value. State flows in through the
 * interface part (title, enabled state, value, frame), and those setters store it and invalidate
 * the owner, whose painting then reaches the draw methods. Input flows the other way: a press runs
 * a loop until the button is up, then a click or scroll code ends in an edit of the value.
 * Handlers that call back into the owner hold references while they run, since the wrapper keeps a
 * plain pointer to its owner.
 */
#include "sequencer/win/window/mscontrol.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32 kButtonWidthExtra = 25;
// Of these 20, the box takes 13 and the gap before the label 4, which leaves 3 to the right of the
// text.
constexpr int32 kBoxWidthExtra = 20;
constexpr int32 kBoxSize = 13;
// The length each end button takes along the bar. Drawing, hit testing and the thumb's track all
// subtract it, so they must keep using the same figure.
constexpr int32 kArrowSize = 16;
constexpr int32 kMinimumThumb = 8;
constexpr int32 kProgressSteps = 100;

// The number must have been made from an FUnknown pointer to a live object: the cast back is
// unchecked, and only 0 is filtered out.
CmObject* objectOf(int64 userData) {
    if (!userData) return nullptr;
    return castToCmObject(reinterpret_cast<FUnknown*>(static_cast<intptr_t>(userData)));
}

// The answers for owners that do not implement the interface. The interface's destructor is
// protected, so a plain instance cannot be declared here and an empty derived struct stands in;
// being static, it can be returned by reference.
const IPlatformControlOwner& defaultOwnerInfo() {
    struct NoOwnerInfo final : IPlatformControlOwner {};
    static const NoOwnerInfo none;
    return none;
}

// The dialog scheme steps in when there is no owner or the owner has no scheme. The result can
// still be null, which is why the callers test it.
UScheme* schemeOf(UControl* owner) {
    UScheme* scheme = owner ? owner->getScheme() : nullptr;
    return scheme ? scheme : UScheme::getDialogScheme();
}

UFont labelFontOf(UControl* owner) {
    UScheme* scheme = schemeOf(owner);
    return scheme ? scheme->getFont(UScheme::kLabelFont) : UFont();
}

// The position a value stands at in its range, as a fraction (0 for an empty range).
double normalizedOf(UValue* value) {
    // With a range of 0 to 127, the value 64 gives 64 / 127, about 0.504. The test for equal ends
    // avoids a division by zero.
    const int32 min = value->getMin(), max = value->getMax();
    if (max == min) return 0.0;
    return double(value->getValue() - min) / double(max - min);
}

} // namespace

// --- MsControl ---

MsControl::MsControl(UControl* control, const URect& rect) : owner(control) {
    // The token must be set before setFrame, which returns at once while it is null and would
    // leave the frame empty.
    handle = this;
    setFrame(rect);
    if (owner) {
        title = owner->getName();
        enabled = owner->isEnabled();
    }
}

MsControl::~MsControl() {
    // The font is a heap copy made by setFont and belongs to the wrapper alone.
    delete font;
}

// The interface is a member object, not a base class, so its address is handed out explicitly. It
// forwards its reference counting to the wrapper, so releasing the last reference through either
// pointer ends both.
tresult MsControl::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformControl::iid) {
        addRef();
        *obj = static_cast<IPlatformControl*>(&controlPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

IPlatformControl* MsControl::create(UControl* control, const URect& rect) {
    // The control's window and its platform window must exist.
    UWindow* window = control ? control->getWindow() : nullptr;
    if (!window || !window->getPlatformWindow()) return nullptr;
    MsControl* made = nullptr;
    if (control->isTypeOf("UTextButton"))
        made = new MsTextButton(control, rect);
    else if (control->isTypeOf("UPlatformCheckBox"))
        made = new MsCheckBox(control, rect);
    else if (control->isTypeOf("UPlatformRadioButton"))
        made = new MsRadioButton(control, rect);
    else if (control->isTypeOf("UScrollBar"))
        made = new MsScrollBar(control, rect);
    else if (control->isTypeOf("UPlatformProgressBar"))
        made = new MsProgressBar(control, rect);
    // The multi-line editor's wrapper ("UTextEditorView") comes with the editor.
    return made ? made->getInterface() : nullptr;
}

// For a button whose left edge is 10 and whose name is 40 wide, the right edge becomes 10 + 40 +
// 25 = 75. A null name counts as width 0.
bool MsControl::getPreferredSize(UControl* control, URect& rect) {
    if (!control) return false;
    int32 extra = 0;
    if (control->isTypeOf("UTextButton"))
        extra = kButtonWidthExtra;
    else if (control->isTypeOf("UPlatformCheckBox") || control->isTypeOf("UPlatformRadioButton"))
        extra = kBoxWidthExtra;
    else
        return false;
    UScheme* dialog = UScheme::getDialogScheme();
    const UFont font = dialog ? dialog->getFont(UScheme::kLabelFont) : UFont();
    const char16* name = control->getName().text16();
    const int32 width = name ? font.getStringWidth(name) : 0;
    rect.rect.right = rect.rect.left + width + extra;
    rect.rect.bottom = rect.rect.top + control->getFrameRect().rect.getHeight();
    return true;
}

// Unlike cast, this starts from a stored integer; both end in the same type test before the
// downcast.
MsControl* MsControl::fromUserData(int64 userData) {
    CmObject* object = objectOf(userData);
    return object && object->isTypeOf("MsControl") ? static_cast<MsControl*>(object) : nullptr;
}

MsControl* MsControl::cast(FUnknown* unknown) {
    CmObject* object = unknown ? castToCmObject(unknown) : nullptr;
    return object && object->isTypeOf("MsControl") ? static_cast<MsControl*>(object) : nullptr;
}

// The cast goes sideways from UControl to an unrelated interface, so it has to be dynamic. A null
// owner fails it as well and gets the defaults. The reference may point into the owner and must
// not be kept beyond it.
const IPlatformControlOwner& MsControl::ownerInfo() const {
    if (const auto* info = dynamic_cast<const IPlatformControlOwner*>(owner)) return *info;
    return defaultOwnerInfo();
}

// When the font is refused, an earlier one stays. If there was none, the member stays null and the
// draw methods look up the owner's label font each time.
void MsControl::setFont(const UFont& newFont) {
    if (!newFont.getPlatformFont()) return; // a font the back end cannot give changes nothing
    delete font;
    font = new UFont(newFont);
    invalidate();
}

void MsControl::setTitle(const char16* text) {
    title = String(text ? text : u"");
    invalidate();
}

void MsControl::setEnabled(bool on) {
    enabled = on;
    invalidate();
}

// Converts both corners into the owner's client coordinates, the space in which draw and mouseDown
// work, then decides whether the control is shown. Visibility is not worked out again in between,
// so a change in clipping takes effect at the next call.
void MsControl::setFrame(const URect& rect) {
    if (!handle) return;
    UPoint topLeft(rect.rect.left, rect.rect.top);
    UPoint bottomRight(rect.rect.right, rect.rect.bottom);
    if (owner) {
        owner->windowToClient(topLeft);
        owner->windowToClient(bottomRight);
    }
    frame = URect(FRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));
    // A control its ancestors clip away entirely is hidden, and shown again when it comes back.
    URect visible;
    // Only the answer counts here, not the rectangle. Without an owner nothing can clip the
    // control, so it counts as in view.
    const bool inView = !owner || owner->getVisibleClientRect(visible);
    if (shown && !inView)
        shown = false;
    else if (!shown && inView)
        shown = true;
    invalidate();
}

// There is no window of its own to repaint, so the owner's view is invalidated and draws the
// control again.
void MsControl::invalidate() {
    if (owner && handle) owner->invalidate();
}

void MsControl::takeFocus() {
    if (owner && handle) owner->takeFocus();
}

void MsControl::releaseFocus() {
    // Without the focus test this would clear the focus of some other view.
    if (!owner || !owner->hasFocus()) return;
    // The keyboard stays with the window, on no view.
    if (UDesktop* desktop = UDesktop::instance()) desktop->clearFocusView();
}

// The focus change and the edit can run code that drops the control, so a reference is held
// throughout. The steps after the first callback use the local pointer and read no member of the
// wrapper.
void MsControl::performClick(int32 newValue) {
    if (!owner) return;
    UControl* held = owner;
    held->addRef();
    UPoint where;
    if (held->getMousePosition(where)) {
        // The controller gets the position in screen coordinates, and before the edit, so that
        // whatever the edit triggers finds it already set.
        held->clientToScreen(where);
        if (UController* ui = UController::instance()) ui->setMouseEvent(where, 1);
    }
    if (held->canTakeFocus()) held->takeFocus();
    if (UValue* value = held->getValue()) value->plugSetValueEdited(newValue);
    held->release();
}

// Runs its own loop until the button is released, so the call returns only after the whole click.
// False means the press was not taken; true is returned even when the pointer left the control and
// no click came of it.
bool MsControl::mouseDown(const UPoint& where) {
    if (!owner || !enabled || !shown) return false;
    // A click is a press released over the control.
    UControl* held = owner;
    held->addRef();
    // The loop and the command can run code that lets go of the wrapper, and its members are still
    // needed afterwards.
    addRef();
    UController* ui = UController::instance();
    UPoint point = where;
    pressed = frame.rect.pointInside(point.toPoint());
    invalidate();
    while (held->isMouseStillDown()) {
        held->getMouseLocation(point);
        const bool over = frame.rect.pointInside(point.toPoint());
        // Repaints only when the pointer crosses the edge, not on each pass. Leaving with the
        // button down cancels the click, and coming back arms it again.
        if (over != pressed) {
            pressed = over;
            invalidate();
        }
        // This loop keeps control while the button is down, so the controller's idle work is
        // called from here.
        if (ui) ui->idle();
    }
    const bool click = pressed;
    // The pressed look is cleared before the command runs, because the command may take long or
    // start a loop of its own.
    pressed = false;
    invalidate();
    if (click) onCommand();
    // The wrapper goes first: it points to the owner without a reference, so the owner has to
    // outlast it.
    release();
    held->release();
    return true;
}

void MsControl::draw(UDrawDevice&) {}

// --- the buttons ---

MsTextButton::MsTextButton(UControl* control, const URect& rect) : MsControl(control, rect) {
    defaultButton = owner && owner->isDefault();
    // The base constructor has already set the owner. If no scheme supplies a usable font, setFont
    // ignores the empty one and the member stays null.
    setFont(labelFontOf(control));
}

void MsTextButton::onCommand() {
    performClick(1);
}

void MsTextButton::updateStyle() {
    defaultButton = owner && owner->isDefault();
    invalidate();
}

void MsTextButton::draw(UDrawDevice& port) {
    if (!shown) return;
    UScheme* scheme = schemeOf(owner);
    if (scheme)
        scheme->drawElement(port, frame, pressed ? UScheme::kButtonPressed : UScheme::kButton, nullptr);
    // Drawn after the scheme's button, so the black outline lies on top of it.
    if (defaultButton) {
        port.setPen(UPen(UColor(0, 0, 0, 0xFFFF)));
        port.frameRect(frame);
    }
    // A copy, because the colour depends on the enabled state and the stored font must not be
    // changed by painting.
    UFont shownFont = font ? *font : labelFontOf(owner);
    if (scheme) shownFont.setColor(scheme->getColor(enabled ? UScheme::kLabelColor : 21));
    port.setFont(shownFont);
    if (const char16* text = title.text16()) port.drawString(text, frame, 0, 0);
}

MsCheckBox::MsCheckBox(UControl* control, const URect& rect) : MsControl(control, rect) {
    setFont(labelFontOf(control));
}

// A value above the minimum goes to the minimum, otherwise to the maximum. In a range of 0 to 127,
// 40 becomes 0 and 0 becomes 127.
void MsCheckBox::onCommand() {
    UValue* value = owner ? owner->getValue() : nullptr;
    if (!value) return;
    const int32 next = value->getValue() > value->getMin() ? value->getMin() : value->getMax();
    performClick(next);
    // The value is fetched again instead of reusing the pointer from before the edit. The
    // notification goes out even if the edit left the value as it was.
    if (owner && owner->getValue()) owner->notify(owner->getValue(), UValue::kChanged);
}

void MsCheckBox::setValue(UValue* value) {
    checked = value && value->getValue() != 0;
    invalidate();
}

void MsCheckBox::draw(UDrawDevice& port) {
    if (!shown) return;
    UScheme* scheme = schemeOf(owner);
    const FRect& f = frame.rect;
    // Centres the box vertically with integer division: in a frame 20 high it starts (20 - 13) / 2
    // = 3 below the top.
    const int32 top = f.top + (f.getHeight() - kBoxSize) / 2;
    const URect box(FRect(f.left, top, f.left + kBoxSize, top + kBoxSize));
    port.setBrush(UBrush(UColor(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)));
    port.fillRect(box);
    const UColor ink =
        scheme ? scheme->getColor(enabled ? UScheme::kLabelColor : 21) : UColor(0, 0, 0, 0xFFFF);
    port.setPen(UPen(ink));
    port.frameRect(box);
    if (checked) {
        // The tick in a box at 0, 0 runs from 3, 6 down to 5, 10 and up to 10, 3.
        port.moveTo(UPoint(box.rect.left + 3, box.rect.top + 6));
        port.lineTo(UPoint(box.rect.left + 5, box.rect.bottom - 3));
        port.lineTo(UPoint(box.rect.right - 3, box.rect.top + 3));
    }
    UFont shownFont = font ? *font : labelFontOf(owner);
    shownFont.setColor(ink);
    port.setFont(shownFont);
    if (const char16* text = title.text16())
        port.drawString(text, URect(FRect(f.left + kBoxSize + 4, f.top, f.right, f.bottom)), 0x1, 0);
}

MsRadioButton::MsRadioButton(UControl* control, const URect& rect) : MsControl(control, rect) {
    setFont(labelFontOf(control));
}

// Only this button's value is edited; other buttons of a group are not touched here.
void MsRadioButton::onCommand() {
    // A radio button never unchecks itself.
    performClick(1);
}

void MsRadioButton::setValue(UValue* value) {
    checked = value && value->getValue() != 0;
    invalidate();
}

void MsRadioButton::draw(UDrawDevice& port) {
    if (!shown) return;
    UScheme* scheme = schemeOf(owner);
    const FRect& f = frame.rect;
    const int32 top = f.top + (f.getHeight() - kBoxSize) / 2;
    const URect box(FRect(f.left, top, f.left + kBoxSize, top + kBoxSize));
    const UColor ink =
        scheme ? scheme->getColor(enabled ? UScheme::kLabelColor : 21) : UColor(0, 0, 0, 0xFFFF);
    port.setBrush(UBrush(UColor(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)));
    port.fillArc(box, 0, 360);
    port.setPen(UPen(ink));
    port.frameArc(box, 0, 360);
    if (checked) {
        port.setBrush(UBrush(ink));
        // The dot is inset by 4 on each side, which leaves 5 of the 13.
        port.fillArc(
            URect(FRect(box.rect.left + 4, box.rect.top + 4, box.rect.right - 4, box.rect.bottom - 4)), 0,
            360);
    }
    UFont shownFont = font ? *font : labelFontOf(owner);
    shownFont.setColor(ink);
    port.setFont(shownFont);
    if (const char16* text = title.text16())
        port.drawString(text, URect(FRect(f.left + kBoxSize + 4, f.top, f.right, f.bottom)), 0x1, 0);
}

// --- the scroll bar ---

MsScrollBar::MsScrollBar(UControl* control, const URect& rect) : MsControl(control, rect) {
    // The orientation is read once, here. An owner that changes it later needs a new wrapper.
    vertical = ownerInfo().isVerticalScrollBar();
}

void MsScrollBar::setValue(UValue* value) {
    // While a drag or a key sequence runs, the value follows the bar, not the other way round.
    if (!tracking) updateScrollInfo(value);
}

// Copies the value's range into the bar's terms, where the maximum includes the page. A range of 0
// to 10 with page 5 gives a maximum of 14, so at position 10 the thumb covers 10 to 14 and ends
// exactly at the end.
void MsScrollBar::updateScrollInfo(UValue* value) {
    if (!value || !owner || !owner->isTypeOf("UScrollBar")) return;
    const IPlatformControlOwner& info = ownerInfo();
    page = std::max(info.getScrollPageSize(), 1);
    minimum = value->getMin();
    maximum = value->getMax() + page - 1;
    position = value->getValue();
    // An empty range disables the bar, not the control.
    if (!tracking) barEnabled = value->getMax() - value->getMin() > 0;
    invalidate();
}

// Runs one step of a scroll. The first code of a sequence moves the focus, announces the scroll to
// the controller and sets the tracking mark; kEndScroll clears it. Each sequence must end with
// kEndScroll, or setValue goes on ignoring the owner's value.
void MsScrollBar::onScroll(int32 code) {
    if (!owner || !owner->isTypeOf("UScrollBar")) return;
    UWindow* window = owner->getWindow();
    if (!window) return;
    UControl* held = owner;
    held->addRef();
    addRef();
    if (!tracking) {
        if (UView* focus = ownerInfo().getScrollFocusView()) focus->takeFocus();
        window->sendToController(vertical ? kVerticalScrollMessage : kHorizontalScrollMessage);
        tracking = true;
    }
    UValue* value = held->getValue();
    const IPlatformControlOwner& info = ownerInfo();
    if (code == kEndScroll) {
        tracking = false;
        window->sendToController(kScrollDoneMessage);
    } else if (value) {
        const int32 now = value->getValue();
        int32 next = now;
        switch (code) {
        case kLineUp:
            next = now - info.getScrollLineStep();
            break;
        case kLineDown:
            next = now + info.getScrollLineStep();
            break;
        case kPageUp:
            next = now - info.getScrollPageStep();
            break;
        case kPageDown:
            next = now + info.getScrollPageStep();
            break;
        case kThumbPosition:
        case kThumbTrack:
            // The caller must have set the track position before sending either thumb code.
            next = trackPosition;
            break;
        case kTop:
            next = value->getMin();
            break;
        case kBottom:
            next = value->getMax();
            break;
        default:
            break;
        }
        // The raw sum may lie outside the range: 2 minus a page step of 5 is -3. It is limited
        // before the comparison, so a step that ends where it began makes no edit.
        next = value->limitValue(next);
        if (next != now) {
            value->plugSetValueEdited(next);
            // Called directly because setValue does nothing while tracking is set, and the thumb
            // would otherwise stay behind.
            updateScrollInfo(value);
        }
    }
    release();
    held->release();
}

// Sizes the thumb as the page's share of the range and places it in the room left over. A vertical
// bar 132 high has a track of 100; with range 0 to 10, page 5 and position 5 the thumb is 100 * 5
// / 15 = 33 long, the room is 67, and the offset is 16 + 34 = 50.
URect MsScrollBar::thumbBox() const {
    const FRect& f = frame.rect;
    const int32 length = (vertical ? f.getHeight() : f.getWidth()) - 2 * kArrowSize;
    const int32 span = std::max(maximum - minimum + 1, 1);
    // The upper bound is raised to the minimum thumb because std::clamp requires ordered bounds,
    // and a bar shorter than its two arrows has a negative track.
    const int32 thumb = std::clamp(length * page / span, kMinimumThumb, std::max(length, kMinimumThumb));
    const int32 room = std::max(length - thumb, 0);
    // An empty range would give 0 steps, so at least 1 keeps the division below valid.
    const int32 steps = std::max(maximum - minimum - page + 1, 1);
    const int32 offset = kArrowSize + int32(std::lround(double(room) * (position - minimum) / steps));
    if (vertical) return URect(FRect(f.left, f.top + offset, f.right, f.top + offset + thumb));
    return URect(FRect(f.left + offset, f.top, f.left + offset + thumb, f.bottom));
}

void MsScrollBar::draw(UDrawDevice& port) {
    if (!shown) return;
    UScheme* scheme = schemeOf(owner);
    port.setBrush(
        UBrush(scheme ? scheme->getColor(UScheme::kPanelBack) : UColor(0xC000, 0xC000, 0xC000, 0xFFFF)));
    port.fillRect(frame);
    const FRect& f = frame.rect;
    const URect first(vertical ? FRect(f.left, f.top, f.right, f.top + kArrowSize)
                               : FRect(f.left, f.top, f.left + kArrowSize, f.bottom));
    const URect last(vertical ? FRect(f.left, f.bottom - kArrowSize, f.right, f.bottom)
                              : FRect(f.right - kArrowSize, f.top, f.right, f.bottom));
    if (scheme) {
        scheme->drawElement(port, first, UScheme::kButton, nullptr);
        scheme->drawElement(port, last, UScheme::kButton, nullptr);
        // The thumb is left out when the range is empty or the control is disabled; the two end
        // buttons are drawn either way.
        if (barEnabled && enabled) scheme->drawElement(port, thumbBox(), UScheme::kButton, nullptr);
    }
}

// A press on the thumb starts a drag that lasts until release; a press elsewhere sends a single
// code and does not repeat while held. Both paths finish with kEndScroll, which ends the tracking
// that onScroll began.
bool MsScrollBar::mouseDown(const UPoint& where) {
    if (!owner || !enabled || !barEnabled || !shown) return false;
    UControl* held = owner;
    held->addRef();
    addRef();
    const FRect& f = frame.rect;
    const int32 along = vertical ? where.y - f.top : where.x - f.left;
    const int32 length = vertical ? f.getHeight() : f.getWidth();
    const URect thumb = thumbBox();
    const int32 thumbStart = vertical ? thumb.rect.top - f.top : thumb.rect.left - f.left;
    const int32 thumbEnd = vertical ? thumb.rect.bottom - f.top : thumb.rect.right - f.left;
    UController* ui = UController::instance();
    if (along >= thumbStart && along < thumbEnd) {
        // The thumb follows the pointer; the value follows the thumb.
        const int32 grip = along - thumbStart;
        // Inverse of the placement in thumbBox, so both must change together. With room 67 and 10
        // steps, a thumb 34 along the track gives 34 * 10 / 67, rounded to 5. The room is at least
        // 1 because it is the divisor.
        const int32 room = std::max(length - 2 * kArrowSize - (thumbEnd - thumbStart), 1);
        const int32 steps = std::max(maximum - minimum - page + 1, 0);
        UPoint point = where;
        int32 last = position;
        do {
            const int32 at = (vertical ? point.y - f.top : point.x - f.left) - grip - kArrowSize;
            const int32 target = minimum + int32(std::lround(double(std::clamp(at, 0, room)) * steps / room));
            // Many pointer moves round to the same value; only a new one is sent on.
            if (target != last) {
                last = target;
                setTrackPosition(target);
                onScroll(kThumbTrack);
            }
            if (ui) ui->idle();
        } while (held->isMouseStillDown() && held->getMouseLocation(point));
        // Closes the drag with the last target. If the value already stands there, onScroll makes
        // no further edit.
        setTrackPosition(last);
        onScroll(kThumbPosition);
    } else {
        // The arrows are tested before the page areas. On the bar 132 high with its thumb at 50 to
        // 82, 0 to 15 is line up, 116 to 131 line down, 16 to 49 page up and 83 to 115 page down.
        const int32 code = along < kArrowSize             ? kLineUp
                           : along >= length - kArrowSize ? kLineDown
                           : along < thumbStart           ? kPageUp
                                                          : kPageDown;
        onScroll(code);
    }
    onScroll(kEndScroll);
    release();
    held->release();
    return true;
}

// --- the progress bar ---

MsProgressBar::MsProgressBar(UControl* control, const URect& rect) : MsControl(control, rect) {
    indeterminate = control && (control->getStyle() & kIndeterminateStyle) != 0;
}

void MsProgressBar::setValue(UValue* value) {
    if (!value) return;
    // In this mode the value's size is ignored and the position kept, so after a switch back the
    // old position shows until the next value arrives.
    if (indeterminate) {
        // The marquee moves on each change of the value.
        ++marqueeSteps;
        invalidate();
        return;
    }
    // Adding 0.5 rounds to the nearest step: 2 of 3 gives 67, where cutting off would give 66.
    const int32 shownPosition = int32(normalizedOf(value) * kProgressSteps + 0.5);
    // Small changes often land on the same step, and skipping them saves a repaint.
    if (shownPosition == position) return;
    position = shownPosition;
    invalidate();
}

void MsProgressBar::updateStyle() {
    indeterminate = owner && (owner->getStyle() & kIndeterminateStyle) != 0;
    invalidate();
}

void MsProgressBar::draw(UDrawDevice& port) {
    if (!shown) return;
    UScheme* scheme = schemeOf(owner);
    const FRect& f = frame.rect;
    port.setPen(UPen(scheme ? scheme->getColor(UScheme::kFrame) : UColor(0x8000, 0x8000, 0x8000, 0xFFFF)));
    port.frameRect(frame);
    port.setBrush(UBrush(scheme ? scheme->getColor(UScheme::kProgressBar) : UColor(0, 0x8000, 0, 0xFFFF)));
    // The width inside the outline, one unit less on each side.
    const int32 inner = f.getWidth() - 2;
    if (indeterminate) {
        // With an inner width of 100 the block is 20 wide and moves 4 per step over 80, so it
        // returns to the left edge at step 20. The lower bounds of 1 keep a very narrow bar from
        // taking a remainder by 0.
        const int32 block = std::max(inner / 5, 1);
        const int32 left = f.left + 1 + (marqueeSteps * 4) % std::max(inner - block, 1);
        port.fillRect(URect(FRect(left, f.top + 1, left + block, f.bottom - 1)));
    } else {
        // With an inner width of 100, position 50 fills 50, and position 100 ends just inside the
        // right outline.
        port.fillRect(URect(
            FRect(f.left + 1, f.top + 1, f.left + 1 + inner * position / kProgressSteps, f.bottom - 1)));
    }
}
