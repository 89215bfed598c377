/*
 * Draws the input filter figure and turns presses and drags into changes of the controller's
 * values. The constructor binds those values by name; a change in one leads to curveChanged, and
 * drawCurveLayer reads them afresh, maps them with geometryAt and builds the outline with
 * figurePoints. A press goes through zoneAt, then either toggles a band and perhaps opens a popup,
 * or runs dragValue until the left button is up. Two file-level zone variables are shared by all
 * displays, and one of them carries the pressed zone into the popup.
 */
#include "sequencer/mixer/processors/views/inputfilterdisplay.h"

#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <algorithm>

namespace {

const char8* const kInputFilterValueNames[InputFilterDisplay::kValueCount] = {
    PluxCtrlInputFilter::kInputGainName, PluxCtrlInputFilter::kInputPhaseName,
    PluxCtrlInputFilter::kLowCutOnName,  PluxCtrlInputFilter::kLowCutFreqName,
    PluxCtrlInputFilter::kHighCutOnName, PluxCtrlInputFilter::kHighCutFreqName};

struct InputFilterGridLine {
    int32 value;
    int32 colorClass;
};
constexpr InputFilterGridLine kInputFilterXLines[] = {
    {20, 1}, {50, 1}, {100, 0}, {200, 1}, {500, 1}, {1000, 0}, {2000, 1}, {5000, 1}, {10000, 0}, {20000, 1}};
constexpr InputFilterGridLine kInputFilterYLines[] = {{-20, 0}, {-15, 1}, {-10, 0}, {-5, 1}, {0, 0},
                                                      {5, 1},   {10, 0},  {15, 1},  {20, 0}};
// The compact background's corner size.
constexpr double kInputFilterCorner = 8;
// The straight segments a Bezier shoulder is drawn with.
constexpr int32 kInputFilterCurveSteps = 12;
// Handles stand this far up and left of their point.
constexpr int32 kInputFilterHandleOffset = 4;

int32 inputFilterHoverZone = InputFilterDisplay::kNoZone;
// Set by onMouseDown just for the time openPopup runs, and kNoZone otherwise. A press on a display
// without a popup template reads it to take over the original zone, since the pointer may by then
// lie over the other half.
int32 inputFilterPopupDragZone = InputFilterDisplay::kNoZone;

int32 inputFilterTrunc(double v) {
    return UValue::cutToInt32(v);
}

// A cubic Bezier from a with both control points at k, ending at b, without its start point.
void inputFilterShoulder(const UPoint& a, const UPoint& k, const UPoint& b, std::vector<UPoint>& out) {
    // Step 0 is left out because the callers have already added a; step 12 lands on b. The weights
    // add up to 1: halfway, at step 6, they are 1/8 for a, 3/4 for k and 1/8 for b, so the curve
    // is pulled towards k without reaching it.
    for (int32 i = 1; i <= kInputFilterCurveSteps; ++i) {
        const double t = double(i) / kInputFilterCurveSteps, u = 1 - t;
        const double wa = u * u * u, wk = 3 * u * u * t + 3 * u * t * t, wb = t * t * t;
        out.emplace_back(inputFilterTrunc(wa * a.x + wk * k.x + wb * b.x),
                         inputFilterTrunc(wa * a.y + wk * k.y + wb * b.y));
    }
}

} // namespace

struct InputFilterDisplay::Colors {
    USchemeColor fill{kFillColor, 0};
    USchemeColor offRoll{kOffRollColor, 0};
    USchemeColor back{kBackColor, 0};
    USchemeColor frame{kFrameColor, 0};
    USchemeColor font{kFontColor, 0};
};

InputFilterDisplay::InputFilterDisplay(const URect& size, IController* controller, const char16* name)
    : EquipmentDisplayBase(size, controller, name) {
    ready = bindValues();
    setMargins(20, 20, 20, 20);
    setGridColorNames(kLineColor, kLineColor);
    setLogRange(20, 20000);
    for (const InputFilterGridLine& line : kInputFilterXLines) addXGridLine(line.value, line.colorClass);
    setLinearRange(kMinDb, kMaxDb);
    for (const InputFilterGridLine& line : kInputFilterYLines) addYGridLine(line.value, line.colorClass);
}

