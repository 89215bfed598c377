/*
 * Draws a scroll bar from the frames of a film strip and turns presses on it into edits of the
 * bound value. Drawing and pressing both measure the track first, then let computeThumb place the
 * thumb; partAt, step and drawThumb work from those fields. A press stays inside onMouseDown until
 * the button is up, repeating steps and becoming a drag once pointer and thumb meet. Frames are
 * named by their vertical number, which frameOf maps for a horizontal bar.
 */
#include "sequencer/ui/controls/ubitmapscrollbar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/uscrollbar.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uscrollvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mscontrol.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UBitmapScrollBar, UControl, 0)

namespace {

// A new scroll value for a bar given none; the bar's reference is the only one.
UValue* scrollValueOr(UValue* value) {
    return value ? value : new UScrollValue;
}

// The tracking modes of a press.
enum TrackMode : int32 { kLineBack, kLineForward, kPageBackMode, kPageForwardMode, kDrag };

} // namespace

UBitmapScrollBar::UBitmapScrollBar(const URect& frame, UFilmStrip* strip, uint32 style, UValue* value,
                                   bool tileFlag, int32 minMiddle, int32 mode)
    : UControl(frame, nullptr, scrollValueOr(value), style), tileMiddle(!tileFlag),
      vertical((style & kVertical) != 0), minThumbMiddle(minMiddle), drawMode(mode), bitmap(strip) {
    if (!value) getValue()->release(); // the control's reference is the only one
    if (bitmap) bitmap->addRef();
    const URect arrow = frameRect(vertical ? kArrowBack : kArrowBack + kHorizontalFrames);
    const FRect& a = arrow.rect;
    thickness = static_cast<int16>(vertical ? a.getWidth() : a.getHeight());
    // An arrow frame holds two states one after the other along the bar, so the arrow is half as
    // long as its frame: a vertical frame of 16 by 32 gives thickness 16 and length 16.
    arrowLength = static_cast<int16>((style & kNoArrows) ? 0 : (vertical ? a.getHeight() : a.getWidth()) / 2);
    const FRect& f = getFrameRect().rect;
    // The bar is only ever narrowed to the arrow's breadth, never widened. This comes before
    // updateClientRect, which reads the frame rect.
    if (thickness > 0 && thickness < (vertical ? f.getWidth() : f.getHeight())) {
        FRect narrowed(f);
        if (vertical)
            narrowed.right = narrowed.left + thickness;
        else
            narrowed.bottom = narrowed.top + thickness;
        setSize(URect(narrowed), false);
    }
    updateClientRect();
    trackLength = barLength() - 2 * arrowLength;
    if (trackLength == 0) trackLength = 1;
    range = getRange();
    // Roughly the value change for one pixel of thumb travel, at least 1: range 1000 on a track of
    // 200 gives line step 5 and page step 25, range 100 gives 1 and 5. A UScrollValue replaces
    // both steps in notify.
    lineStep = std::max(1, trackLength > 0 ? range / trackLength : 1);
    pageStep = 5 * lineStep;
}

UBitmapScrollBar::UBitmapScrollBar(const UBitmapScrollBar& other)
    : UControl(other), tileMiddle(other.tileMiddle), thumbHidden(other.thumbHidden), cramped(other.cramped),
      vertical(other.vertical), trackLength(other.trackLength), minThumbMiddle(other.minThumbMiddle),
      drawMode(other.drawMode), bitmap(other.bitmap), range(other.range), lineStep(other.lineStep),
      pageStep(other.pageStep), thumbLength(other.thumbLength), thumbStart(other.thumbStart),
      arrowLength(other.arrowLength), thickness(other.thickness) {
    // The strip is shared, so the copy needs a reference of its own to match the release in the
    // destructor.
    if (bitmap) bitmap->addRef();
}

UBitmapScrollBar::~UBitmapScrollBar() {
    if (bitmap) bitmap->release();
}

