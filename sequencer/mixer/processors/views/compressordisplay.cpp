/*
 * Draws the compressor curve from two values of the controller and lets a mouse drag change them.
 * The constructor binds both values, reads the dB scale from the threshold's texts and lays the
 * grid on it, in that order, since each step uses the one before. Afterwards a change of either
 * value arrives in notify, which asks for a new curve layer. The drag writes normalized values
 * back through the same two objects, so they are the only link between mouse and drawing. Both are
 * held with a reference and a dependent registration, which are taken and given up together.
 */
#include "sequencer/mixer/processors/views/compressordisplay.h"

#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The info box's font of the default scheme.
constexpr int32 kCompressorInfoFont = 2;
// The scale's fonts, as the base's shared pattern picks them.
constexpr double kCompressorLevelShare = 0.95;
// The grid's values as shares of the scale's minimum.
constexpr float kCompressorGridShares[] = {1.f, 5.f / 6.f, 4.f / 6.f, 3.f / 6.f, 2.f / 6.f, 1.f / 6.f};

// The whole number a text begins with; 0 without one.
int32 compressorLeadingNumber(const String& text) {
    // Reading stops at the first character that is not part of the number, so "-60.5 dB" gives
    // -60.
    const char8* s = text.text8();
    return s ? int32(std::strtol(s, nullptr, 10)) : 0;
}

UBitmap* compressorBitmap(const char8* name) {
    UIWizard* wizard = UIWizard::instance();
    return wizard ? wizard->findBitmap(name) : nullptr;
}

} // namespace

// Built by colors() at its first use. A copied display shares the palette if the original already
// had one, else it makes its own.
struct CompressorDisplay::Colors {
    USchemeColor frame{kFrameColor, 0};
    USchemeColor fill{kFillColor, 0};
    USchemeColor font{kFontColor, 0};
    USchemeColor info{kInfoColor, 0};
    USchemeColor back{kBackColor, 0};
    USchemeColor line{kLineColor, 0};
};

CompressorDisplay::CompressorDisplay(const URect& size, IController* controller)
    : EquipmentDisplayBase(size, controller, nullptr) {
    bound = bindCompressorValues();
    // Must run before the grid lines are added, since they are shares of linMin: with -60 the
    // share 3/6 puts a line at -30. The shares never reach zero, so the line at linMax is added
    // separately.
    readThresholdScale();
    setMargins(20, 20, 20, 20);
    setGridColorNames(kLineColor, kLineColor);
    for (float share : kCompressorGridShares) addXGridLine(UValue::cutToInt32(linMin * share), 1);
    addXGridLine(UValue::cutToInt32(linMax), 1);
    for (float share : kCompressorGridShares) addYGridLine(UValue::cutToInt32(linMin * share), 1);
    addYGridLine(UValue::cutToInt32(linMax), 1);
}

UView* CompressorDisplay::make(const URect& size, IController* controller, const char8* popupTemplate) {
    auto* display = new CompressorDisplay(size, controller);
    display->setPopupTemplate(popupTemplate);
    return display;
}

// The pointers are copied by the initializers, but references and registrations are not, so the
// copy takes its own here. Without them its destructor would give up what belongs to the original.
CompressorDisplay::CompressorDisplay(const CompressorDisplay& other)
    : EquipmentDisplayBase(other), thresholdValue(other.thresholdValue), ratioValue(other.ratioValue),
      bound(other.bound), palette(other.palette) {
    if (thresholdValue) {
        thresholdValue->addRef();
        thresholdValue->addDependent(this);
    }
    if (ratioValue) {
        ratioValue->addRef();
        ratioValue->addDependent(this);
    }
}

CompressorDisplay::~CompressorDisplay() {
    for (UValue* value : {thresholdValue, ratioValue}) {
        if (!value) continue;
        // Deregistered before the release, as the release may end the value and a value that lives
        // on must not notify a display that is gone.
        value->removeDependent(this);
        value->release();
    }
}