UView* InputFilterDisplay::make(const URect& size, IController* controller, const char8* popupTemplate) {
    auto* display = new InputFilterDisplay(size, controller, nullptr);
    display->setPopupTemplate(popupTemplate);
    return display;
}

// A copy shares the value objects but needs its own reference and its own dependency on each,
// because its destructor gives both back separately.
InputFilterDisplay::InputFilterDisplay(const InputFilterDisplay& other)
    : EquipmentDisplayBase(other), pressTime(other.pressTime), ready(other.ready), palette(other.palette) {
    for (int32 i = 0; i < kValueCount; ++i) {
        values[i] = other.values[i];
        if (!values[i]) continue;
        values[i]->addRef();
        values[i]->addDependent(this);
    }
}

InputFilterDisplay::~InputFilterDisplay() {
    for (UValue*& value : values) {
        if (!value) continue;
        value->removeDependent(this);
        value->release();
        value = nullptr;
    }
}

InputFilterDisplay::Colors& InputFilterDisplay::colors() {
    // Created on first use. A copy made after that shares the object; one made before it creates
    // its own.
    if (!palette) palette = std::make_shared<Colors>();
    return *palette;
}

bool InputFilterDisplay::bindValues() {
    bool all = true;
    for (int32 i = 0; i < kValueCount; ++i) {
        UValue* found = controller ? controller->findValue(kInputFilterValueNames[i]) : nullptr;
        // A value that is already bound is left alone, so a second call adds no second reference
        // or dependency. A missing name stores null and makes the result false, but the loop goes
        // on and binds the rest.
        if (found != values[i]) {
            if (values[i]) {
                values[i]->removeDependent(this);
                values[i]->release();
            }
            values[i] = found;
            if (found) {
                found->addRef();
                found->addDependent(this);
            }
        }
        if (!values[i]) all = false;
    }
    return all;
}

float InputFilterDisplay::normalized(int32 index) const {
    return values[index] ? values[index]->plugGetNormalized() : 0.f;
}

int32 InputFilterDisplay::getHoverZone() {
    return inputFilterHoverZone;
}

int32 InputFilterDisplay::getPopupDragZone() {
    return inputFilterPopupDragZone;
}

void InputFilterDisplay::setBandOn(int32 zone, int32 mode) {
    // Only the two cuts have a switch, so kGain and kNoZone end here without effect, as does an
    // unbound switch.
    UValue* on = zone == kLowCut ? values[kLowCutOn] : zone == kHighCut ? values[kHighCutOn] : nullptr;
    if (!on) return;
    bool state = mode == 1;
    if (mode == 2) state = on->plugGetNormalized() != 1.f;
    on->plugSetNormalizedWith(state ? 1.f : 0.f, true);
}

int32 InputFilterDisplay::zoneAt(const UPoint& where, bool alt) const {
    // Alt wins over the position. The middle is not rounded: at a width of 101 it is 50.5, so x =
    // 50 is the low cut and x = 51 the high cut.
    if (alt) return kGain;
    return where.x < getClientWidth() / 2.0 ? kLowCut : kHighCut;
}

void InputFilterDisplay::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender)
        for (UValue* value : values)
            if (value && sender == static_cast<CmObject*>(value)) {
                curveChanged();
                return;
            }
    EquipmentDisplayBase::notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// Geometry

InputFilterDisplay::Geometry InputFilterDisplay::geometryAt(float l, float c, float g, int32 w, int32 h) {
    // Each cut's foot travels over a quarter of the width, and the gain leans the slope by up to
    // an eighth more. With w = 240, h = 100, l = c = 0.5 and g = 1: q = 60, e = 30, s = 10, giving
    // yP 0, yF 25, xLS 30, xLF 60, xLK 70, xLE 100, and on the right xHS 140, xHK 170, xHF 180,
    // xHE 210.
    const double q = w * 0.25, e = w * 0.125, s = w / 24.0;
    Geometry r;
    r.yP = inputFilterTrunc(h * (1 - (0.75 * g + 0.25)));
    // A quarter of the height below yP, apart from rounding. At g = 0 it is h itself, and the
    // straight part of the slope shrinks to a point on the bottom edge.
    r.yF = inputFilterTrunc(h * (1 - 0.75 * g));
    r.xLS = inputFilterTrunc(l * q);
    r.xLF = inputFilterTrunc(l * q + g * e);
    r.xLK = inputFilterTrunc(l * q + g * e + s);
    r.xLE = inputFilterTrunc(r.xLK + e);
    r.xHF = inputFilterTrunc(w - (g * e + (1 - c) * q));
    r.xHK = inputFilterTrunc(r.xHF - s);
    r.xHS = inputFilterTrunc(r.xHK - e);
    r.xHE = inputFilterTrunc(w - (1 - c) * q);
    return r;
}