int32 UBitmapScrollBar::getRange() const {
    return getValue()->getMax() - getValue()->getMin();
}

int32 UBitmapScrollBar::barLength() const {
    return vertical ? getClientHeight() : getClientWidth();
}

URect UBitmapScrollBar::frameRect(int32 frame) const {
    // Without a strip or with a number past its end the answer is a default URect, so callers need
    // no check of their own before measuring or drawing.
    if (!bitmap || frame >= bitmap->getFrameCount()) return URect();
    return bitmap->getFrameRect(frame);
}

int32 UBitmapScrollBar::frameLength(int32 frame) const {
    // Binding the reference to a member of the returned temporary keeps the whole temporary alive
    // until the end of the method.
    const FRect& r = frameRect(frame).rect;
    return vertical ? r.getHeight() : r.getWidth();
}

int32 UBitmapScrollBar::frameOf(int32 verticalFrame) const {
    if (vertical) return verticalFrame;
    // Caps and the other frames have separate offsets to their horizontal counterparts, so the
    // number must be compared before it is shifted.
    return verticalFrame >= kTrackStartCap ? verticalFrame + kHorizontalCaps
                                           : verticalFrame + kHorizontalFrames;
}

void UBitmapScrollBar::notify(CmObject* sender, int32 message) {
    // The steps are read again at each notification from a UScrollValue, before the base reacts.
    // Other kinds of value keep the steps worked out in the constructor.
    if (sender == getValue() && getValue()->isTypeOf("UScrollValue")) {
        auto* scroll = static_cast<UScrollValue*>(getValue());
        lineStep = scroll->getLineStep();
        pageStep = scroll->getPageStep();
    }
    UControl::notify(sender, message);
}

int32 UBitmapScrollBar::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UDesktop::kWheelMessage)) return UControl::handleMessage(message);
    const UController* ui = UController::instance();
    // Shift counts here even when other modifiers are held with it.
    const bool fine = ui && (ui->getModifiers() & UController::kShift) != 0;
    UScrollBar::scrollByWheel(*this, vertical, message->getFloat(UDesktop::kWheelDistanceKey),
                              fine ? kFineWheelFraction : kWheelFraction);
    return 1;
}

// Sizes the thumb by the visible share and places it by the value's share of the range. With track
// 200, arrows 16, range 900 and visible size 100 the thumb is 200 * 100 / 1000 = 20 long; at 450
// above the minimum it starts at 16 + 180 * 450 / 900 = 106. The track length must be current
// before the call.
void UBitmapScrollBar::computeThumb() {
    UValue* value = getValue();
    range = value->getMax() - value->getMin();
    const int32 visible =
        value->isTypeOf("UScrollValue") ? static_cast<UScrollValue*>(value)->getVisibleSize() : 1;
    // A visible size that cancels the range leaves no share to show: the whole track.
    if (range == 0 || visible + range == 0)
        thumbLength = trackLength;
    else
        thumbLength = static_cast<int32>(double(trackLength) * visible / double(visible + range));
    // The thumb is never shorter than its two end frames plus the smallest middle, so drawThumb's
    // ends cannot overlap. The test below comes after this, since the raised length may use up the
    // track.
    thumbLength = std::max(thumbLength, frameLength(frameOf(kThumbStart)) + frameLength(frameOf(kThumbEnd)) +
                                            minThumbMiddle);
    // With no room to travel or no range the thumb is hidden and nominally covers the track, an
    // odd length rounded up to even. Leaving here also keeps a zero range out of the division
    // below.
    if (trackLength - thumbLength < 1 || range < 1) {
        thumbHidden = true;
        thumbLength = trackLength + (trackLength % 2 != 0 ? 1 : 0);
        thumbStart = arrowLength;
        return;
    }
    thumbHidden = false;
    thumbStart = arrowLength +
                 static_cast<int32>(
                     double(trackLength - thumbLength) * (value->getValue() - value->getMin()) / range + 0.5);
}

