/*
 * Draws a processor display from two frame-sized bitmaps and runs the press that opens its
 * enlarged copy in a popup. A new size passes from the frame to the client rectangle, then to the
 * logarithmic steps and the grid colours' alphas; each stage reads the one before, so the order
 * matters. Hover, focus, resize and curve changes set bits in dirty, and the next drawFrame or
 * drawSubViews lets drawLayer rebuild the layer through the subclass hooks before it copies the
 * requested part to the screen. openPopup builds the popup, pumps events while the button is held,
 * then leaves the popup open or passes the press to the display inside it.
 */
#include "sequencer/mixer/processors/views/equipmentdisplaybase.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/displays/uvaluedisplay.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

#include <cmath>
#include <cstdio>

namespace {

// The colour classes every display starts with: {size, factor} ramp points of x classes 0 and 1,
// then y classes 0 and 1.
struct EquipmentGridRamp {
    double x0, y0, x1, y1;
};
// An entry's position is the colour class that addXGridLine takes. At a client width of 200, class
// 0 stands at 0.75 x 150 / 450 = 0.25 of its base alpha and class 1 still at 0, so class 0 lines
// appear first as a display grows.
constexpr EquipmentGridRamp kEquipmentXRamps[] = {{50, 0, 500, 0.75}, {200, 0, 600, 0.75}};
constexpr EquipmentGridRamp kEquipmentYRamps[] = {{90, 0, 240, 0.75}, {180, 0, 360, 0.75}};
// Grid lines fainter than this share of full alpha are not drawn.
constexpr double kEquipmentVisibleAlpha = 0.01;
// The redraw reaches this far out of the frame, over the highlight outline.
constexpr int32 kEquipmentAroundInset = 10;
// The popup keeps this far from the monitor's edges.
constexpr int32 kEquipmentMonitorInset = 10;
// The fonts of the default scheme for the labels.
constexpr int32 kEquipmentSmallFont = 3;
constexpr int32 kEquipmentNormalFont = 2;
constexpr int32 kEquipmentSmallFontWidth = 600;

// What this filter accepts is cast to EquipmentDisplayBase without a further check in openPopup
// and forwardPressToPopup, so it must never match any other kind of view.
class EquipmentDisplayFilter : public FObjectFilter {
public:
    bool matches(FObject* object) override {
        return object && object->isTypeOf(EquipmentDisplayBase::kClassName, true);
    }
};

} // namespace

//------------------------------------------------------------------------------------------------
// GridLineColor

GridLineColor::GridLineColor(const char8* colorName, double x0, double y0, double x1, double y1)
    : USchemeColor(colorName, 0), baseAlpha(alpha / 65535.0), x0(x0), y0(y0), x1(x1), y1(y1) {}

// x0 must lie below x1, since equal points would divide zero by zero at s == x0. With the ramp
// {50, 0, 500, 0.75}, size 275 gives 0.75 x 225 / 450 = 0.375.
double GridLineColor::factorAt(double s) const {
    if (s < x0) return y0;
    if (s > x1) return y1;
    return y0 + (y1 - y0) * (s - x0) / (x1 - x0);
}

// Works from baseAlpha and not from the current alpha, so repeated calls do not compound. Factor
// and base alpha must stay within 0 to 1 for the product to fit 16 bits: 0.375 x 0.5 x 65535 is
// about 12287.
void GridLineColor::applySize(double s) {
    lastSize = s;
    alpha = static_cast<uint16>(UValue::cutToInt32(factorAt(s) * baseAlpha * 65535));
}

void GridLineColor::rename(const char8* colorName) {
    setColorName(colorName);
    // Setting the name replaces the colour, so the size factor has to be put back on the alpha. A
    // negative lastSize means that no size was applied yet, and the alpha is left as it is.
    if (lastSize >= 0) applySize(lastSize);
}

// The base class goes first because it may load the colour anew; the fade is then laid over the
// result, as in rename.
void GridLineColor::skinChanged() {
    USchemeColor::skinChanged();
    if (lastSize >= 0) applySize(lastSize);
}

//------------------------------------------------------------------------------------------------
// EquipmentDisplayBase