CompressorDisplay::Colors& CompressorDisplay::colors() {
    if (!palette) palette = std::make_shared<Colors>();
    return *palette;
}

// Looks both values up and exchanges only those that differ from the ones held. A single value
// found is still held and observed, but the result is true only with both, and the drawing and
// mouse code dereference the two pointers on the strength of that.
bool CompressorDisplay::bindCompressorValues() {
    UValue* found[2] = {nullptr, nullptr};
    if (controller) {
        found[0] = controller->findValue(ProcessorComponents::kCompThreshold);
        found[1] = controller->findValue(ProcessorComponents::kCompRatio);
    }
    UValue** held[2] = {&thresholdValue, &ratioValue};
    for (int32 i = 0; i < 2; ++i) {
        UValue*& slot = *held[i];
        if (slot == found[i]) continue;
        if (slot) {
            slot->removeDependent(this);
            slot->release();
        }
        slot = found[i];
        if (slot) {
            slot->addRef();
            slot->addDependent(this);
        }
    }
    return thresholdValue && ratioValue;
}

void CompressorDisplay::readThresholdScale() {
    if (!bound) return;
    String text;
    // The ends of the scale come from the value's own formatting of normalized 0 and 1, so texts
    // such as "-60 dB" and "0 dB" give linMin -60 and linMax 0.
    thresholdValue->textForNormalized(0.f, text);
    linMin = float(compressorLeadingNumber(text));
    thresholdValue->textForNormalized(1.f, text);
    linMax = float(compressorLeadingNumber(text));
}

void CompressorDisplay::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender &&
        (sender == static_cast<CmObject*>(thresholdValue) || sender == static_cast<CmObject*>(ratioValue))) {
        // Handled here completely: the base class does not see changes of these two values, only
        // the other messages.
        curveChanged();
        return;
    }
    EquipmentDisplayBase::notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// Geometry

CompressorDisplay::Curve CompressorDisplay::curveAt(float t, float r, int32 w, int32 h) {
    // For t = 0.5, r = 0.5 on 200 x 100 the level is trunc(47.5) = 47, P1 is (100, 50) and y2 is
    // trunc(0.5 * 47) = 23. The ratio scales the level already truncated, so y2 can lie a pixel
    // above what unrounded numbers give.
    Curve c;
    c.level = UValue::cutToInt32(double(h) * (1.0 - t) * kCompressorLevelShare);
    c.x1 = UValue::cutToInt32(double(t) * w);
    c.y1 = UValue::cutToInt32(double(h) * (1.0 - t));
    c.y2 = UValue::cutToInt32(double(r) * c.level);
    return c;
}

int32 CompressorDisplay::thresholdDb(float t) const {
    // Rounds downward, not toward zero: on a scale of -60 to 0, t = 0.75 gives -15 and t = 0.74,
    // about -15.6, gives -16.
    return int32(std::floor((double(linMin) - linMax) * (1.0 - t)));
}

void CompressorDisplay::thresholdText(int32 db, String& out) {
    char8 text[32];
    std::snprintf(text, sizeof(text), "  %.1d dB", db);
    out = text;
}

void CompressorDisplay::ratioText(const char16* ratioValueText, String& out) {
    const String source(ratioValueText ? ratioValueText : u"");
    const char8* s = source.text8();
    // Only the number at the start counts, so "4.00" becomes "1 : 4.0"; a text that starts with
    // none gives a ratio of 0.
    const double ratio = s ? std::strtod(s, nullptr) : 0.0;
    char8 text[48];
    std::snprintf(text, sizeof(text), "1 : %.1f", ratio);
    out = text;
}

URect CompressorDisplay::infoBoxAt(int32 x, int32 y, int32 w, int32 h) const {
    // Centres the box on x and starts it 22 pixels above y. Anchor (100, 50) with a bitmap of 80 x
    // 20 gives left 61, top 28, right 141 and bottom 48.
    const int32 left = x + 1 - w / 2;
    FRect box(left, y - 22, left + w, y + h - 22);
    // Moved inside the client area when it fits there; else it stays.
    box.moveInside(FRect(0, 0, getClientWidth(), getClientHeight()));
    return URect(box);
}