FRect UBitmapScrollBar::arrowRect(int32 part) const {
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    // A cramped bar has no track and is shared by the arrows: a length of 21 gives each 10, with
    // one pixel left between them.
    const int32 length = cramped ? barLength() / 2 : arrowLength;
    if (part == kFirstArrow) return vertical ? FRect(0, 0, w, length) : FRect(0, 0, length, h);
    return vertical ? FRect(0, h - length, w, h) : FRect(w - length, 0, w, h);
}

int32 UBitmapScrollBar::partAt(const UPoint& where) const {
    const FPoint point(where.x, where.y);
    // The arrows are tested first because they still work when the thumb is hidden or the bar is
    // cramped; the rest of the bar is then dead.
    if (point.isInside(arrowRect(kFirstArrow))) return kFirstArrow;
    if (point.isInside(arrowRect(kSecondArrow))) return kSecondArrow;
    if (thumbHidden || cramped) return kNone;
    const int32 at = along(where);
    if (at < thumbStart) return kPageBack;
    // The end is exclusive: a thumb at 50 with length 20 covers 50 to 69, and 70 pages forward.
    if (at >= thumbStart + thumbLength) return kPageForward;
    return kThumb;
}

// The inverse of the placement in computeThumb: with arrows 16, track 200, thumb 20, range 900 and
// minimum 0, a start of 106 gives 90 * 900 / 180 = 450. Positions beyond the track give values
// outside the range, which step constrains.
int32 UBitmapScrollBar::dragValue(int32 thumbStartAlong) const {
    UValue* value = getValue();
    // A thumb filling the track would make the divisor zero; the middle of the range is answered
    // instead.
    if (thumbLength >= trackLength) return value->getMin() + range / 2;
    return value->getMin() +
           static_cast<int32>(
               double(thumbStartAlong - arrowLength) * range / double(trackLength - thumbLength) + 0.5);
}

bool UBitmapScrollBar::step(int32 mode, int32 pointerAlong, int32 grab) {
    UValue* value = getValue();
    int32 next = value->getValue();
    switch (mode) {
    case kLineBack:
        next -= lineStep;
        break;
    case kLineForward:
        next += lineStep;
        break;
    case kPageBackMode:
        next -= pageStep;
        break;
    case kPageForwardMode:
        next += pageStep;
        break;
    default:
        pressedPart = kThumb;
        next = dragValue(pointerAlong - grab);
        break;
    }
    next = constrainValue(next);
    // At a limit, or when a drag stays within the same value, no edit is sent and false tells the
    // press loop that nothing moved.
    if (next == value->getValue()) return false;
    value->getPlug()->setValueEdited(next);
    // The thumb is placed again at once because the press loop compares its edges from before and
    // after the step.
    computeThumb();
    return true;
}