EquipmentDisplayBase::EquipmentDisplayBase(const URect& size, IController* controller, const char16* name)
    : UView(size, name), controller(controller) {
    // The parameter hides the member of the same name here; both hold the same pointer, and the
    // destructor gives this reference back.
    if (controller) controller->addRef();
    setFocusable(true);
    for (const EquipmentGridRamp& r : kEquipmentXRamps)
        xColors.push_back(new GridLineColor(kDefaultGridColor, r.x0, r.y0, r.x1, r.y1));
    for (const EquipmentGridRamp& r : kEquipmentYRamps)
        yColors.push_back(new GridLineColor(kDefaultGridColor, r.x0, r.y0, r.x1, r.y1));
    // Comes after the colours exist and before sizeChanged, which reads the client size computed
    // here. The margins are still 0, so the client area is the whole frame until setMargins is
    // called.
    updateClientRect();
    sizeChanged();
}

// focusParticipant is left out of the list on purpose of its initializer: the copy gets one of its
// own that points at the copy, where a copied one would still point at the other display.
EquipmentDisplayBase::EquipmentDisplayBase(const EquipmentDisplayBase& other)
    : UView(other), scaleCache(other.scaleCache), curveCache(other.curveCache), dirty(other.dirty),
      marginLeft(other.marginLeft), marginTop(other.marginTop), marginRight(other.marginRight),
      marginBottom(other.marginBottom), xColors(other.xColors), xLines(other.xLines), yColors(other.yColors),
      yLines(other.yLines), logMin(other.logMin), logMax(other.logMax), xStep(other.xStep),
      yStep(other.yStep), linMin(other.linMin), linMax(other.linMax), controller(other.controller),
      popupTemplate(other.popupTemplate) {
    // Sharing a cache works because drawLayer puts a new bitmap in its place and does not draw
    // into the existing one, so a rebuild in one display leaves the other's picture as it was.
    if (scaleCache) scaleCache->addRef();
    if (curveCache) curveCache->addRef();
    // The colour objects are shared, not cloned: a size or name applied through one display also
    // acts on the other.
    for (GridLineColor* c : xColors) c->addRef();
    for (GridLineColor* c : yColors) c->addRef();
    if (controller) controller->addRef();
}

EquipmentDisplayBase::~EquipmentDisplayBase() {
    // Runs a second time for a display that removed() has already unregistered, so unregistering
    // has to tolerate a repeat.
    focusParticipant.unregisterFromContainer();
    for (GridLineColor* c : xColors) c->release();
    for (GridLineColor* c : yColors) c->release();
    if (scaleCache) scaleCache->release();
    if (curveCache) curveCache->release();
    if (controller) controller->release();
}

void EquipmentDisplayBase::setMargins(int32 left, int32 top, int32 right, int32 bottom) {
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    updateClientRect();
    sizeChanged();
}

void EquipmentDisplayBase::setGridColorNames(const char8* xName, const char8* yName) {
    for (GridLineColor* c : xColors) c->rename(xName);
    for (GridLineColor* c : yColors) c->rename(yName);
}

// The steps are derived from these bounds, hence the new layout. Both bounds must be above 0 for
// the logarithmic mapping to be usable.
void EquipmentDisplayBase::setLogRange(float minimum, float maximum) {
    logMin = minimum;
    logMax = maximum;
    updateLayout();
}

// No layout update is needed, because the linear mapping reads the bounds directly. No dirty bit
// is set either; markDirty is there for a caller that changes the range after the layers were
// built.
void EquipmentDisplayBase::setLinearRange(float minimum, float maximum) {
    linMin = minimum;
    linMax = maximum;
}

// The class comes unchecked from addXGridLine, so an index out of range answers null, which
// isVisibleColor treats as a line not to draw.
GridLineColor* EquipmentDisplayBase::getXColor(int32 colorClass) const {
    return colorClass >= 0 && colorClass < int32(xColors.size()) ? xColors[size_t(colorClass)] : nullptr;
}

GridLineColor* EquipmentDisplayBase::getYColor(int32 colorClass) const {
    return colorClass >= 0 && colorClass < int32(yColors.size()) ? yColors[size_t(colorClass)] : nullptr;
}

bool EquipmentDisplayBase::isVisibleColor(const GridLineColor* color) {
    return color && color->alpha / 65535.0 > kEquipmentVisibleAlpha;
}

