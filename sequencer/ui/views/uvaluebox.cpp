/*
 * Shows a value as editable text with step arrows, an optional value bar and popup slider, and
 * changes it by keys, wheel and mouse. updateClientRect carves the arrow column and the bar out of
 * the client area, and drawing and hit testing work back from clientRect. The process-wide mouse
 * mode decides whether a press opens the text field or steps. Held presses run as gestures:
 * startGesture takes a reference and begins an edit, a timer drives gestureTick, and finishGesture
 * undoes both, so the two must stay paired. Steps of more than one unit, the wheel and the
 * gestures go through stepValue, with directed turning the sign for reversed values.
 */
#include "sequencer/ui/views/uvaluebox.h"

#include "sequencer/ui/controls/sliders/upopupslider.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mstextedit.h"

#include <algorithm>
#include <cmath>
#include <limits>

CMOBJECT_REGISTER(UValueBox, UTextEdit, 0)

namespace {

// One mode serves every box in the process, so changing it affects boxes already on screen.
int32 gValueBoxMouseMode = UValueBox::kTextInputOnClick;

// The preference's title and list texts as the user reads them.
FTranslatedString kMouseModeTitleText = {UValueBox::kMouseModeTitle, nullptr};
// The list's value is used as the mode without translation, so these entries must stay in the
// order of the modes.
FTranslatedString kMouseModeEntryTexts[] = {{UValueBox::kMouseModeTexts[0], nullptr},
                                            {UValueBox::kMouseModeTexts[1], nullptr},
                                            {UValueBox::kMouseModeTexts[2], nullptr}};

// Scheme entries the box reads.
constexpr int32 kValueBoxFrameMetric = 5;
constexpr int32 kValueBoxEnabledFrame = 7;
constexpr int32 kValueBoxDisabledFrame = 8;
constexpr int32 kArrowBoxFrame = 9;
constexpr int32 kArrowBoxPressedFrame = 10;
constexpr int32 kArrowColumnBrush = 0;
constexpr int32 kDisabledArrowPen = 21;
constexpr int32 kDisabledCaptionColor = 21;
constexpr int32 kValueBarBackFallback = 15;

constexpr int32 kBoxLeftButton = 1;
constexpr int32 kBoxMiddleButton = 2;
constexpr int32 kBoxRightButton = 4;
// A left press this close above the text area's bottom hits the value bar.
constexpr int32 kBoxBarPressZone = 6;
// The normalised step of a continuous value, and the fine one (kFlag40000).
constexpr float kBoxNormalizedStep = 0.01f;
// A full sweep takes 2000 of these steps, against 100 of the ordinary ones.
constexpr float kBoxFineNormalizedStep = 0.0005f;
// A continuous value needs a range above this to be stepped by its normalised position.
constexpr int64 kBoxContinuousRange = 149;
constexpr int32 kBoxPageSteps = 10;
constexpr int32 kBoxDragPixels = 3;

// Used where the control has no scheme to take its colours from.
UColor valueBoxStandardColor(int32 index) {
    UColor c;
    c.setStandardColor(index);
    return c;
}

// A named colour of the scheme, else of the skin, else the fallback.
UColor valueBoxNamedColor(const UScheme* scheme, const char8* name, const UColor& fallback) {
    UColor found;
    if (scheme && scheme->findColor(name, found)) return found;
    return UColor(name, fallback);
}

// The pointer's mode of the preference; keeps the mode and the list value equal both ways.
void mouseModeCallback(UValue* value, bool apply) {
    // With apply set the list's choice becomes the mode; otherwise the list is loaded from the
    // mode.
    if (apply)
        UValueBox::setMouseMode(value->getValue());
    else
        value->setValue(UValueBox::mouseMode());
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

UValueBox::UValueBox() : UValueBox(URect(FRect(0, 0, 60, 18)), 0, nullptr, nullptr, -1) {}

UValueBox::UValueBox(const URect& frame, uint32 style, UValue* value, const char16* name, int32 textWidth)
    : UTextEdit(frame, style, value ? value : new UIntValue(0, 100), name, textWidth) {
    // A value made here belongs to the box alone: the control took its own reference.
    if (!value) getValue()->release();
    // The base constructor ran its own style and client area code, not this class's versions, so
    // both are done again here. The order matters for the last step, as sizeToContent reads the
    // client rectangle.
    applyValueBoxStyle();
    updateClientRect();
    if (hasCaption() && !(style & kSizeDisplay)) sizeToContent(0, 0);
}

UValueBox::UValueBox(const URect& frame, uint32 style, int32 initial, int32 minimum, int32 maximum,
                     const char16* name, int32 textWidth)
    : UValueBox(frame, style, nullptr, name, textWidth) {
    // The delegated constructor was given null and made a 0 to 100 value; setValue below replaces
    // it with this one.
    auto* own = new UIntValue(minimum, maximum);
    own->setValue(initial);
    // Construction announces nothing: the pending change of the new value is dropped.
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->cancelDeferedChanges(own);
    setValue(own);
    // The box holds its own reference by now, so the pointer stays good for the call below.
    own->release();
    // Cancelled a second time after setValue, so a change queued while the value was being
    // attached is not sent either.
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->cancelDeferedChanges(own);
}

UValueBox::UValueBox(const UValueBox& other) : UTextEdit(other) {
    applyValueBoxStyle();
    updateClientRect();
}

UValueBox::~UValueBox() {
    // The member is cleared before the stop, so nothing called from there finds a timer that is on
    // its way out.
    if (gestureTimer) {
        UTimer* timer = gestureTimer;
        gestureTimer = nullptr;
        UTimer::stop(timer);
    }
}

void UValueBox::applyValueBoxStyle() {
    // The box is focusable by its flag (isFocusable adds the rules of the mouse mode) and takes
    // right-button presses itself.
    setFocusable(true);
    setTakesRightClicks(true);
}

void UValueBox::setStyle(uint32 bits) {
    UTextEdit::setStyle(bits);
    // Must follow the base call, whose applyStyle makes a box with kDoubleClick or kRightClick
    // unfocusable and takes right clicks only with kRightClick.
    applyValueBoxStyle();
    updateClientRect();
    invalidateFrame();
}

//------------------------------------------------------------------------------------------------
// The mouse mode and its preference

int32 UValueBox::mouseMode() {
    return gValueBoxMouseMode;
}

void UValueBox::setMouseMode(int32 mode) {
    // A mode out of range, for instance one from stored settings, becomes the nearest valid one.
    gValueBoxMouseMode = std::clamp(mode, int32(kTextInputOnClick), int32(kStepOnDrag));
}

bool UValueBox::registerMouseModePreference() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return false;
    const char16* title = FTranslatedString::get(kMouseModeTitleText);
    // A preference already present counts as success, so repeated calls do not add a second one.
    if (manager->findPreference(GPreferencePath(kMouseModePath).add(title))) return true;
    // The list ends with a null pointer in place of a count.
    const char16* texts[] = {FTranslatedString::get(kMouseModeEntryTexts[0]),
                             FTranslatedString::get(kMouseModeEntryTexts[1]),
                             FTranslatedString::get(kMouseModeEntryTexts[2]), nullptr};
    auto* list = new UStringListValue(texts);
    auto* preference =
        new GPreferenceValue(GPreferenceValue::kOptionMenu, title, &mouseModeCallback, kMouseModeTag, list);
    preference->setSettingsKey(kMouseModeSection, kMouseModeKey);
    return manager->addPreference(preference, GPreferencePath(kMouseModePath), kMouseModeKey);
}

//------------------------------------------------------------------------------------------------
// Stepping

bool UValueBox::valueEnabled() const {
    UValue* value = getValue();
    return value && value->plugIsEnabled();
}

// The wheel, the arrows, click stepping and dragging pass through here. The keys and the middle
// button gesture do not, so on a reversed value they keep the plain sign.
int32 UValueBox::directed(int32 n) const {
    UValue* value = getValue();
    return value && value->getKind() == kReversedKind ? -n : n;
}

// Expects the caller to have begun the edit and to end it afterwards; the value must not be null
// for anything to happen, and n of 0 does nothing.
void UValueBox::stepValue(int32 n) {
    UValue* value = getValue();
    if (!value || n == 0) return;
    // The subtraction is done in 64 bits, as the range of two int32 limits can exceed 32 bits. A
    // range of 0 to 127 moves by whole units, while 0 to 16383 moves by 0.01 of the range, about
    // 164 units.
    if (!value->isStepwise() && int64(value->getMax()) - int64(value->getMin()) > kBoxContinuousRange) {
        const float step = value->getFlag40000() ? kBoxFineNormalizedStep : kBoxNormalizedStep;
        // At either end the clamp holds the position, so 0.995 plus 0.01 gives 1.
        const float normalized = std::clamp(value->plugGetNormalized() + float(n) * step, 0.f, 1.f);
        value->setNormalized(normalized);
        value->valueEdited();
        return;
    }
    // Single steps use the value's own increment and decrement, so a value's special stepping rule
    // applies to them.
    if (n == -1) {
        value->decrement();
        return;
    }
    if (n == 1) {
        value->increment();
        return;
    }
    if (value->isTypeOf("UFloatValue")) {
        auto* number = static_cast<UFloatValue*>(value);
        // Several steps are made in one edit: 1.5 with a step of 0.25 and n of 3 becomes 2.25.
        number->setValueFloatEdited(number->getValueFloat() + float(n) * number->getEffectiveStep());
        return;
    }
    if (value->isTypeOf("URationalValue")) {
        // Rational values are walked one step at a time, since their steps are not added up as a
        // number here.
        for (int32 i = 0; i < std::abs(n); ++i) n > 0 ? value->increment() : value->decrement();
        return;
    }
    // The sum is formed in 64 bits and held to what an int32 can carry: 2147483640 plus 10 gives
    // 2147483647 and does not wrap to a negative number.
    const int64 target = std::clamp(int64(value->getValue()) + n, int64(std::numeric_limits<int32>::min()),
                                    int64(std::numeric_limits<int32>::max()));
    value->getPlug()->setValueEdited(int32(target));
}

// Closes the bracket that a beginEdit opened. The window is closed after that, so the edit is
// complete by then.
void UValueBox::endChange() {
    if (UValue* value = getValue()) value->endEdit(true);
    if (getStyle() & kCloseAfterChange)
        if (UWindow* window = getWindow()) UWindow::postClose(window);
}

bool UValueBox::openPopupSlider(bool below) {
    // Below: a horizontal popup under the client area's centre; else a vertical one to the right
    // of it, at its middle.
    URect client;
    getClientSize(client);
    UPoint at;
    int32 orientation = UPopupSlider::kHorizontal;
    if (below) {
        // For a client area of 60 by 18 the popup is placed at (30, 23) below, or at (70, 9) to
        // the right.
        at = UPoint(client.rect.left + client.rect.getWidth() / 2, client.rect.bottom + 5);
    } else {
        at = UPoint(client.rect.right + 10, client.rect.top + client.rect.getHeight() / 2);
        orientation = UPopupSlider::kVertical;
    }
    clientToScreen(at);
    UPopupSlider::open(this, at, getValue(), orientation);
    // The press counts as taken however the slider ends.
    return true;
}

//------------------------------------------------------------------------------------------------
// Geometry

int32 UValueBox::arrowWidth() const {
    return (getStyle() & kLed) ? kLedArrowWidth : kArrowWidth;
}

void UValueBox::updateClientRect() {
    UTextEdit::updateClientRect();
    const uint32 style = getStyle();
    FRect r = clientRect.rect;
    // This takes the arrow column out of the text area. arrowColumn adds the same width back, so
    // the two must change together, as must the bar's insets below.
    if (!(style & kNoArrows)) r.right -= arrowWidth();
    if (style & kValueBar) {
        r.top += kValueBarTop;
        r.bottom -= kValueBarBottom;
    }
    // A frame too small for the arrows or the bar leaves an empty client area, never one with a
    // negative size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    clientRect.rect = r;
}

FRect UValueBox::arrowColumn() const {
    if (getStyle() & kNoArrows) return FRect();
    const FRect client = clientRect.rect;
    FRect column(client.right, client.top, client.right + arrowWidth(), client.bottom);
    // The bar's insets are given back, so the arrows span the text and the bar.
    if (getStyle() & kValueBar) {
        column.top -= kValueBarTop;
        column.bottom += kValueBarBottom;
    }
    if (getStyle() & kBorder) {
        // With a border the column grows over the frame at the top, right and bottom, leaving one
        // pixel of it: a frame metric of 2 grows it by 1. The left side stays put, since it
        // adjoins the text.
        const int32 grow = frameMetric() - 1;
        column = FRect(column.left, column.top - grow, column.right + grow, column.bottom + grow);
    }
    return column;
}

FRect UValueBox::arrowBox(bool upper) const {
    const FRect column = arrowColumn();
    if (column.isEmpty()) return column;
    // An odd height gives the extra row to the lower arrow: 17 rows split into 8 and 9.
    const int32 middle = column.top + column.getHeight() / 2;
    return upper ? FRect(column.left, column.top, column.right, middle)
                 : FRect(column.left, middle, column.right, column.bottom);
}

FRect UValueBox::valueBarRect() const {
    // An empty rectangle stands for no bar, and drawValueBar also stops on one.
    if (!(getStyle() & kValueBar)) return FRect();
    FRect client = clientRect.rect;
    if (getStyle() & kBorder) {
        const int32 grow = frameMetric() - 1;
        client = FRect(client.left - grow, client.top - grow, client.right + grow - 1, client.bottom + grow);
    }
    // The strip below the text, inset by one on the left, top and right and by four at the bottom.
    return FRect(client.left + 1, client.bottom + 1, client.right - 1, client.bottom + kValueBarStrip - 4);
}

int32 UValueBox::handlePosition(const FRect& bar, float normalized) {
    const float x = std::clamp(normalized, 0.f, 1.f);
    // This is the handle's left edge. Its travel is the bar's width less the handle's, so that at
    // 1 the handle ends flush with the bar. If the bar were 104 wide and the handle 4, 0.5 would
    // put it 50 pixels from the left.
    return bar.left + int32(std::lround(float(bar.getWidth() - kHandleWidth) * x));
}

void UValueBox::sizeToContent(int32, int32) {
    // Only a box with a caption sizes itself ("autowidth" included).
    if (!hasCaption()) return;
    const uint32 style = getStyle();
    FRect frame = frameRect.rect;
    // A kLed box counts only its arrows here, while others add the frame on both sides.
    const int32 around = (style & kLed) ? kLedArrowWidth : 2 * frameMetric() + kArrowWidth;
    frame.right = frame.left + clientRect.rect.getWidth() + getCaptionWidth() + 6 + around;
    if (style & kValueBar) {
        // Room for one line of text with the bar's strip below it.
        URect extent;
        getFont().getStringExtent(u"Ag", extent);
        const int32 border = (style & kBorder) ? 2 * frameMetric() : 0;
        const int32 needed = extent.rect.getHeight() + 2 + kValueBarTop + kValueBarBottom + border;
        // The height is only ever raised to the need, so a taller box keeps its size.
        if (frame.getHeight() < needed) frame.bottom = frame.top + needed;
    }
    // An unchanged frame ends here, which spares the parent a needless layout.
    if (frame == frameRect.rect) return;
    if (UView* parent = getParent())
        parent->setSubViewSize(this, URect(frame), true);
    else
        setSize(URect(frame), true);
}

//------------------------------------------------------------------------------------------------
// Drawing

bool UValueBox::drawFrame(const URect& update) {
    const uint32 style = getStyle();
    const bool arrows = !(style & kNoArrows);
    // A box with no arrows, border, bar or caption has nothing of its own to draw here.
    if ((style & kNoDraw) || (!arrows && !(style & (uint32(kBorder) | kValueBar)) && !hasCaption()))
        return UControl::drawFrame(update);
    UScheme* scheme = getScheme();
    // From here on this rectangle spans the text, the bar and the arrows together, the area the
    // border goes around.
    FRect rect = clientRect.rect;
    if (style & kValueBar) {
        rect.top -= kValueBarTop;
        rect.bottom += kValueBarBottom;
    }
    if (arrows) rect.right += arrowWidth();
    // The arrows of a kLed box are drawn before the border, whose thin line then stays on top of
    // their background. The others follow the border, because their column overlaps the frame.
    if (arrows && (style & kLed)) drawArrows(pressedArrow);
    {
        // The block ends this port before drawArrows and drawValueBar open their own on the same
        // view.
        UDrawPort port(this);
        port.setFrameOrigin();
        if (style & kBorder) {
            if (style & kLed) {
                port.setPen(UPen(getFont().getColor()));
                port.frameRect(URect(FRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1)));
            } else if (scheme) {
                const int32 m = frameMetric();
                const URect around(FRect(rect.left - m, rect.top - m, rect.right + m, rect.bottom + m));
                scheme->drawElement(port, around,
                                    valueEnabled() ? kValueBoxEnabledFrame : kValueBoxDisabledFrame, nullptr);
            }
        }
    }
    if (arrows && !(style & kLed)) drawArrows(pressedArrow);
    drawValueBar();
    if (hasCaption()) {
        UDrawPort port(this);
        port.setFrameOrigin();
        String caption(getName());
        if (style & kAllCaps) caption.toUpper();
        UFont label = scheme ? scheme->getFont(UScheme::kLabelFont) : UFont();
        // The caption follows the control's enabled state, while the border and the arrows follow
        // the value's.
        label.setColor(scheme ? scheme->getColor(isEnabled() ? UScheme::kLabelColor : kDisabledCaptionColor)
                              : valueBoxStandardColor(0));
        port.setFont(label);
        if (const char16* chars = caption.text16()) {
            if (style & kTitleRight) {
                // With kTitleRight the caption stands to the left of the box, right-aligned
                // towards it. A frame metric of 2 makes it end 3 pixels before the text area.
                const URect box(FRect(0, rect.top, rect.left - (5 - frameMetric()), rect.bottom));
                port.drawString(chars, box, kAlignRight, 0);
            } else {
                // The caption starts 5 pixels past the border, or past the arrows when there is no
                // border.
                const int32 left = rect.right + ((style & kBorder) ? frameMetric() : 0) + 5;
                const URect box(FRect(left, rect.top, frameRect.rect.getWidth(), rect.bottom));
                port.drawString(chars, box, kAlignLeft, 0);
            }
        }
    }
    return UControl::drawFrame(update);
}