bool UBitmapScrollBar::onMouseDown(const UPoint& where) {
    if (!getValue()->plugIsEnabled()) return true;
    // The reset click ("Controls" / "Reset to Default Value") returns the value to its default.
    if (resetOnClickAsEdit()) return true;
    // The size may have changed since the last drawing, so the geometry is brought up to date
    // before the hit test. A cramped bar skips the thumb, for which there is no track.
    trackLength = barLength() - 2 * arrowLength;
    cramped = trackLength <= 0;
    if (!cramped) computeThumb();
    int32 mode = kDrag;
    int32 grab = static_cast<int32>(thumbLength / 2.0 + 0.5);
    const int32 part = partAt(where);
    switch (part) {
    case kThumb:
        // The distance from the thumb's start to the pointer is kept during the drag, so the thumb
        // does not jump under the pointer.
        grab = along(where) - thumbStart;
        break;
    case kFirstArrow:
        mode = kLineBack;
        break;
    case kSecondArrow:
        mode = kLineForward;
        break;
    case kPageBack:
        mode = kPageBackMode;
        break;
    case kPageForward:
        mode = kPageForwardMode;
        break;
    default:
        // Nothing was hit. This return comes before any reference is taken or edit begun, so there
        // is nothing to undo.
        return true;
    }
    pressedPart = part == kThumb ? kNone : part;
    // The loop below runs idle work that may drop the bar, so it holds itself until the last
    // statement.
    addRef();
    UWindow* window = getWindow();
    // The press makes the bar's window the desktop's active one and gives the activation back
    // afterwards. Both windows are held: the events of the loop may close either.
    UDesktop* desktop = window ? UDesktop::instance() : nullptr;
    UWindow* previous = desktop ? desktop->getActiveWindow() : nullptr;
    if (window) window->addRef();
    if (previous) previous->addRef();
    if (window)
        window->sendToController(vertical ? MsControl::kVerticalScrollMessage
                                          : MsControl::kHorizontalScrollMessage);
    if (desktop) desktop->setActiveWindow(window);
    UController* ui = UController::instance();
    // The whole press is one edit for the value's controller, however many steps it takes.
    UValue* value = getValue();
    // The value is held so that the end-edit goes to the very object that got the begin-edit.
    value->addRef();
    value->beginEdit();
    int32 delay = kFirstRepeatDelay;
    UPoint pointer = where;
    // The step comes before the button is checked, so even the shortest click moves the value
    // once.
    while (true) {
        const uint32 began = UController::getTickCount();
        const int32 oldStart = thumbStart;
        const int32 oldEnd = thumbStart + thumbLength;
        const int32 oldAlong = along(pointer);
        const bool moved = step(mode, along(pointer), grab);
        if (ui) ui->idle();
        // A drag that moved nothing waits a little for the pointer instead of spinning.
        if (mode == kDrag && !moved) UController::sleep(1);
        getMouseLocation(pointer);
        if (mode != kDrag) {
            // The pointer's side of the thumb's edge (its start when paging back, its end
            // otherwise): once the pointer or the thumb crosses it, the press follows as a drag,
            // whether it began on an arrow or beside the thumb.
            const int32 oldEdge = mode == kPageBackMode ? oldStart : oldEnd;
            const int32 newEdge = mode == kPageBackMode ? thumbStart : thumbStart + thumbLength;
            const bool wasBefore = oldAlong < oldEdge;
            // Example of paging forward: the pointer is at 150 and the thumb covers 100 to 120. A
            // step moves it to 140 to 160, so the pointer, formerly past the end, now lies before
            // it. The press becomes a drag with grab 150 - 140 = 10, which leaves the thumb where
            // it is until the pointer moves.
            if (!thumbHidden &&
                (wasBefore != (along(pointer) < oldEdge) || wasBefore != (oldAlong < newEdge))) {
                mode = kDrag;
                pressedPart = kThumb;
                grab = along(pointer) - thumbStart;
            }
            redrawRect(getClientRect());
            // The wait counts from before the step, so a slow edit shortens it. The tick
            // difference stays right across a wrap: from 0xFFFFFFF0 to 0x10 is 32. Releasing the
            // button ends the wait early.
            while (isMouseStillDown() && static_cast<int32>(UController::getTickCount() - began) < delay) {
                if (ui) ui->idle();
                UController::sleep(1);
            }
            // Only the first repeat waits the first delay; later ones use this one.
            delay = kRepeatDelay;
        }
        if (!isMouseStillDown()) break;
    }
    // Cleared before the redraw is requested, so the arrow is drawn in its normal state again.
    pressedPart = kNone;
    invalidate();
    value->endEdit(true);
    value->release();
    if (window) window->sendToController(MsControl::kScrollDoneMessage);
    // A previous window closed meanwhile is no longer registered: none becomes active then.
    if (desktop && UDesktop::instance() == desktop) desktop->setActiveWindow(previous);
    if (previous) previous->release();
    if (window) window->release();
    // This may be the last reference, so no member may be touched after it.
    release();
    return true;
}