//------------------------------------------------------------------------------------------------
// Drawing

bool CompressorDisplay::drawScaleLayer(UDrawPort& port, const URect&) {
    return drawScalePattern(port, colors().font, kLinear, kLinear);
}

bool CompressorDisplay::drawCurveLayer(UDrawPort& port, const URect&) {
    // An unbound display has nothing to draw and reports the layer as done; false would have it
    // tried again at every repaint.
    if (!bound) return true;
    Colors& c = colors();
    const int32 w = getClientWidth(), h = getClientHeight();
    if (isCompact()) {
        port.setBrush(UBrush(c.back));
        port.fillRect(URect(FRect(0, 0, w, h)));
    }
    UBitmap* handle = compressorBitmap(kHandleBitmap);
    // Without the handles the layer is tried again at the next repaint.
    if (!handle) return false;
    drawXGridLines(port, kLinear);
    drawYGridLines(port, kLinear);

    const float t = thresholdValue->plugGetNormalized();
    const float r = ratioValue->plugGetNormalized();
    const Curve curve = curveAt(t, r, w, h);
    UColor fill(c.fill);
    // The fill grows denser with the normalized ratio, from 0.2 of full alpha at r = 0 to 0.7 at r
    // = 1; r = 0.5 gives trunc(0.45 * 65535) = 29490. With the threshold at its top the area is
    // fully transparent.
    fill.alpha = t < 1.f ? uint16(UValue::cutToInt32((r * 0.5 + 0.2) * 65535)) : 0;
    UPolygon figure(8);
    // Bottom left, P1, P2, bottom right. The corners keep their fractions, while the guide lines
    // below use the truncated coordinates of curveAt.
    const double points[4][2] = {{0, double(h)},
                                 {double(t) * w, double(h) * (1.0 - t)},
                                 {double(w), double(r) * curve.level},
                                 {double(w), double(h)}};
    for (const auto& p : points) figure.addPoint(p);
    port.setBrush(UBrush(fill));
    port.fillPolygon(figure);

    UColor line(c.line);
    if (isHovered()) {
        port.drawBitmapAt(
            handle, UPoint(UValue::cutToInt32(points[1][0]) - 3, UValue::cutToInt32(points[1][1]) - 5), 0);
        port.drawBitmapAt(handle, UPoint(w - 5, UValue::cutToInt32(points[2][1]) - 3), 0);
    } else {
        line.alpha = kQuietLineAlpha;
    }
    port.setPen(UPen(line));
    // A horizontal guide that falls on the top edge is left out, as y1 does when t is 1.
    if (curve.y1 > 0) {
        port.moveTo(UPoint(0, curve.y1));
        port.lineTo(UPoint(w, curve.y1));
    }
    port.moveTo(UPoint(curve.x1, 0));
    port.lineTo(UPoint(curve.x1, h));
    if (curve.y2 > 0) {
        port.moveTo(UPoint(0, curve.y2));
        port.lineTo(UPoint(w, curve.y2));
    }
    if (isLarge()) {
        const int32 db = thresholdDb(t);
        // Below the threshold output equals input, so the same dB value gives the anchor's place
        // on both axes.
        drawInfoBox(port, valueToX(db, kLinear), valueToY(db, kLinear), db);
    }
    if (hasMargins()) {
        port.setPen(UPen(c.frame));
        port.frameRect(URect(FRect(0, 0, w, h)));
    }
    return true;
}