// The argument is 1 for the upper arrow pressed, 2 for the lower and 0 for none; it has no effect
// on a kLed box, which draws no arrow frames.
void UValueBox::drawArrows(int32 pressed) {
    const uint32 style = getStyle();
    if ((style & (uint32(kNoDraw) | kNoArrows)) != 0) return;
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    port.setFrameOrigin();
    const FRect column = arrowColumn();
    const FRect upper = arrowBox(true);
    const FRect lower = arrowBox(false);
    if (style & kLed) {
        if (!(style & kTransparent)) {
            FRect fill = column;
            if (style & kValueBar) {
                fill.top -= 4;
                fill.bottom += 4;
            }
            port.setBrush(UBrush(getBackgroundColor()));
            port.fillRect(URect(fill));
        }
        port.setPen(UPen(getGadgetColor()));
    } else {
        if (scheme) {
            if (const UBrush* brush = scheme->getBrush(kArrowColumnBrush)) port.setBrush(*brush);
            port.fillRect(URect(column));
            scheme->drawElement(port, URect(upper), pressed == 1 ? kArrowBoxPressedFrame : kArrowBoxFrame,
                                nullptr);
            scheme->drawElement(port, URect(lower), pressed == 2 ? kArrowBoxPressedFrame : kArrowBoxFrame,
                                nullptr);
        }
        if (valueEnabled() || !scheme)
            port.setPen(UPen());
        else
            port.setPen(scheme->getPen(kDisabledArrowPen));
    }
    const int32 x = column.left + column.getWidth() / 2;
    auto line = [&](int32 x1, int32 x2, int32 y) {
        // A horizontal run of pixels x1..x2 on row y.
        port.moveTo(UPoint(x1, y));
        port.lineTo(UPoint(x2 + 1, y));
    };
    int32 y = upper.top + upper.getHeight() / 2;
    // The upper triangle is three rows of 1, 3 and 5 pixels around the centre column; the lower
    // one below mirrors it with 5, 3 and 1.
    line(x, x, y - 2);
    line(x - 1, x + 1, y - 1);
    line(x - 2, x + 2, y);
    y = lower.top + lower.getHeight() / 2;
    line(x - 2, x + 2, y - 1);
    line(x - 1, x + 1, y);
    line(x, x, y + 1);
}