bool UBitmapScrollBar::resized(const URect& oldClient) {
    // Arrow positions and thumb length depend on the bar's length, so the whole bar is redrawn;
    // drawSubViews measures it anew.
    invalidate();
    return UView::resized(oldClient);
}

void UBitmapScrollBar::updateClientRect() {
    const FRect& f = getFrameRect().rect;
    const FRect track = frameRect(frameOf(kTrack)).rect;
    if (track.isEmpty()) {
        UControl::updateClientRect();
        return;
    }
    // Across the bar the client takes the track frame's breadth, along it the view's own length: a
    // track frame 16 wide in a view of 20 by 300 gives 16 by 300.
    clientRect.rect = vertical ? FRect(0, 0, track.getWidth(), f.getHeight())
                               : FRect(0, 0, f.getWidth(), track.getHeight());
}

void UBitmapScrollBar::drawFrameInto(UDrawDevice& port, int32, const URect& source, const URect& target) {
    if (!bitmap || source.rect.isEmpty() || target.rect.isEmpty()) return;
    port.drawBitmap(bitmap->getStrip(), source, target, static_cast<int16>(drawMode));
}

void UBitmapScrollBar::drawFilled(UDrawDevice& port, int32 frame, const FRect& area) {
    const FRect source = frameRect(frame).rect;
    const int32 length = vertical ? source.getHeight() : source.getWidth();
    // A frame without length must stop here, since the loop below advances by that length and
    // would never end.
    if (length <= 0 || area.isEmpty()) return;
    // This field is the negated tileFlag of the constructor: passing true there leads into this
    // branch, passing false to the loop below.
    if (!tileMiddle) {
        // The track goes to the port's tiled fill, the thumb's middle is stretched.
        if (frame == frameOf(kTrack)) {
            if (bitmap)
                port.drawBitmapFrameTiled(bitmap->getStrip(), URect(source), URect(area), URect(area),
                                          static_cast<int16>(drawMode));
        } else {
            drawFrameInto(port, frame, URect(source), URect(area));
        }
        return;
    }
    // Repeats the frame along the bar, the last piece cut to the rest.
    for (int32 at = vertical ? area.top : area.left; at < (vertical ? area.bottom : area.right);
         at += length) {
        // A frame 32 long over an area of 100 gives pieces of 32, 32, 32 and 4. Source and target
        // are cut alike, so the last piece is not squeezed.
        const int32 rest = std::min(length, (vertical ? area.bottom : area.right) - at);
        FRect piece = source;
        FRect target = area;
        if (vertical) {
            piece.bottom = piece.top + rest;
            target.top = at;
            target.bottom = at + rest;
        } else {
            piece.right = piece.left + rest;
            target.left = at;
            target.right = at + rest;
        }
        drawFrameInto(port, frame, URect(piece), URect(target));
    }
}

void UBitmapScrollBar::drawTrack(UDrawDevice& port, const FRect& whole) {
    FRect area = whole;
    if (getStyle() & kEndCaps) {
        const int32 startCap = frameOf(kTrackStartCap);
        const int32 endCap = startCap + 1;
        const int32 capLength = frameLength(startCap);
        FRect start = area;
        FRect end = area;
        if (vertical) {
            start.bottom = start.top + capLength;
            area.top += capLength;
            area.bottom -= frameLength(endCap);
            // The area passed in is one pixel longer than the track, which this takes back. For a
            // bar of 300 with arrows of 16 the area is 16 to 285; an end cap of 10 then covers 274
            // to 284, right up to the second arrow.
            end.top = area.bottom - 1;
            end.bottom = end.top + frameLength(endCap);
        } else {
            start.right = start.left + capLength;
            area.left += capLength;
            area.right -= frameLength(endCap);
            end.left = area.right - 1;
            end.right = end.left + frameLength(endCap);
        }
        drawFrameInto(port, startCap, frameRect(startCap), URect(start));
        drawFrameInto(port, endCap, frameRect(endCap), URect(end));
    }
    // With a visible thumb the track is drawn in two pieces that leave the thumb's place free,
    // unless the style asks for the whole track. A piece without length is skipped by drawFilled.
    const bool split = !thumbHidden && !(getStyle() & kWholeTrack) && thumbLength > 0;
    if (!split) {
        drawFilled(port, frameOf(kTrack), area);
        return;
    }
    FRect before = area;
    FRect after = area;
    if (vertical) {
        before.bottom = thumbStart;
        after.top = thumbStart + thumbLength;
    } else {
        before.right = thumbStart;
        after.left = thumbStart + thumbLength;
    }
    drawFilled(port, frameOf(kTrack), before);
    drawFilled(port, frameOf(kTrack), after);
}