//------------------------------------------------------------------------------------------------
// Layout and mapping

void EquipmentDisplayBase::updateClientRect() {
    // Only the frame's width and height count, as the client rectangle is relative to the frame. A
    // 300 x 200 frame with margins 30, 10, 10, 20 gives the client (30, 10, 290, 180).
    const FRect& frame = frameRect.rect;
    clientRect.rect =
        FRect(marginLeft, marginTop, frame.getWidth() - marginRight, frame.getHeight() - marginBottom);
    updateLayout();
}

void EquipmentDisplayBase::updateLayout() {
    if (logMin > 0 && logMax > 0) {
        // A step is the number of decades per pixel. The division by size - 1 puts the maximum on
        // the last pixel: 20 to 20000 over 301 pixels is 3 / 300 = 0.01, so 20 maps to 0 and 20000
        // to 300.
        const double decades = std::log10(double(logMax) / double(logMin));
        xStep = float(decades / (getClientWidth() - 1));
        yStep = float(decades / (getClientHeight() - 1));
    } else {
        // Zero marks a missing logarithmic range; the logarithmic mappings divide by the step and
        // must not be used in this state.
        xStep = yStep = 0;
    }
}

void EquipmentDisplayBase::sizeChanged() {
    // Vertical lines fade with the width and horizontal ones with the height, so a wide, low
    // display can show one set and not the other.
    for (GridLineColor* c : xColors) c->applySize(getClientWidth());
    for (GridLineColor* c : yColors) c->applySize(getClientHeight());
    invalidateAround();
}

bool EquipmentDisplayBase::resized(const URect& oldClient) {
    updateClientRect();
    sizeChanged();
    // Both bitmaps have the size of the old frame, so neither can be kept.
    dirty |= kScaleDirty | kCurveDirty;
    return UView::resized(oldClient);
}

// The logarithmic kind needs a value above 0; 0.5 is added so that the cut rounds to the nearest
// pixel. With minimum 20 and step 0.01, 200 is one decade up and lands on 100. The linear kind
// cuts without rounding and needs different bounds: 0 in -24 to 24 over 200 pixels is 100.
int32 EquipmentDisplayBase::valueToX(int32 value, int32 kind) const {
    if (kind == kLogarithmic)
        return UValue::cutToInt32(std::log10(double(value) / double(logMin)) / double(xStep) + 0.5);
    return UValue::cutToInt32(double(getClientWidth()) * (double(value) - linMin) /
                              (double(linMax) - linMin));
}

int32 EquipmentDisplayBase::valueToY(int32 value, int32 kind) const {
    if (kind == kLogarithmic)
        return UValue::cutToInt32(std::log10(double(value) / double(logMin)) / double(yStep) + 0.5);
    // The share is subtracted from 1 because pixels count downwards: in -24 to 24 over 120 pixels,
    // 12 gives 120 x (1 - 36 / 48) = 30, and the maximum is at 0.
    return UValue::cutToInt32(double(getClientHeight()) *
                              (1.0 - (double(value) - linMin) / (double(linMax) - linMin)));
}

float EquipmentDisplayBase::xToValue(int32 x, int32 kind) const {
    // Undoes the logarithmic branch of valueToX: with step 0.01 and minimum 20, x = 100 gives 10
    // to the power 1, times 20, so 200.
    if (kind == kLogarithmic) return float(std::pow(10.0, double(x) * xStep) * logMin);
    return float(linMax - (double(linMax) - linMin) * (double(x) / getClientWidth()));
}

void EquipmentDisplayBase::labelText(int32 value, int32 kind, String& out) {
    char8 text[32];
    if (kind == kLogarithmic) {
        // The division drops the remainder, so 2000 reads "2 k" and 2500 would read the same; grid
        // values above 999 are best whole thousands.
        if (value > 999)
            std::snprintf(text, sizeof(text), "%d k", value / 1000);
        else
            std::snprintf(text, sizeof(text), "%d", value);
    } else {
        // Negative values bring their own sign and 0 gets none: 12 becomes "+12", -12 stays "-12".
        std::snprintf(text, sizeof(text), value > 0 ? "+%d" : "%d", value);
    }
    out = text;
}

//------------------------------------------------------------------------------------------------
// Drawing