void UValueBox::drawValueBar() {
    const uint32 style = getStyle();
    if (!(style & kValueBar) || (style & kNoDraw)) return;
    UValue* value = getValue();
    UScheme* scheme = getScheme();
    UDrawPort port(this);
    port.setFrameOrigin();
    if (!(style & kTransparent)) {
        const FRect client = clientRect.rect;
        port.setBrush(UBrush(getBackgroundColor()));
        port.fillRect(URect(
            FRect(client.left, client.top - kValueBarTop, client.right, client.bottom + kValueBarBottom)));
    }
    const FRect bar = valueBarRect();
    // A box too narrow or too low for the strip gets the background but no bar.
    if (bar.isEmpty()) return;
    const UColor fallback = scheme ? scheme->getColor(kValueBarBackFallback) : valueBoxStandardColor(8);
    port.setBrush(UBrush(valueBoxNamedColor(scheme, "valuebarback", fallback)));
    port.fillRect(URect(bar));
    const float normalized = value ? value->plugGetNormalized() : 0.f;
    const int32 handle = handlePosition(bar, normalized);
    FRect filled(bar.left, bar.top, handle, bar.bottom);
    if (style & kBipolar) {
        // The centre is where the handle's left edge lies at 0.5. With a bar 104 wide from 0 and a
        // handle 4 wide it is 50, so a value at 0.25 puts the handle at 25 and fills 25 to 50.
        const int32 centre = bar.left + (bar.getWidth() - kHandleWidth) / 2;
        filled = handle < centre ? FRect(handle, bar.top, centre, bar.bottom)
                                 : FRect(centre, bar.top, handle, bar.bottom);
    }
    // The fill is empty at the minimum, or at the centre of a bipolar bar, and then just the
    // handle shows.
    if (filled.getWidth() > 0) {
        const UColor fill = scheme ? scheme->getColor(UScheme::kProgressBar) : valueBoxStandardColor(1);
        port.setBrush(UBrush(valueBoxNamedColor(scheme, "valuebar", fill)));
        port.fillRect(URect(filled));
    }
    const UColor knob = scheme ? scheme->getColor(UScheme::kDataFieldFore) : valueBoxStandardColor(0);
    port.setBrush(UBrush(valueBoxNamedColor(scheme, "valuebarhandle", knob)));
    // Drawn last so that the handle covers the end of the fill.
    port.fillRect(URect(FRect(handle, bar.top, handle + kHandleWidth, bar.bottom)));
}