void InputFilterDisplay::figurePoints(const Geometry& g, int32 w, int32 h, bool low, bool high,
                                      std::vector<UPoint>& out) {
    out.clear();
    // The path follows the edge of each cut and closes along the level line, so it encloses what
    // the cuts take away. With both sides off every point lies at yP and the figure has no area.
    out.emplace_back(0, g.yP);
    if (low) {
        out.emplace_back(0, h);
        out.emplace_back(g.xLS, h);
        out.emplace_back(g.xLF, g.yF);
        inputFilterShoulder(UPoint(g.xLF, g.yF), UPoint(g.xLK, g.yP), UPoint(g.xLE, g.yP), out);
    } else {
        out.emplace_back(0, g.yP);
    }
    if (high) {
        out.emplace_back(g.xHS, g.yP);
        inputFilterShoulder(UPoint(g.xHS, g.yP), UPoint(g.xHK, g.yP), UPoint(g.xHF, g.yF), out);
        out.emplace_back(g.xHE, h);
        out.emplace_back(w, h);
    } else {
        out.emplace_back(w, g.yP);
    }
    out.emplace_back(w, g.yP);
}

//------------------------------------------------------------------------------------------------
// Drawing

bool InputFilterDisplay::drawScaleLayer(UDrawPort& port, const URect&) {
    drawScalePattern(port, colors().font, kLogarithmic, kLinear);
    return true;
}