void EquipmentDisplayBase::drawXGridLines(UDrawPort& port, int32 kind) {
    const int32 h = getClientHeight();
    for (const GridLine& line : xLines) {
        const GridLineColor* colour = getXColor(line.colorClass);
        // Also catches the null of an unknown colour class, which the next statement would
        // otherwise dereference.
        if (!isVisibleColor(colour)) continue;
        port.setPen(UPen(*colour));
        const int32 x = valueToX(line.value, kind);
        port.moveTo(UPoint(x, 0));
        port.lineTo(UPoint(x, h));
    }
}

void EquipmentDisplayBase::drawYGridLines(UDrawPort& port, int32 kind) {
    const int32 w = getClientWidth();
    for (const GridLine& line : yLines) {
        const GridLineColor* colour = getYColor(line.colorClass);
        if (!isVisibleColor(colour)) continue;
        port.setPen(UPen(*colour));
        const int32 y = valueToY(line.value, kind);
        port.moveTo(UPoint(0, y));
        port.lineTo(UPoint(w, y));
    }
}

void EquipmentDisplayBase::drawXLabels(UDrawPort& port, int32 kind) {
    // Uses the same test as drawXGridLines, so labels and lines appear at the same display size
    // although they belong to different layers.
    for (const GridLine& line : xLines)
        if (isVisibleColor(getXColor(line.colorClass))) drawGridLabel(port, line.value, kind, false);
}

void EquipmentDisplayBase::drawYLabels(UDrawPort& port, int32 kind) {
    for (const GridLine& line : yLines)
        if (isVisibleColor(getYColor(line.colorClass))) drawGridLabel(port, line.value, kind, true);
}

// The mapping answers client pixels while the port counts from the frame, so the margin is added.
// The flag tells the direction of the line, not of the text: true labels a y line.
void EquipmentDisplayBase::drawGridLabel(UDrawPort& port, int32 value, int32 kind, bool horizontal) {
    String text;
    labelText(value, kind, text);
    const int32 frameHeight = frameRect.rect.getHeight();
    if (!horizontal) {
        // The 40 pixel box is centred on the line: for x = 100 and a left margin of 30 it runs
        // from 110 to 150, around 130.
        const int32 left = valueToX(value, kind) + marginLeft - 20;
        const URect box(FRect(left, frameHeight - marginBottom, left + 40, frameHeight));
        port.drawString(text.text16(), box, 0, 0);
    } else {
        // The box is 20 high around the line and ends 2 pixels before the plot, with the text set
        // against that edge.
        const int32 top = valueToY(value, kind) + marginTop - 10;
        const URect box(FRect(0, top, marginLeft - 2, top + 20));
        port.drawString(text.text16(), box, UDrawDevice::kRight, 0);
    }
}

bool EquipmentDisplayBase::drawScalePattern(UDrawPort& port, const UColor& colour, int32 xKind, int32 yKind) {
    // Comes before the margin test, so the port is left in frame coordinates even when the answer
    // is false.
    port.setFrameOrigin();
    if (!hasMargins()) return false;
    if (UScheme* scheme = UScheme::getDefaultScheme()) {
        UFont font(scheme->getFont(getClientWidth() < kEquipmentSmallFontWidth ? kEquipmentSmallFont
                                                                               : kEquipmentNormalFont));
        font.setColor(colour);
        port.setFont(font);
    }
    drawXLabels(port, xKind);
    drawYLabels(port, yKind);
    return true;
}

// Answering true with nothing drawn counts as a finished layer, so a subclass without a scale does
// not have it rebuilt on every draw.
bool EquipmentDisplayBase::drawScaleLayer(UDrawPort&, const URect&) {
    return true;
}

bool EquipmentDisplayBase::drawCurveLayer(UDrawPort&, const URect&) {
    return true;
}