// Left empty so that the box shows no focus mark of its own.
void UValueBox::drawFocus(bool) {}

//------------------------------------------------------------------------------------------------
// Change messages, the wheel and the gesture timer

void UValueBox::notify(CmObject* sender, int32 message) {
    // The bar lies in the frame, outside the client area, so a change of the value has to repaint
    // the frame as well.
    if (sender && sender == getValue() && message == UValue::kChanged && (getStyle() & kValueBar) &&
        isShowing())
        invalidateFrame();
    UTextEdit::notify(sender, message);
}

int32 UValueBox::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(UTimer::kTimerMessage)) {
        // A tick that arrives after the gesture ended is left unhandled.
        if (gesture == kNoGesture) return 0;
        gestureTick();
        return 1;
    }
    if (!message->isMessage("Wheel")) return UTextEdit::handleMessage(message);
    UValue* value = getValue();
    // The wheel is taken though nothing happens, so turning it over a disabled box does not act on
    // something behind it.
    if (!valueEnabled() || message->getInt("Axis") == 2) return 1;
    double distance = message->getFloat("Distance");
    if (message->getInt("Inverted")) distance = -distance;
    if (std::fabs(distance) < 0.00001) return 1;
    addRef();
    value->beginEdit();
    // The distance gives only the direction: 3.0 and 0.2 both step once up, -0.2 once down.
    stepValue(directed(distance > 0 ? 1 : -1));
    // A wheel step never accepts the edit nor closes the window.
    value->endEdit(false);
    release();
    return 1;
}