void CompressorDisplay::drawInfoBox(UDrawPort& port, int32 x, int32 y, int32 db) {
    UBitmap* background = compressorBitmap(kInfoBitmap);
    // The box is optional: without its bitmap it is left out and the curve layer still counts as
    // drawn, unlike with a missing handle.
    if (!background) return;
    const int32 bw = background->getWidth(), bh = background->getHeight();
    const URect box = infoBoxAt(x, y, bw, bh);
    port.drawBitmap(background, URect(FRect(0, 0, bw, bh)), box, 0);
    if (UScheme* scheme = UScheme::getDefaultScheme()) {
        UFont font(scheme->getFont(kCompressorInfoFont));
        font.setColor(colors().info);
        port.setFont(font);
    }
    const FRect& b = box.rect;
    // The threshold text takes the left half of the box and the ratio text the right half.
    const int32 middle = b.left + b.getWidth() / 2;
    String text;
    thresholdText(db, text);
    port.drawString(text.text16(), URect(FRect(b.left, b.top, middle, b.bottom)), 0, 0);
    String ratio;
    ratioValue->toString(ratio);
    ratioText(ratio.text16(), text);
    port.drawString(text.text16(), URect(FRect(middle, b.top, b.right, b.bottom)), 0, 0);
}

//------------------------------------------------------------------------------------------------
// Dragging

bool CompressorDisplay::onMouseDown(const UPoint& where) {
    if (!bound) return false;
    if (hasPopupTemplate()) return openPopup(false);

    // The loop below handles events while this method is still running, and one of them may drop
    // the last outside reference to the display. This one keeps it alive until the release at the
    // end, after which no member may be touched.
    addRef();
    UPoint reference = where;
    bool shift = (modifierKeys() & IMainLoop::kShift) != 0;
    setPressed(true);
    UPoint previous = where;
    pointerInClient(previous);
    double sx = 0, sy = 0;
    // Makes the first pass take its reference point and start values, so that pass moves nothing.
    bool restart = true;
    bool vertical = false;
    float thresholdStart = 0, ratioStart = 0;
    bool startShift = shift;
    while ((heldButtons() & kLeftButton) != 0) {
        // Checked on each pass, so an edit that ended while events were handled is opened again,
        // and one already open is not begun twice. Both values are opened because the drag may
        // change direction at any time.
        if (!ratioValue->isEditing()) ratioValue->beginEdit();
        if (!thresholdValue->isEditing()) thresholdValue->beginEdit();
        UPoint current = previous;
        pointerInClient(current);
        shift = (modifierKeys() & IMainLoop::kShift) != 0;
        if (shift != startShift) restart = true;
        const UPoint p = current;
        // Running averages of the movement, about nine tenths old and one tenth new, decide the
        // direction. With sx = 2 and sy = 0, a pass of 5 pixels straight down gives 1.8 and 0.5,
        // so one stray step does not turn the drag.
        sx = std::abs(p.x - previous.x) * double(0.1f) + sx * double(0.9f);
        sy = std::abs(p.y - previous.y) * double(0.1f) + sy * double(0.9f);
        previous = p;
        // A tie counts as horizontal, so a drag that has not moved yet belongs to the threshold.
        const bool nowVertical = sx < sy;
        if (nowVertical != vertical) {
            restart = true;
            vertical = nowVertical;
        }
        if (restart) {
            // The distance is measured anew from here and from the values reached. Otherwise the
            // pixels already travelled would be applied again, to the other value or with the
            // other step size, and the curve would jump.
            reference = current;
            thresholdStart = thresholdValue->plugGetNormalized();
            ratioStart = ratioValue->plugGetNormalized();
            startShift = shift;
            restart = false;
        }
        const float step = shift ? kFineDragStep : kDragStep;
        // Each pass sets the start value plus the whole distance, so rounding does not add up: 30
        // pixels to the right raise the threshold by 0.1, with Shift by 0.01. Moving down raises
        // the ratio, in line with P2, whose y grows with r.
        if (vertical)
            ratioValue->plugSetNormalizedWith(ratioStart + float(current.y - reference.y) * step, true);
        else
            thresholdValue->plugSetNormalizedWith(thresholdStart + float(current.x - reference.x) * step,
                                                  true);
        invalidate();
        pumpEvents();
    }
    // Only edits still open are ended, since event handling may have closed one already.
    if (ratioValue->isEditing()) ratioValue->endEdit(true);
    if (thresholdValue->isEditing()) thresholdValue->endEdit(true);
    setPressed(false);
    release();
    return true;
}