// rect is in frame coordinates for the scale layer and in client coordinates for the curve layer,
// while both bitmaps cover the whole frame. The hook may draw no more than rect, which is why only
// a full request can clear the dirty bit.
void EquipmentDisplayBase::drawLayer(UBitmap*& cache, int32 bit, const URect& rect, bool scale) {
    const int32 w = frameRect.rect.getWidth();
    const int32 h = frameRect.rect.getHeight();
    if (w <= 0 || h <= 0) return;
    if (dirty & bit) {
        auto* fresh = new UBitmap(UPoint(w, h), 0);
        bool drawn;
        {
            // The offscreen must be set up before the port on the same view, and the block ends
            // both before the bitmap is used and the screen port is made.
            UOffscreen device(fresh, this);
            UDrawPort port(this);
            // The bitmap holds the frame; the port draws in client coordinates.
            const FRect& client = clientRect.rect;
            port.translate(FPoint(client.left, client.top));
            // The whole bitmap may be drawn on, the margins too.
            port.setVisibleArea(FRect(-client.left, -client.top, w - client.left, h - client.top));
            drawn = scale ? drawScaleLayer(port, rect) : drawCurveLayer(port, rect);
        }
        // A layer that missed a resource keeps its old picture and stays dirty.
        if (drawn || !cache) {
            // Without an earlier picture even an incomplete one is taken, so that there is
            // something to show; the bit stays set and the next draw tries again.
            if (cache) cache->release();
            cache = fresh;
        } else {
            fresh->release();
        }
        const FRect whole = scale ? FRect(0, 0, w, h) : FRect(0, 0, getClientWidth(), getClientHeight());
        // After a partial update the rest of the new bitmap may be empty. For a 300 x 200 frame, a
        // request for its first 50 x 50 pixels leaves the scale layer dirty, and the next draw
        // builds it again.
        if (drawn && rect.rect == whole) dirty &= ~bit;
    }
    if (!cache) return;
    UDrawPort port(this);
    if (scale) {
        port.setFrameOrigin();
        port.drawBitmap(cache, rect, rect, 0);
    } else {
        const FRect& r = rect.rect;
        // Shifts the client rectangle to its place in the frame-sized bitmap: with margins 30 and
        // 10, client pixel (0, 0) is read from (30, 10).
        const URect source(FRect(r.left + clientRect.rect.left, r.top + clientRect.rect.top,
                                 r.right + clientRect.rect.left, r.bottom + clientRect.rect.top));
        port.drawBitmap(cache, source, rect, 0);
    }
}

bool EquipmentDisplayBase::drawFrame(const URect& update) {
    drawLayer(scaleCache, kScaleDirty, update, true);
    return true;
}

bool EquipmentDisplayBase::drawSubViews(const URect& update) {
    drawLayer(curveCache, kCurveDirty, update, false);
    return true;
}

// The highlight lies outside this view, so its own invalidate would not cover it. The frame is
// already in the parent's coordinates: (100, 50, 400, 250) becomes (90, 40, 410, 260).
void EquipmentDisplayBase::invalidateAround() {
    if (!parent) return;
    const FRect& f = frameRect.rect;
    parent->invalidateRect(URect(FRect(f.left - kEquipmentAroundInset, f.top - kEquipmentAroundInset,
                                       f.right + kEquipmentAroundInset, f.bottom + kEquipmentAroundInset)));
}

void EquipmentDisplayBase::curveChanged() {
    // The bit has to go with the redraw: without it, drawLayer would copy the old bitmap again.
    dirty |= kCurveDirty;
    invalidate();
}

//------------------------------------------------------------------------------------------------
// Hover and focus

bool EquipmentDisplayBase::onMouseEnter(const UPoint& where) {
    // The flag is set before anything is redrawn, so a curve hook that asks isHovered sees the new
    // state. Hover rebuilds the curve layer only; a focus change rebuilds the scale layer too.
    setMouseOver(true);
    focusParticipant.setHover(true);
    invalidateAround();
    dirty |= kCurveDirty;
    invalidate();
    UView::onMouseEnter(where);
    return true;
}

bool EquipmentDisplayBase::onMouseExit(const UPoint& where) {
    setMouseOver(false);
    focusParticipant.setHover(false);
    invalidateAround();
    dirty |= kCurveDirty;
    invalidate();
    UView::onMouseExit(where);
    return true;
}

bool EquipmentDisplayBase::onMouseMove(const UPoint& where) {
    focusParticipant.mouseMoved(where);
    return true;
}

void EquipmentDisplayBase::onFocusGained() {
    focusParticipant.setSelected(true);
    invalidateAround();
    dirty |= kScaleDirty | kCurveDirty;
    UView::onFocusGained();
}