//------------------------------------------------------------------------------------------------
// Keys

bool UValueBox::onKeyDown(const UKeyCode& key) {
    const uint8 modifiers = key.modifiers;
    UValue* value = getValue();
    auto refreshField = [this]() {
        // An open field shows the stepped value, selected, as the Up and Down keys of a plain
        // text edit leave it.
        if (MsTextEdit* edit = getNativeEdit()) {
            String text;
            UTextDisplay::getText(text);
            edit->setText(text.text16());
            edit->setSelection(0, -1);
        }
    };
    // Holds for Ctrl alone or with Shift, which some keyboards need to type a plus.
    if ((modifiers & UKeyCode::kControl) && !(modifiers & ~(UKeyCode::kControl | UKeyCode::kShift))) {
        // Other Ctrl strokes belong to the text edit.
        if (key.character != u'+' && key.character != u'-') return UTextEdit::onKeyDown(key);
        if (!valueEnabled()) return false;
        // Listeners of the edit may drop the box, and the lines after it still use its members.
        addRef();
        value->beginEdit();
        if (key.character == u'+')
            value->increment();
        else
            value->decrement();
        value->endEdit(true);
        refreshField();
        if (getStyle() & kCloseAfterChange)
            if (UWindow* window = getWindow()) UWindow::postClose(window);
        release();
        return true;
    }
    // A stroke with any modifier skips this block, so Shift+Up is left to the text edit's own
    // handling.
    if (modifiers == 0) {
        int32 steps = 0;
        switch (key.virtualKey) {
        case UKeyCode::kUp:
            steps = 1;
            break;
        case UKeyCode::kDown:
            steps = -1;
            break;
        case UKeyCode::kPageUp:
            steps = kBoxPageSteps;
            break;
        case UKeyCode::kPageDown:
            steps = -kBoxPageSteps;
            break;
        default:
            break;
        }
        if (steps != 0) {
            if (!valueEnabled()) return false;
            addRef();
            value->beginEdit();
            // A page is ten single steps inside one edit, each by the rule for a step of one.
            // Listeners of the bracket see one edit, not ten.
            for (int32 i = 0; i < std::abs(steps); ++i) stepValue(steps > 0 ? 1 : -1);
            // The field is refreshed before the edit ends, because endChange may close the window.
            refreshField();
            endChange();
            release();
            return true;
        }
    }
    return UTextEdit::onKeyDown(key);
}