void UBitmapScrollBar::drawThumb(UDrawDevice& port) {
    const int32 startLength = frameLength(frameOf(kThumbStart));
    const int32 endLength = frameLength(frameOf(kThumbEnd));
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    const int32 end = thumbStart + thumbLength;
    FRect start = vertical ? FRect(0, thumbStart, w, thumbStart + startLength)
                           : FRect(thumbStart, 0, thumbStart + startLength, h);
    FRect finish = vertical ? FRect(0, end - endLength, w, end) : FRect(end - endLength, 0, end, h);
    // The middle fills what the ends leave: a thumb from 106 to 126 with ends of 6 has its middle
    // from 112 to 120.
    FRect middle = vertical ? FRect(0, start.bottom, w, finish.top) : FRect(start.right, 0, finish.left, h);
    drawFrameInto(port, frameOf(kThumbStart), frameRect(frameOf(kThumbStart)), URect(start));
    drawFrameInto(port, frameOf(kThumbEnd), frameRect(frameOf(kThumbEnd)), URect(finish));
    drawFilled(port, frameOf(kThumbMiddle), middle);
}

void UBitmapScrollBar::drawArrow(UDrawDevice& port, int32 part, const FRect& target) {
    const int32 frame = frameOf(part == kFirstArrow ? kArrowBack : kArrowForward);
    FRect source = frameRect(frame).rect;
    const bool pressed = pressedPart == part;
    // The normal state in the first half of the frame, the pressed one in the second.
    if (vertical) {
        const int32 half = source.getHeight() / 2;
        // The start moves first and the end is set from it: a frame 32 high shows 0 to 16 normally
        // and 16 to 32 when pressed.
        if (pressed) source.top += half;
        source.bottom = source.top + half;
    } else {
        const int32 half = source.getWidth() / 2;
        if (pressed) source.left += half;
        source.right = source.left + half;
    }
    drawFrameInto(port, frame, URect(source), URect(target));
}

bool UBitmapScrollBar::drawSubViews(const URect&) {
    UDrawPort port(this);
    const int32 w = getClientWidth();
    const int32 h = getClientHeight();
    // A length of zero is not raised to 1 as in the constructor: here it means a cramped bar,
    // which shows its arrows alone.
    trackLength = barLength() - 2 * arrowLength;
    cramped = trackLength <= 0;
    if (!cramped) {
        const FRect area = vertical ? FRect(0, arrowLength, w, h - arrowLength + 1)
                                    : FRect(arrowLength, 0, w - arrowLength + 1, h);
        if (getValue()->plugIsEnabled()) {
            computeThumb();
            drawTrack(port, area);
            if (!thumbHidden) drawThumb(port);
        } else {
            // A disabled value has no position to show. Hiding the thumb also makes drawTrack fill
            // the track in one piece; computeThumb decides afresh once the value is enabled.
            thumbHidden = true;
            drawTrack(port, area);
        }
    }
    // The arrows are drawn last, over the extra pixel by which the track area reaches under the
    // second one.
    drawArrow(port, kFirstArrow, arrowRect(kFirstArrow));
    drawArrow(port, kSecondArrow, arrowRect(kSecondArrow));
    return true;
}