bool InputFilterDisplay::drawCurveLayer(UDrawPort& port, const URect&) {
    if (!ready) return false;
    Colors& c = colors();
    const int32 w = getClientWidth(), h = getClientHeight();
    if (isCompact()) {
        port.setBrush(UBrush(c.back));
        port.fillRoundRect(URect(FRect(0, 0, w, h)), kInputFilterCorner);
    }
    drawXGridLines(port, kLogarithmic);
    drawYGridLines(port, kLinear);
    const Geometry g =
        geometryAt(normalized(kLowCutFreq), normalized(kHighCutFreq), normalized(kInputGain), w, h);
    const bool hovered = isHovered();
    const int32 passes = hasPopupTemplate() && hovered ? 2 : 1;
    std::vector<UPoint> points;
    // Pass 0 fills the figure for the bands that are on. Pass 1, on a hovered display with a popup
    // template, outlines the band under the pointer, the one a click would toggle; with Alt held
    // or no pointer position both sides are off and the outline is flat.
    for (int32 pass = 0; pass < passes; ++pass) {
        bool low, high;
        if (pass == 0) {
            low = normalized(kLowCutOn) != 0.f;
            high = normalized(kHighCutOn) != 0.f;
        } else {
            UPoint mouse;
            const int32 zone =
                pointerInClient(mouse) ? zoneAt(mouse, (modifierKeys() & IMainLoop::kAlt) != 0) : kNoZone;
            low = zone == kLowCut;
            high = zone == kHighCut;
        }
        figurePoints(g, w, h, low, high, points);
        UPolygon figure(int32(points.size()) * 2);
        for (const UPoint& p : points) {
            const double xy[2] = {double(p.x), double(p.y)};
            figure.addPoint(xy);
        }
        if (pass == 0) {
            port.setBrush(UBrush(c.fill));
            port.fillPolygon(figure);
        } else {
            port.setPen(UPen(c.offRoll));
            port.framePolygon(figure);
        }
    }
    if (hovered) {
        UIWizard* wizard = UIWizard::instance();
        UBitmap* handle = wizard ? wizard->findBitmap(kHandleBitmap) : nullptr;
        if (!handle) return false;
        // Placed by the midpoint of xLK and xLE: with 70 and 100 the bitmap goes to x = 81. Both
        // handles show whether or not their bands are on.
        port.drawBitmapAt(
            handle, UPoint((g.xLK + g.xLE) / 2 - kInputFilterHandleOffset, g.yP - kInputFilterHandleOffset),
            0);
        port.drawBitmapAt(
            handle, UPoint((g.xHS + g.xHK) / 2 - kInputFilterHandleOffset, g.yP - kInputFilterHandleOffset),
            0);
    }
    if (hasMargins()) {
        port.setPen(UPen(c.frame));
        port.frameRect(URect(FRect(0, 0, w, h)));
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// Input

bool InputFilterDisplay::onMouseEnter(const UPoint& where) {
    inputFilterHoverZone = zoneAt(where, (modifierKeys() & IMainLoop::kAlt) != 0);
    return EquipmentDisplayBase::onMouseEnter(where);
}

bool InputFilterDisplay::onMouseMove(const UPoint& where) {
    const int32 zone = zoneAt(where, (modifierKeys() & IMainLoop::kAlt) != 0);
    if (zone != inputFilterHoverZone) {
        inputFilterHoverZone = zone;
        curveChanged();
    }
    return EquipmentDisplayBase::onMouseMove(where);
}

bool InputFilterDisplay::onMouseDown(const UPoint& where) {
    // A press of the left button; a quick click may be over before the press is handled.
    if (!ready || ((heldButtons() & kLeftButton) == 0 && !lastEventWasLeft())) return false;
    const int32 zone = zoneAt(where, (modifierKeys() & IMainLoop::kAlt) != 0);
    // The drag pumps events inside this call, which may drop the last outside reference; the
    // display's own one keeps its members valid until the release below.
    addRef();
    if (hasPopupTemplate()) {
        PressRecord press = pressNow();
        pressTime = press.tick;
        // The toggle comes before it is known whether the press is a click. If waitForHold then
        // returns false the band is forced on: one that was on goes off and on again, one that was
        // off simply stays on.
        setBandOn(zone, 2);
        if (!waitForHold(press)) {
            if (zone == kLowCut || zone == kHighCut) setBandOn(zone, 1);
            inputFilterPopupDragZone = zone;
            openPopup(false, &press);
            inputFilterPopupDragZone = kNoZone;
        }
    } else {
        dragValue(inputFilterPopupDragZone != kNoZone ? inputFilterPopupDragZone : zone, where);
    }
    release();
    return true;
}

void InputFilterDisplay::dragValue(int32 zone, const UPoint& where) {
    UValue* target = zone == kLowCut    ? values[kLowCutFreq]
                     : zone == kHighCut ? values[kHighCutFreq]
                     : zone == kGain    ? values[kInputGain]
                                        : nullptr;
    if (!target) return;
    if (!target->isEditing()) target->beginEdit();
    // Negating the coordinates lets the gain use the same formula: from y = 100 up to y = 60,
    // start is -100 and current -60, so d = -40 and the value rises by 40 * 0.005 = 0.2. For a
    // cut, 40 pixels to the right give the same d.
    const int32 sign = zone == kGain ? -1 : 1;
    UPoint start(where.x * sign, where.y * sign);
    float startValue = target->plugGetNormalized();
    bool fine = (modifierKeys() & IMainLoop::kShift) != 0;
    while ((heldButtons() & kLeftButton) != 0) {
        UPoint current(start.x * sign, start.y * sign);
        pointerInClient(current);
        current = UPoint(current.x * sign, current.y * sign);
        const bool nowFine = (modifierKeys() & IMainLoop::kShift) != 0;
        if (nowFine != fine) {
            fine = nowFine;
            // Restarting at the current point and value applies the new step size to later
            // movement only.
            start = current;
            startValue = target->plugGetNormalized();
        }
        const int32 d = zone == kGain ? start.y - current.y : start.x - current.x;
        const float next = std::clamp(startValue - float(d) * (fine ? kFineDragStep : kDragStep), 0.f, 1.f);
        // At the ends clamp returns exactly 0 or 1, so these comparisons hold. They run on each
        // pass, so a mere press with the frequency inside its range already switches the band on.
        if (zone == kHighCut) setBandOn(zone, next != 1.f ? 1 : 0);
        if (zone == kLowCut) setBandOn(zone, next != 0.f ? 1 : 0);
        target->plugSetNormalizedWith(next, true);
        pumpEvents();
    }
    if (target->isEditing()) target->endEdit(true);
}