//------------------------------------------------------------------------------------------------
// Mouse

bool UValueBox::isFocusable() const {
    // In the stepping modes a press is meant to change the value, so the box does not accept the
    // focus.
    if (mouseMode() != kTextInputOnClick) return false;
    const uint32 style = getStyle();
    // Boxes whose click opens the popup slider do not take the focus from it.
    if (style & (kPopupBelow | kPopupRight)) return false;
    if (style & kValueBar) {
        // A left press on the bar does not focus.
        UPoint where;
        // getMousePosition needs a non-const object; the cast serves that call alone.
        auto* self = const_cast<UValueBox*>(this);
        if (getMouseButtons() == kBoxLeftButton && self->getMousePosition(where) &&
            where.y >= getClientHeight() - kBoxBarPressZone)
            return false;
    }
    return UTextEdit::isFocusable();
}

bool UValueBox::onMouseDown(const UPoint& where) {
    // A press on a disabled value is taken without any effect.
    if (!valueEnabled()) return true;
    if (resetToDefaultClick(where)) return true;
    const uint32 style = getStyle();
    const int32 buttons = getMouseButtons();
    UController* ui = UController::instance();
    const int32 modifiers = ui ? ui->getModifiers() : 0;
    // No reported button counts as the left one, and left wins when both are down.
    const bool left = buttons == 0 || (buttons & kBoxLeftButton) != 0;
    const bool right = !left && (buttons & kBoxRightButton) != 0;
    // The bottom six rows react: in an 18 pixel high client area those from y = 12 on. The popup
    // opens below unless kPopupRight asks for the side.
    if (left && (style & kValueBar) && where.y >= getClientHeight() - kBoxBarPressZone)
        return openPopupSlider(!(style & kPopupRight));
    if (!left && !right && (buttons & kBoxMiddleButton)) {
        // Direction 1 means the gesture steps upwards until the pointer leaves the height of the
        // press.
        startGesture(kMiddleSteps, 1, 0);
        return true;
    }
    const int32 mode = mouseMode();
    // Compared for equality, so Alt together with Shift or Ctrl does not count.
    const bool altOnly = modifiers == UKeyCode::kAlternate;
    if (mode == kTextInputOnClick) {
        bool open = (style & (kPopupBelow | kPopupRight)) != 0;
        bool below = (style & kPopupBelow) != 0;
        // Alt swaps the meaning of the click: a box that would open the slider goes to text entry
        // instead, and one that would edit text opens the slider, unless kNoAltPopup is set.
        if (altOnly) {
            if (!open && !(style & kNoAltPopup)) {
                open = true;
                below = (style & kAltPopupBelow) != 0;
            } else {
                open = false;
            }
        }
        if (open) return openPopupSlider(below);
        return UTextEdit::onMouseDown(where);
    }
    if (altOnly && !(style & kNoAltPopup)) return openPopupSlider((style & kAltPopupBelow) != 0);
    // isFocusable is false in this mode, so the text edit opens its field directly instead of
    // waiting for the focus.
    if (mode == kStepOnDrag && right) return UTextEdit::onMouseDown(where);
    // Tested ahead of the stepping gestures, so the second press of a double click goes to text
    // entry and not to another step.
    if (ui && ui->isDoubleClick()) {
        if (!hasFocus())
            takeFocus();
        else if (!isEditing())
            beginTextEntry();
        return true;
    }
    if (mode == kStepOnClick && (left || right)) {
        // The right button steps up and the left one down, the other way round for a reversed
        // value. The sign is settled here, so the later ticks must not pass it through directed
        // again.
        startGesture(kClickRepeat, directed(right ? 1 : -1), kClickRepeatFirst);
        return true;
    }
    if (mode == kStepOnDrag && left) {
        startGesture(kDragSteps, 0, 0);
        return true;
    }
    return false;
}