void EquipmentDisplayBase::onFocusLost() {
    focusParticipant.setSelected(false);
    invalidateAround();
    dirty |= kScaleDirty | kCurveDirty;
    UView::onFocusLost();
}

void EquipmentDisplayBase::attached(UView* parentView) {
    focusParticipant.registerWithContainer();
    UView::attached(parentView);
}

void EquipmentDisplayBase::removed(UView* parentView) {
    focusParticipant.unregisterFromContainer();
    UView::removed(parentView);
}

int32 EquipmentDisplayBase::handleMessage(FMessage* message) {
    // A remote control's press on the focused display opens its popup.
    if (message && message->isMessage(UControl::kFocusHitMessage)) {
        // Forced, because no left-button event stands behind this message. With no button held,
        // waitForHold answers true at once, so the popup stays open like after a click. The
        // message counts as handled even if no popup could be made.
        openPopup(true);
        return 1;
    }
    return UView::handleMessage(message);
}

bool EquipmentDisplayBase::makeRectVisible(const URect& rect, int32 how) {
    if (parent && parent->getFirstSubView() == this) {
        // The rectangle is taken in the parent's own coordinates and handed to the parent, so the
        // rect passed in plays no part in this case.
        URect whole;
        parent->getClientSize(whole);
        return parent->makeRectVisible(whole, how);
    }
    const FRect& r = rect.rect;
    const int32 o = UFocusParticipant::kOutline;
    return UView::makeRectVisible(URect(FRect(r.left - o, r.top - o, r.right + o, r.bottom + o)), how);
}

//------------------------------------------------------------------------------------------------
// Input

bool EquipmentDisplayBase::pointerInClient(UPoint& out) {
    return getMousePosition(out);
}

// Without a UI controller no button counts as held, so the hold loop ends at once.
int32 EquipmentDisplayBase::heldButtons() {
    UController* ui = UController::instance();
    return ui ? ui->getMouseButtons() : 0;
}

int32 EquipmentDisplayBase::modifierKeys() {
    UController* ui = UController::instance();
    return ui ? ui->updateModifiers() : 0;
}

int64 EquipmentDisplayBase::tickNow() {
    return UController::getTickCount();
}

void EquipmentDisplayBase::pumpEvents() {
    if (UController* ui = UController::instance()) ui->flushEvents();
}

bool EquipmentDisplayBase::lastEventWasLeft() {
    UController* ui = UController::instance();
    return ui && (ui->getMouseEventButtons() & kLeftButton) != 0;
}

bool EquipmentDisplayBase::pointerOnScreen(UPoint& out) {
    if (!pointerInClient(out)) return false;
    clientToScreen(out);
    return true;
}

bool EquipmentDisplayBase::dragThresholdPassed(double distance, int64 elapsedMs) {
    // The parabola gives 90 pixels at 0 ms, 40 at 100 ms and 10 at 200 ms. It would reach 0 at 300
    // ms, where a still pointer would pass, and rise again afterwards, so a fixed pixel takes
    // over.
    const double required =
        elapsedMs >= 300 ? 1.0 : 0.001 * double(elapsedMs - 300) * double(elapsedMs - 300);
    return distance >= required;
}

EquipmentDisplayBase::PressRecord EquipmentDisplayBase::pressNow() {
    PressRecord press;
    press.tick = tickNow();
    // Screen coordinates keep the press comparable with later positions whatever view they are
    // read through.
    pointerOnScreen(press.where);
    return press;
}