bool UValueBox::onMouseUp(const UPoint& where) {
    if (gesture == kNoGesture) return UTextEdit::onMouseUp(where);
    finishGesture();
    return true;
}

bool UValueBox::onFrameMouseDown(const UPoint& where) {
    if (!valueEnabled()) return true;
    // The point comes in frame coordinates, while the reset test expects client ones.
    UPoint inClient(where.x - clientRect.rect.left, where.y - clientRect.rect.top);
    if (resetToDefaultClick(inClient)) return false;
    const uint32 style = getStyle();
    if (!(style & kNoArrows)) {
        const FRect client = clientRect.rect;
        const int32 frameHeight = frameRect.rect.getHeight();
        if (where.x >= client.right && where.x < client.right + kArrowWidth && where.y >= 0 &&
            where.y < frameHeight) {
            if (MsTextEdit* edit = getNativeEdit()) {
                // What was typed counts before the arrows step it.
                String typed, current;
                edit->getText(typed);
                UTextDisplay::getText(current);
                // Typed text is put into the value only if it differs. Without this the step would
                // start from the old value and the typed text would be lost.
                if (!(typed == current)) {
                    FMessage sync(kSyncValueMessage);
                    UTextEdit::handleMessage(&sync);
                }
            }
            const bool upper = where.y < frameHeight / 2;
            // For this gesture the direction is an arrow number, 1 or 2, and not a sign.
            startGesture(kArrowRepeat, upper ? 1 : 2, kArrowRepeatFirst);
            return true;
        }
    }
    if (style & kValueBar) {
        const FRect bar = valueBarRect();
        // The zone is larger than the drawn bar, by a pixel at each side and by the full height of
        // the strip, which makes the thin bar easier to hit.
        const FRect zone(bar.left - 1, clientRect.rect.bottom, bar.right + 1,
                         clientRect.rect.bottom + kValueBarStrip);
        if (zone.pointInside(where.toPoint())) return openPopupSlider(!(style & kPopupRight));
    }
    return false;
}

//------------------------------------------------------------------------------------------------
// Gestures

bool UValueBox::screenPointer(UPoint& out) {
    UPoint local;
    if (!getMouseLocation(local)) return false;
    out = clientToScreen(local);
    return true;
}

int32 UValueBox::arrowUnderPointer() {
    UPoint local;
    if (!getMouseLocation(local)) return 0;
    // Frame coordinates.
    const UPoint at(local.x + clientRect.rect.left, local.y + clientRect.rect.top);
    const FRect client = clientRect.rect;
    const int32 frameHeight = frameRect.rect.getHeight();
    if (at.x < client.right || at.x >= client.right + kArrowWidth || at.y < 0 || at.y >= frameHeight)
        return 0;
    return at.y < frameHeight / 2 ? 1 : 2;
}

void UValueBox::startGesture(Gesture kind, int32 dir, int32 firstDelay) {
    // A gesture still running is finished first, so its edit and its reference are closed before
    // the members are overwritten.
    if (gesture != kNoGesture) finishGesture();
    // The value must exist here; both callers check valueEnabled before they start a gesture.
    UValue* value = getValue();
    // The box stays alive until the gesture ends.
    addRef();
    gesture = kind;
    direction = dir;
    repeats = 0;
    dragDistance = 0;
    dragMoved = false;
    value->beginEdit();
    const uint32 now = UController::getTickCount();
    UPoint screen;
    const bool pointer = screenPointer(screen);
    lastScreenY = pressScreenY = pointer ? screen.y : 0;
    switch (kind) {
    case kClickRepeat:
        // The first step comes with the press itself, and the timer adds the repeats.
        stepValue(direction);
        nextStepAt = now + uint32(firstDelay);
        break;
    case kArrowRepeat:
        pressedArrow = direction;
        stepValue(directed(direction == 1 ? 1 : -1));
        nextStepAt = now + uint32(firstDelay);
        invalidateFrame();
        break;
    case kMiddleSteps:
        // Due at once, so the tick at the end of this method makes the first step.
        nextStepAt = now;
        break;
    case kDragSteps:
        // The drag belongs to the box's window: it is made the active one for the drag.
        if (UWindow* window = getWindow()) {
            UDesktop* desktop = UDesktop::instance();
            UWindow* active = desktop ? desktop->getActiveWindow() : nullptr;
            if (active != window) {
                activeBeforeDrag = active;
                // The window to return to is held by a reference, which finishGesture releases, as
                // it could be closed during the drag.
                if (activeBeforeDrag) activeBeforeDrag->addRef();
                window->bringToFront();
            }
        }
        break;
    default:
        break;
    }
    gestureTimer = new UTimer(this, 1, kPollInterval);
    // Comes after the timer is created, so a gesture that ends in this very tick finds the timer
    // to stop.
    if (kind == kMiddleSteps) gestureTick();
}