// False means a drag or a hold. A pointer 30 pixels away does not pass at 100 ms, where 40 are
// required, but does at 150 ms, where 22.5 are enough. A still pointer ends the loop once more
// than 500 ms have gone by.
bool EquipmentDisplayBase::waitForHold(const PressRecord& press) {
    while ((heldButtons() & kLeftButton) != 0) {
        UPoint now;
        const int64 elapsed = tickNow() - press.tick;
        if (pointerOnScreen(now)) {
            const double dx = now.x - press.where.x, dy = now.y - press.where.y;
            if (dragThresholdPassed(std::sqrt(dx * dx + dy * dy), elapsed)) return false;
        }
        if (elapsed > kHoldTime) return false;
        // Events must be handled inside the loop so that the release of the button can be noticed.
        pumpEvents();
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// Popup

bool EquipmentDisplayBase::closeOpenPopup() {
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return false;
    bool closed = false;
    // Runs from the last window down, so that a window leaving the list on close does not shift
    // the ones still to be visited.
    for (int32 i = desktop->getWindowCount() - 1; i >= 0; --i) {
        UWindow* window = desktop->getWindowAt(i);
        if (!window || !window->isTypeOf(kPopupWindowClass, true) || !window->isVisible()) continue;
        EquipmentDisplayFilter filter;
        if (!window->findSubView(filter, true)) continue;
        window->close();
        closed = true;
    }
    return closed;
}

UPopupWindow* EquipmentDisplayBase::createPopupWindow() {
    UIWizard* wizard = UIWizard::instance();
    if (!wizard || !controller || popupTemplate.isEmpty()) return nullptr;
    UView* view = wizard->createViewFromTemplate(popupTemplate.text8(), controller);
    if (!view) return nullptr;
    URect size;
    view->getFrameSize(size);
    const int32 w = size.rect.getWidth(), h = size.rect.getHeight();
    UPoint centre(0, 0);
    clientToScreen(centre);
    // The point was the client's origin in screen coordinates; half the client size moves it to
    // the middle, so the popup opens centred over the display.
    centre.x += getClientWidth() / 2;
    centre.y += getClientHeight() / 2;
    // The right edge is left + w and not centre + w / 2, which would lose a pixel for odd sizes: w
    // = 401 around 140 gives -60 to 341.
    URect at(FRect(centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h));
    if (UDesktop* desktop = UDesktop::instance())
        desktop->moveIntoMonitor(UPoint(at.rect.left, at.rect.top), at, kEquipmentMonitorInset);
    auto* popup = new UPopupWindow(at, kPopupWindowStyle, nullptr);
    view->setSize(URect(FRect(0, 0, w, h)), false);
    popup->addSubView(view);
    // The creation reference goes to the window system when the popup opens.
    popup->addRef();
    if (!popup->open()) {
        // A failed open took over no reference, so both are given back here: the one just added
        // and the one from creation.
        popup->release();
        popup->release();
        return nullptr;
    }
    return popup;
}

void EquipmentDisplayBase::forwardPressToPopup(UPopupWindow* popup) {
    EquipmentDisplayFilter filter;
    auto* inner = static_cast<EquipmentDisplayBase*>(popup->findSubView(filter, true));
    if (!inner) return;
    // Takes the pointer as it is now, not where the press began, and converts it through the inner
    // display, whose origin and size differ from this one's.
    UPoint where;
    if (!pointerOnScreen(where)) return;
    inner->screenToClient(where);
    inner->onMouseDown(where);
}

bool EquipmentDisplayBase::openPopup(bool forced, const PressRecord* press) {
    if (!controller) return false;
    // Comes before the button test and the building of a new popup, so that a press with a popup
    // open closes it and does nothing else.
    if (closeOpenPopup()) return true;
    // Recorded before the popup is built, so the time spent on building counts towards the hold.
    const PressRecord held = press ? *press : pressNow();
    if (!forced && !lastEventWasLeft()) return false;
    // The hold loop handles events that may drop the other references to this display; this one
    // keeps it alive until the end of the method.
    addRef();
    UPopupWindow* popup = createPopupWindow();
    if (!popup) {
        release();
        return false;
    }
    const bool click = waitForHold(held);
    if (click) {
        // Set only once the press proved to be a click, since only then is the popup left open for
        // the user to dismiss; after a drag it is closed explicitly.
        popup->setPopupFlag(UPopupWindow::kCloseOnDeactivate, true);
        EquipmentDisplayFilter filter;
        if (auto* inner = static_cast<EquipmentDisplayBase*>(popup->findSubView(filter, true))) {
            inner->setFocusable(true);
            popup->setFocusView(inner);
        }
        if (UDesktop* desktop = UDesktop::instance()) desktop->setMouseWindow(popup);
    } else {
        // The popup closes as soon as this returns, so the inner display's onMouseDown has to
        // follow the drag to its end before it returns.
        forwardPressToPopup(popup);
        popup->close();
    }
    // Gives back the reference added in createPopupWindow, which kept the pointer valid through
    // the hold loop and close().
    popup->release();
    release();
    return true;
}