void UValueBox::gestureTick() {
    if (gesture == kNoGesture) return;
    // The button is polled as well as heard through onMouseUp, so a release that never reaches the
    // box still ends the gesture.
    if (!isAttached() || !isMouseStillDown()) {
        finishGesture();
        return;
    }
    const uint32 now = UController::getTickCount();
    // The signed difference survives the tick counter's wrap: with nextStepAt at 0xFFFFFFF0 and
    // now at 0x10 it is 32, so the step is due.
    const bool due = int32(now - nextStepAt) >= 0;
    switch (gesture) {
    case kClickRepeat:
        if (!due) break;
        stepValue(direction);
        ++repeats;
        // Three delays follow each other: the one given at the start, this second one after the
        // first repeat, then the steady rate.
        nextStepAt = now + uint32(repeats == 1 ? kClickRepeatSecond : kClickRepeatRest);
        break;
    case kArrowRepeat: {
        // The pointer is looked up at each tick: sliding to the other arrow turns the direction,
        // and sliding off pauses the steps. nextStepAt stays as it is during the pause, so coming
        // back steps without a new delay once it is due.
        const int32 under = arrowUnderPointer();
        if (under != pressedArrow) {
            pressedArrow = under;
            invalidateFrame();
        }
        if (!due || under == 0) break;
        stepValue(directed(under == 1 ? 1 : -1));
        nextStepAt = now + uint32(kArrowRepeatRest);
        break;
    }
    case kDragSteps: {
        UPoint screen;
        if (!screenPointer(screen)) break;
        // Screen rows grow downwards, so moving the pointer up gives a positive number.
        const int32 moved = lastScreenY - screen.y;
        lastScreenY = screen.y;
        if (moved == 0) break;
        dragDistance += moved;
        if (!dragMoved) {
            // The first movement steps once in its direction; its distance still counts.
            dragMoved = true;
            stepValue(directed(moved > 0 ? 1 : -1));
            break;
        }
        // Whole steps are taken out and the rest is kept. Moving up 2 pixels steps once and leaves
        // 2; 5 more make 7, which gives 2 steps and leaves 1. Division truncates towards zero, so
        // -7 gives -2 steps and leaves -1, and downward drags behave alike.
        const int32 steps = dragDistance / kBoxDragPixels;
        dragDistance -= steps * kBoxDragPixels;
        if (steps != 0) stepValue(directed(steps));
        break;
    }
    case kMiddleSteps: {
        if (!due) break;
        UPoint screen;
        if (screenPointer(screen)) {
            // At exactly the height of the press the last direction is kept.
            if (screen.y < pressScreenY)
                direction = 1;
            else if (screen.y > pressScreenY)
                direction = -1;
        }
        UController* ui = UController::instance();
        const bool shift = ui && (ui->getModifiers() & UKeyCode::kShift);
        stepValue(shift ? 2 * direction : direction);
        nextStepAt = now + uint32(kMiddleRepeat);
        break;
    }
    default:
        break;
    }
}

void UValueBox::finishGesture() {
    if (gesture == kNoGesture) return;
    const Gesture ended = gesture;
    // Cleared before anything else, because ending the edit can lead back here through removed.
    // The second call then returns at the top, and the edit and the reference are not given up
    // twice.
    gesture = kNoGesture;
    if (gestureTimer) {
        UTimer* timer = gestureTimer;
        gestureTimer = nullptr;
        UTimer::stop(timer);
    }
    if (ended == kArrowRepeat) {
        pressedArrow = 0;
        invalidateFrame();
    }
    // The edit ends before the former window comes back to the front.
    endChange();
    if (UWindow* previous = activeBeforeDrag) {
        activeBeforeDrag = nullptr;
        // The window may have been closed during the drag, and then only the reference is given
        // back.
        if (previous->isWindowOpen()) previous->bringToFront();
        previous->release();
    }
    // The reference the gesture held; the box may go with it.
    release();
}

void UValueBox::removed(UView* parent) {
    // Finished before the base class acts, so the edit is ended while the box still knows its
    // window and no timer keeps running for a detached box.
    finishGesture();
    UTextEdit::removed(parent);
}
