/*
 * Draws the EQ's response curve and its band handles, and lets the mouse move them. A change in a
 * followed value only sets dirty; the next idle message runs computeCurve, which refills yValues,
 * handles and handleVisible from the curve interface or, without one, from the view's own filter.
 * Painting reads those arrays. A press picks or reveals a handle and then stays inside drag until
 * all buttons are up; drag pumps events, so the values it writes come back through notify and idle
 * into the picture. The band frequency bounds are shared by all views.
 */
#include "sequencer/mixer/processors/views/pluxeqdisplay.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/views/eqcurveprovider.h"
#include "sequencer/mixer/processors/views/ieqcurve.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uschemecolor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The band frequency bounds every view shares (Hz): band b spans bounds b and b + 1.
float eqDisplayBandBounds[5] = {0.f, 500.f, 5000.f, 10000.f, 20000.f};

// The band values a view follows.
constexpr const char8* kEqDisplayBandFormats[] = {PluxCtrlEQ::kBandOnFormat, PluxCtrlEQ::kBandGainFormat,
                                                  PluxCtrlEQ::kBandFreqFormat, PluxCtrlEQ::kBandQFormat,
                                                  PluxCtrlEQ::kBandTypeFormat};

UBitmap* eqDisplayBitmap(const char8* name) {
    UIWizard* wizard = UIWizard::instance();
    return wizard ? wizard->findBitmap(name) : nullptr;
}

double eqDisplayNormalized(UValue* value) {
    return value ? double(value->plugGetNormalized()) : 0.;
}

// Moves d towards 0 by the dead zone; 0 inside it.
int32 eqDisplayDeadZone(int32 d) {
    // A move of exactly the dead zone gives 0 and one pixel more gives 1 or -1, so the Q starts to
    // change without a jump.
    if (std::abs(d) < PluxEqDisplay::kQDeadZone) return 0;
    return d > 0 ? d - PluxEqDisplay::kQDeadZone : d + PluxEqDisplay::kQDeadZone;
}

} // namespace

PluxEqDisplay::PluxEqDisplay(const URect& rect, UBitmap* backgroundBitmap, UBitmap* overlayBitmap,
                             const UPoint& offset, int32 bands, PluxCtrlEQ* eq, uint32 optionBits)
    : UView(rect, nullptr), filter(new FilterDesigner(2, 2)), controller(eq), backgroundOffset(offset),
      background(backgroundBitmap), overlay(overlayBitmap), options(optionBits),
      bandCount(std::clamp(bands, int32(0), int32(4))) {
    setUpColors();
    filter->gainMin = -24.;
    filter->gainMax = 24.;
    if (background) background->addRef();
    if (overlay) overlay->addRef();

    // The curve interface of the EQ (its provider), when it offers one.
    if (controller) {
        controller->addDependent(this);
        void* found = nullptr;
        if (controller->queryInterface(IEqCurve::iid2, &found) == kResultOk && found)
            curve = static_cast<IEqCurve*>(found);
    }

    // The layout.
    const int32 width = rect.rect.getWidth();
    const int32 height = rect.rect.getHeight();
    if (options & kNoLabels) {
        leftMargin = 3;
        rightMargin = 3;
        centerY = height / 2;
    } else {
        leftMargin = 22;
        rightMargin = 2;
        centerY = height / 2 - 3;
    }
    // The mappings divide by the column count less one, and the interface's curve arrives in 512
    // values: a narrower or wider view keeps to these.
    pointCount = std::clamp(width - leftMargin - rightMargin, kMinPointCount, kMaxPointCount);
    yValues.assign(size_t(pointCount), 1.f);

    if (curve) {
        float low = 0, high = 0;
        curve->getGainRange(low, high);
        filter->gainMin = low;
        filter->gainMax = high;
        curve->getFrequencyRange(minFreq, maxFreq);
        curve->getQRange(low, high);
        for (int32 b = 0; b < 4; b++) {
            float bandLow = 0, bandHigh = 0;
            if (curve->getBandFrequencyRange(b, bandLow, bandHigh) == kResultOk) {
                // Band b writes bounds b and b + 1, so band 1's low end replaces the high end band
                // 0 has just written. The table is static: a new view changes it for all views.
                eqDisplayBandBounds[b] = bandLow;
                eqDisplayBandBounds[b + 1] = bandHigh;
            }
        }
    }
    // Written with negations so that a NaN is caught too. The logarithms here and in the mappings
    // need a positive minimum and a larger maximum.
    if (!(minFreq > 0.f) || !(maxFreq > minFreq)) {
        minFreq = 20.f;
        maxFreq = 20000.f;
    }
    // Decades per column: 20 Hz to 20 kHz is 3 decades, so 301 columns give a step of 3 / 300 =
    // 0.01. It needs the final frequency range and pointCount, so it comes after both.
    logStep = float(std::log10(double(maxFreq) / double(minFreq)) / double(pointCount - 1));
    handles.assign(size_t(bandCount), UPoint(0, 0));
    handleVisible.assign(size_t(bandCount), 0);

    subscribe();
    // Option bits 0x20 to 0x100 move down to bits 0 to 3: 0x40 alone gives 2, which is band index
    // 1. No such bit means all four bands. The mask limits handles and presses, not the response
    // that is drawn.
    const uint32 enableBits = (options >> 5) & 0xF;
    enabledBands = enableBits != 0 ? enableBits : 0xF;
    computeCurve();
    if (IMainLoop* loop = IMainLoop::instance()) {
        loop->addIdleListener(this);
        idleRegistered = true;
    }

    dotNormal = eqDisplayBitmap(kDotNormalBitmap);
    dotSelected = eqDisplayBitmap(kDotSelectedBitmap);
    dotBypassed = eqDisplayBitmap(kDotBypassedBitmap);
    for (int32 b = 0; b < 4; b++) {
        char8 name[32];
        std::snprintf(name, sizeof(name), kBandNumberBitmapFormat, int(b + 1));
        bandNumbers[b] = eqDisplayBitmap(name);
    }
}

// The copy gets its own filter, references and subscriptions, since each view's destructor gives
// these back for itself. subscriptions and idleRegistered are therefore not copied but built up
// again below.
PluxEqDisplay::PluxEqDisplay(const PluxEqDisplay& other)
    : UView(other), filter(new FilterDesigner(2, 2)), controller(other.controller),
      backgroundOffset(other.backgroundOffset), background(other.background), overlay(other.overlay),
      dotNormal(other.dotNormal), dotSelected(other.dotSelected), dotBypassed(other.dotBypassed),
      handles(other.handles), handleVisible(other.handleVisible), minFreq(other.minFreq),
      maxFreq(other.maxFreq), logStep(other.logStep), yValues(other.yValues), pointCount(other.pointCount),
      options(other.options), centerY(other.centerY), rightMargin(other.rightMargin),
      leftMargin(other.leftMargin), bandCount(other.bandCount), dirty(other.dirty),
      enabledBands(other.enabledBands), curve(other.curve) {
    for (int32 i = 0; i < 10; i++) colors[i] = other.colors[i];
    for (int32 b = 0; b < 4; b++) bandNumbers[b] = other.bandNumbers[b];
    filter->gainMin = other.filter->gainMin;
    filter->gainMax = other.filter->gainMax;
    if (background) background->addRef();
    if (overlay) overlay->addRef();
    if (curve) curve->addRef();
    if (controller) {
        controller->addDependent(this);
        subscribe();
    }
    if (IMainLoop* loop = IMainLoop::instance()) {
        loop->addIdleListener(this);
        idleRegistered = true;
    }
}

PluxEqDisplay::~PluxEqDisplay() {
    // Idle steps are stopped first, so none can start a computation on a view being taken apart.
    // controller may be null by now, after a kDestroyed notice.
    if (idleRegistered)
        if (IMainLoop* loop = IMainLoop::instance()) loop->removeIdleListener(this);
    dropSubscriptions();
    if (controller) controller->removeDependent(this);
    if (curve) curve->release();
    if (background) background->release();
    if (overlay) overlay->release();
    delete filter;
}

// drawSubViews uses entries 3 and 4 for line and fill, and 8 and 9 in their place while the EQ is
// bypassed.
void PluxEqDisplay::setUpColors() {
    colors[0] = UColor(12);
    colors[1] = USchemeColor(kValueBarColor, 15);
    colors[2] = UColor(3);
    colors[3] = USchemeColor(kLineNormalColor, 15);
    colors[4] = USchemeColor(kFillNormalColor, 17);
    colors[5] = UColor(12);
    colors[6] = colors[1];
    colors[7] = UColor(7);
    colors[8] = USchemeColor(kLineBypassColor, 7);
    colors[9] = USchemeColor(kFillBypassColor, 10);
}

uint32 PluxEqDisplay::parseOptions(const char8* text) {
    static constexpr struct {
        const char8* text;
        uint32 bit;
    } words[] = {{"no-labels", kNoLabels}, {"no-handles", kNoHandles},      {"no-fill", kNoFill},
                 {"no-line", kNoLine},     {"no-thick-line", kNoThickLine}, {"enable-Band1", 0x20},
                 {"enable-Band2", 0x40},   {"enable-Band3", 0x80},          {"enable-Band4", 0x100}};
    uint32 bits = 0;
    if (!text) return bits;
    // A plain substring search, so order and separators don't matter: "no-fill enable-Band2" gives
    // kNoFill | 0x40. "no-line" does not occur inside "no-thick-line", so the two stay apart.
    for (const auto& word : words)
        if (std::strstr(text, word.text)) bits |= word.bit;
    return bits;
}

UView* PluxEqDisplay::make(UIViewElement* element, PluxCtrlEQ* controller) {
    if (!element) return nullptr;
    UIWizard* wizard = UIWizard::instance();
    auto bitmapOf = [&](const char8* property) -> UBitmap* {
        const String* name = element->findPropertyValue(property);
        if (!name || name->isEmpty() || !wizard) return nullptr;
        String narrow(*name);
        return wizard->findBitmap(narrow.text8());
    };
    UBitmap* background = bitmapOf(kBackgroundProperty);
    UBitmap* overlay = bitmapOf(kOverlayProperty);
    uint32 bits = 0;
    if (const String* options = element->findPropertyValue(kOptionsProperty)) {
        String narrow(*options);
        bits = parseOptions(narrow.text8());
    }
    // The element decides only the position; width and height come from the background bitmap, or
    // from the defaults without one.
    const FRect placed = element->getSizeRect();
    const int32 width = background ? background->getWidth() : kDefaultWidth;
    const int32 height = background ? background->getHeight() : kDefaultHeight;
    return new PluxEqDisplay(URect(FRect(placed.left, placed.top, placed.left + width, placed.top + height)),
                             background, overlay, UPoint(0, 0), 4, controller, bits);
}

float PluxEqDisplay::bandBound(int32 index) {
    return index >= 0 && index <= 4 ? eqDisplayBandBounds[index] : 0.f;
}

//------------------------------------------------------------------------------------------------
// Subscriptions

UValue* PluxEqDisplay::bandValue(int32 band, const char8* format) const {
    if (!controller) return nullptr;
    char8 name[40];
    // Bands count from 0 here and from 1 in the value names. The result is null when the
    // controller is gone or has no such value, and callers must allow for that.
    std::snprintf(name, sizeof(name), format, int(band + 1));
    return controller->findValue(name);
}

// Each value found gets a reference and a dependency and goes into subscriptions, from which
// dropSubscriptions undoes both. A second call without a drop between would follow everything
// twice.
void PluxEqDisplay::subscribe() {
    if (!controller) return;
    for (int32 b = 0; b < bandCount; b++) {
        for (const char8* format : kEqDisplayBandFormats) {
            UValue* value = bandValue(b, format);
            if (!value) continue;
            value->addRef();
            value->addDependent(this);
            subscriptions.push_back(value);
        }
    }
    if (UValue* bypass = controller->findValue(PluxCtrlInternalEffect::kBypassName)) {
        bypass->addRef();
        bypass->addDependent(this);
        subscriptions.push_back(bypass);
    }
}

void PluxEqDisplay::dropSubscriptions() {
    for (UValue* value : subscriptions) {
        value->removeDependent(this);
        value->release();
    }
    subscriptions.clear();
}

void PluxEqDisplay::notify(CmObject* sender, int32 message) {
    if (message == UpdateHandler::kDestroyed) {
        if (sender) sender->removeDependent(this);
        if (sender == controller) {
            dropSubscriptions();
            controller = nullptr;
        }
        return;
    }
    if (sender == controller) {
        // On this message the view lets go of its values but keeps controller, so later lookups by
        // name still go to it.
        if (message == PluxCtrlInternalEffect::kChangeBeforeRelease) dropSubscriptions();
        return;
    }
    // Only a mark: however many changes arrive between two idle messages, they cost one
    // recomputation.
    if (message == UValue::kChanged) dirty = true;
}

int32 PluxEqDisplay::handleMessage(FMessage* message) {
    if (message && message->isMessage(kContextMenuMessage)) return 1;
    if (message && message->isMessage(IMainLoop::kIdleMessage) && dirty) {
        // Cleared before the computation, so a change that arrives during it marks the view again
        // instead of being lost.
        dirty = false;
        computeCurve();
    }
    return UView::handleMessage(message);
}

bool PluxEqDisplay::isBypassed() const {
    UValue* bypass = controller ? controller->findValue(PluxCtrlInternalEffect::kBypassName) : nullptr;
    return bypass && bypass->getValue() != 0;
}

bool PluxEqDisplay::isBandEnabled(int32 band) const {
    return band >= 0 && band < 4 && (enabledBands & (1u << band)) != 0;
}

bool PluxEqDisplay::isHandleVisible(int32 band) const {
    return band >= 0 && band < bandCount && handleVisible[size_t(band)] != 0;
}

UPoint PluxEqDisplay::getHandle(int32 band) const {
    return band >= 0 && band < bandCount ? handles[size_t(band)] : UPoint(0, 0);
}

//------------------------------------------------------------------------------------------------
// Mapping

double PluxEqDisplay::frequencyAt(int32 x) const {
    // Columns up to the margin give minFreq. Further right, with minFreq 20 and logStep 0.01, the
    // column 100 past the margin gives 20 * 10^1 = 200 Hz.
    if (x - leftMargin <= 0) return minFreq;
    return std::pow(10., std::log10(double(minFreq)) + double(x - leftMargin) * double(logStep));
}

int32 PluxEqDisplay::xOfFrequency(float hz) const {
    // The fraction is cut off first, so anything below 1 Hz ends at the margin. 2000 Hz with
    // minFreq 20 and logStep 0.01 lies 2 / 0.01 = 200 columns past it.
    const double whole = std::trunc(double(hz));
    if (!(whole > 0.) || !(logStep > 0.f)) return leftMargin;
    return int32(std::log10(whole / double(minFreq)) / double(logStep)) + leftMargin;
}

float PluxEqDisplay::yOfCurve(float value) const {
    // 1 maps to y = 5 and -1 to 2 * centerY - 5; values outside are not limited here. With centerY
    // 105, 0.5 lies at y = 55, where yOfGain puts +12 dB.
    return float(centerY) - value * float(centerY - 5);
}

int32 PluxEqDisplay::yOfGain(float gainDb) const {
    return centerY - int32((double(gainDb + 24.f) / 48. - 0.5) * 2. * double(centerY - 5) + 0.5);
}

int32 PluxEqDisplay::gainPositionAt(int32 y) const {
    // Goes from a row to the gain value's own steps: with centerY 105 the span is 100, and y = 55
    // gives (0.5 + 1) * 16383 + 0.5 = 24575. Rows beyond the curve area are clamped, and a view
    // too low to have a span gives the middle.
    const double span = double(centerY - 5);
    if (span <= 0.) return kFullScale / 2;
    const int32 position = int32((double(centerY - y) / span + 1.) * 16383. + 0.5);
    return std::clamp(position, int32(0), kFullScale);
}

double PluxEqDisplay::sampleRate() const {
    return EqCurveProvider::designRate(controller);
}

//------------------------------------------------------------------------------------------------
// The curve

void PluxEqDisplay::computeCurve() {
    if (curve)
        computeWithInterface();
    else
        computeWithoutInterface();
    invalidate();
}

void PluxEqDisplay::computeWithInterface() {
    int32 n = pointCount;
    // The provider may answer with another count than asked for; the clamp after it keeps n within
    // buffer whatever comes back.
    curve->adjustPointCount(pointCount, n);
    n = std::clamp(n, kMinPointCount, kMaxPointCount);
    float buffer[kMaxPointCount];
    std::fill(buffer, buffer + kMaxPointCount, 0.f);
    if (curve->getCurve(n, buffer) != kResultOk) std::fill(buffer, buffer + kMaxPointCount, 0.f);
    for (int32 i = 0; i < pointCount; i++) {
        // Spreads n values over pointCount columns, first on first and last on last: with 256
        // values on 301 columns, column 150 takes value 150 * 255 / 300 = 127.
        const int32 source = int32(int64(i) * (n - 1) / (pointCount - 1));
        yValues[size_t(i)] = yOfCurve(buffer[source]);
    }
    for (int32 j = 0; j < bandCount; j++) {
        handleVisible[size_t(j)] = 0;
        float hz = 0.f, gain = 0.f;
        // A band without a position, such as one that is off, stays hidden but keeps its last
        // handle point.
        if (curve->getBandPosition(j, hz, gain) != kResultOk) continue;
        if (isBandEnabled(j)) {
            handleVisible[size_t(j)] = 1;
            handles[size_t(j)] = UPoint(xOfFrequency(hz), yOfGain(gain));
        }
    }
}

void PluxEqDisplay::computeWithoutInterface() {
    // Until the last loop yValues holds linear gain factors, 1 meaning unchanged; that loop turns
    // them into y positions. Multiplying the bands' magnitudes adds their dB: two factors of 2,
    // about +6 dB each, give 4, about +12 dB.
    std::fill(yValues.begin(), yValues.end(), 1.f);
    const double rate = sampleRate();
    // Columns above half the sample rate are marked kNotDrawn, and the later loops pass over them.
    // At 32000 Hz, with minFreq 20 and logStep 0.01, the last column kept is 290 past the margin.
    const int32 lastDrawn = xOfFrequency(float(rate * 0.5));
    for (int32 i = 0; i < pointCount; i++)
        if (leftMargin + i > lastDrawn) yValues[size_t(i)] = kNotDrawn;
    filter->sampleRate = rate;
    std::vector<ComplexDouble> points(static_cast<size_t>(pointCount), ComplexDouble());
    for (int32 b = 0; b < bandCount; b++) {
        handleVisible[size_t(b)] = 0;
        UValue* on = bandValue(b, PluxCtrlEQ::kBandOnFormat);
        if (!on || on->getValue() == 0) continue;
        double hz = 0.;
        // The frequency is read from the value's text. If that holds no number, the band adds
        // nothing to the curve and its handle stays hidden.
        if (!EqCurveProvider::textNumber(bandValue(b, PluxCtrlEQ::kBandFreqFormat), hz)) continue;
        if (hz > rate * 0.5) hz = rate * 0.5;
        const double t = eqDisplayNormalized(bandValue(b, PluxCtrlEQ::kBandGainFormat));
        const double a = eqDisplayNormalized(bandValue(b, PluxCtrlEQ::kBandQFormat));
        UValue* type = bandValue(b, PluxCtrlEQ::kBandTypeFormat);
        const int32 kind = type ? type->getValue() : 0;
        if (isBandEnabled(b)) {
            handleVisible[size_t(b)] = 1;
            handles[size_t(b)] = UPoint(xOfFrequency(float(hz)), yOfGain(float((t - 0.5) * 48.)));
        }
        // The normalized gain covers -24 to +24 dB: 0.75 gives (0.75 - 0.5) * 48 = +12. The Q runs
        // from 0.33 to 36 and is passed as a share of 36, so a = 1 gives 1. A band outside
        // enabledBands still shapes the curve.
        filter->setParameters(kind, float(hz), float((t - 0.5) * 48.), float((a * 35.67 + 0.33) / 36.));
        double low = 0., high = 0.;
        filter->computeResponse(points.data(), minFreq, maxFreq, pointCount, low, high);
        for (int32 i = 0; i < pointCount; i++)
            if (yValues[size_t(i)] != kNotDrawn) yValues[size_t(i)] *= float(points[size_t(i)].magnitude());
    }
    const float span = float(centerY - 5);
    for (float& y : yValues) {
        if (y == kNotDrawn) continue;
        // A factor of 0 has no logarithm, so it becomes -2, which the limits below turn into the
        // bottom edge. They put clipped columns exactly on y = 5 and y = 2 * centerY - 5, the
        // values addPathPoints looks for.
        const double w = y > 0.f ? std::log10(double(y)) * EqCurveProvider::kCurveScale : -2.;
        if (w > 1.)
            y = float(centerY) - span;
        else if (w < -1.)
            y = float(centerY) + span;
        else
            y = float(int32(double(centerY) - w * double(span) + 0.5));
    }
}

bool PluxEqDisplay::resized(const URect& oldClient) {
    // The curve keeps its column count after a size change.
    return UView::resized(oldClient);
}

//------------------------------------------------------------------------------------------------
// Drawing

void PluxEqDisplay::addPathPoints(UPolygon& path, int32 skip) const {
    const int32 top = 5;
    const int32 bottom = 2 * centerY - 5;
    int32 lastX = leftMargin + 1;
    int32 previous = int32(yValues[0]);
    for (int32 i = 1; i < pointCount; i++) {
        const float value = yValues[size_t(i)];
        if (value <= -1000.f) continue;
        const int32 x = leftMargin + i;
        const int32 y = int32(value);
        const bool last = i == pointCount - 1;
        // A flat stretch adds no points of its own; the last column is added in any case so that
        // the path reaches the right end.
        if (y == previous && !last) continue;
        // After a long run on an edge, the run's last column is added too. With y = 5 from column
        // 100 to 149 and y = 9 at 150, (149, 5) goes in before (150, 9); without it the line would
        // slant all the way from column 100.
        if ((previous == top || previous == bottom) && x - lastX > skip && y != previous) {
            const double before[2] = {double(x - 1), double(previous)};
            path.addPoint(before);
        }
        const double point[2] = {double(x), double(y)};
        path.addPoint(point);
        lastX = x;
        previous = y;
    }
}

void PluxEqDisplay::drawFill(UDrawPort& port, const UColor& fill) {
    UPolygon polygon(pointCount + 8);
    // The shape starts and ends on the 0 dB line, so boosts are filled above it and cuts below it.
    const double start[2] = {double(leftMargin + 1), double(centerY)};
    polygon.addPoint(start);
    addPathPoints(polygon, 4);
    const double close[2] = {double(leftMargin + pointCount - 1), double(centerY)};
    polygon.addPoint(close);
    const double back[2] = {double(leftMargin), double(centerY)};
    polygon.addPoint(back);
    port.setFillColor(fill);
    port.fillPolygon(polygon);
    port.setPen(UPen(fill));
    port.moveTo(UPoint(leftMargin + 1, centerY));
    port.lineTo(UPoint(leftMargin + pointCount - 1, centerY));
    // Over the fill, but under the curve line and the handles, which are drawn later.
    if (overlay) port.drawBitmapAt(overlay, UPoint(0, 0), 0);
}

void PluxEqDisplay::drawLine(UDrawPort& port, const UColor& line, const UColor& fill) {
    if (options & kNoLine) {
        port.setPen(UPen(fill));
        port.moveTo(UPoint(leftMargin + 1, centerY));
        port.lineTo(UPoint(leftMargin + pointCount - 2, centerY));
        return;
    }
    UColor darker(line);
    int32 hue = 0, saturation = 0, value = 0;
    // Works on a copy, so the entry in colors stays as it is. The brightness drops to three
    // quarters, 200 becoming 150.
    darker.getHSV(hue, saturation, value);
    darker.setHSV(hue, saturation, value * 3 / 4);
    const int32 width = (options & kNoThickLine) ? 1 : 2;
    port.setPen(UPen(darker, width));
    UPolygon path(pointCount + 8);
    const float first = yValues[0];
    const double start[2] = {double(leftMargin),
                             first <= -1000.f ? double(2 * centerY - 5) : double(int32(first))};
    path.addPoint(start);
    addPathPoints(path, 5);
    if (width == 1) {
        const double* xy = path.getValues();
        port.moveTo(UPoint(int32(xy[0]), int32(xy[1])));
        for (int32 i = 1; i < path.countPoints(); i++)
            port.lineTo(UPoint(int32(xy[2 * i]), int32(xy[2 * i + 1])));
    } else {
        port.drawPolyline(path);
    }
}

void PluxEqDisplay::drawHandles(UDrawPort& port) {
    const bool bypassed = isBypassed();
    for (int32 i = 0; i < bandCount; i++) {
        if (!handleVisible[size_t(i)]) continue;
        const UPoint& at = handles[size_t(i)];
        UBitmap* dot = bypassed ? dotBypassed : (i == activeBand ? dotSelected : dotNormal);
        if (dot) port.drawBitmapAt(dot, UPoint(at.x - 2, at.y - 2), 0);
        if (bypassed || i >= 4 || !bandNumbers[i]) continue;
        // The number goes 12 pixels above the handle if it fits: for a handle at y = 12 it starts
        // at 0, while at y = 10 it moves below, to y = 14, and further left.
        if (at.y - 12 < 0)
            port.drawBitmapAt(bandNumbers[i], UPoint(at.x - 6, at.y + 4), 0);
        else
            port.drawBitmapAt(bandNumbers[i], UPoint(at.x - 2, at.y - 12), 0);
    }
}

bool PluxEqDisplay::drawSubViews(const URect& update) {
    (void)update;
    // Painted back to front: background, fill with overlay, curve line, handles. The update
    // rectangle is ignored and everything is drawn each time.
    UDrawPort port(this);
    if (background) port.drawBitmapAt(background, backgroundOffset, 0);
    if (yValues.empty()) return true;
    const bool bypassed = isBypassed();
    const UColor& line = colors[bypassed ? 8 : 3];
    const UColor& fill = colors[bypassed ? 9 : 4];
    if (!(options & kNoFill)) drawFill(port, fill);
    drawLine(port, line, fill);
    if (!(options & kNoHandles)) drawHandles(port);
    return true;
}

//------------------------------------------------------------------------------------------------
// Mouse

bool PluxEqDisplay::pointerInClient(UPoint& out) {
    return getMousePosition(out);
}

int32 PluxEqDisplay::heldButtons() {
    // Without a UController no button counts as held, so the loop in drag ends at once.
    UController* ui = UController::instance();
    return ui ? ui->getMouseButtons() : 0;
}

int32 PluxEqDisplay::modifierKeys() {
    UController* ui = UController::instance();
    return ui ? ui->updateModifiers() : 0;
}

bool PluxEqDisplay::isDoubleClick() {
    UController* ui = UController::instance();
    return ui && ui->isDoubleClick();
}

void PluxEqDisplay::movePointerTo(const UPoint& client) {
    UPoint screen(client);
    clientToScreen(screen);
    if (UDesktop* desktop = UDesktop::instance()) desktop->setMousePosition(screen);
}

void PluxEqDisplay::pumpEvents() {
    if (UController* ui = UController::instance()) ui->flushEvents();
}

int32 PluxEqDisplay::bandToReveal(int32 x) const {
    // With the table's initial bounds 700 Hz falls in band 1, as 5000 is the first upper bound
    // above it. A frequency at or past the last bound, or a band the view does not have, gives -1.
    const double hz = frequencyAt(x);
    int32 band = -1;
    for (int32 b = 0; b < 4; b++) {
        if (double(eqDisplayBandBounds[b + 1]) > hz) {
            band = b;
            break;
        }
    }
    if (band < 0 || band >= bandCount) return -1;
    if (!handleVisible[size_t(band)]) return band;
    // The nearest hidden band, alternately below and above.
    const double middle = 0.5 * (double(eqDisplayBandBounds[band]) + double(eqDisplayBandBounds[band + 1]));
    // The side nearer to the pointer is tried first; the last band starts below because nothing
    // lies above it. If band 1 is taken and the pointer is at 700 Hz, under the band's middle of
    // 2750, the order is 0, 2, 3.
    bool below = band == bandCount - 1 || hz < middle;
    for (int32 distance = 1; distance < bandCount; distance++) {
        for (int32 side = 0; side < 2; side++) {
            const int32 candidate = below ? band - distance : band + distance;
            below = !below;
            if (candidate >= 0 && candidate < bandCount && !handleVisible[size_t(candidate)])
                return candidate;
        }
    }
    return -1;
}

bool PluxEqDisplay::onMouseDown(const UPoint& where) {
    if (options & kNoHandles) return false;

    // The nearest visible handle, and the band a press in empty space reveals.
    int32 nearest = -1;
    int64 nearestDistance = 0;
    int32 reveal = -1;
    bool revealFound = false;
    for (int32 b = 0; b < bandCount; b++) {
        if (!handleVisible[size_t(b)]) {
            if (!revealFound) {
                reveal = bandToReveal(where.x);
                revealFound = true;
            }
            continue;
        }
        const int64 dx = handles[size_t(b)].x - where.x;
        const int64 dy = handles[size_t(b)].y - where.y;
        // In squared pixels, which is also the unit kHandleReach is compared in. On a tie the
        // lower band wins.
        const int64 distance = dx * dx + dy * dy;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = b;
            nearestDistance = distance;
        }
    }

    if (nearest >= 0 && nearestDistance < kHandleReach) {
        // A double click on a handle switches its band off as one complete edit and starts no
        // drag.
        if (isDoubleClick()) {
            if (UValue* on = bandValue(nearest, PluxCtrlEQ::kBandOnFormat)) {
                on->beginEdit();
                on->setValueWith(0, true);
                on->endEdit(true);
            }
            return true;
        }
        activeBand = nearest;
        drag(nearest, false);
        return true;
    }

    auto revealAt = [&](int32 band) {
        activeBand = band;
        // drag reads its start point from handles, so the point must be set first. The band's
        // switch is turned on inside drag.
        handles[size_t(band)] = where;
        handleVisible[size_t(band)] = 1;
        invalidate();
        drag(band, true);
        return true;
    };
    if (heldButtons() == kLeftButton && reveal >= 0 && isBandEnabled(reveal)) return revealAt(reveal);
    if (reveal >= 0 && isBandEnabled(reveal)) return false;
    // Reached when the band found is not enabled or none was found. Just one other band is tried:
    // the one after it, or band 0 when reveal is -1.
    const int32 next = reveal >= 0 ? reveal + 1 : 0;
    if (next < bandCount && !handleVisible[size_t(next)] && isBandEnabled(next)) return revealAt(next);
    return false;
}

void PluxEqDisplay::setFrequencyFromX(UValue* freq, int32 x) {
    const double limit = sampleRate() * 0.5;
    // The frequency is handed over as text in whole Hz, limited to half the sample rate: 199.9
    // becomes "199". Digits are plain ASCII, so copying them one by one into char16 is enough.
    const double hz = std::min(limit, frequencyAt(x));
    char16 text[32];
    char8 narrow[32];
    std::snprintf(narrow, sizeof(narrow), "%d", int(hz));
    int32 i = 0;
    for (; narrow[i] && i < 31; i++) text[i] = char16(narrow[i]);
    text[i] = 0;
    freq->plugSetText(text);
}

void PluxEqDisplay::drag(int32 band, bool switchOn) {
    UValue* on = bandValue(band, PluxCtrlEQ::kBandOnFormat);
    UValue* q = bandValue(band, PluxCtrlEQ::kBandQFormat);
    UValue* gain = bandValue(band, PluxCtrlEQ::kBandGainFormat);
    UValue* freq = bandValue(band, PluxCtrlEQ::kBandFreqFormat);
    if (!on) return;
    // Pumping events may drop the last outside reference to the view; this one keeps it alive
    // until the end of the drag.
    addRef();
    // The loop runs the UI's idle steps: the values are held, so that nothing done meanwhile (the
    // EQ letting go of its component) leaves the drag with freed values.
    for (UValue* held : {on, q, gain, freq})
        if (held) held->addRef();
    UPoint start = handles[size_t(band)];
    const int32 startQ = q ? q->getValue() : 0;
    // Going further out than this margin in kBothMode switches the band off, and coming back
    // switches it on again.
    URect area(FRect(-kAcceptanceMargin, -kAcceptanceMargin, getClientWidth() + kAcceptanceMargin,
                     getClientHeight() + kAcceptanceMargin));
    bool onEditOpen = false;
    if (switchOn) {
        on->beginEdit();
        onEditOpen = true;
        on->setValueWith(1, true);
    }

    DragMode mode = kNoMode;
    bool firstStep = true;
    // No real position equals this, so the first pass counts as a move and a press without
    // movement takes effect as well.
    UPoint last(INT32_MIN, INT32_MIN);
    auto valuesOf = [&](DragMode m, UValue* out[2]) {
        out[0] = out[1] = nullptr;
        if (m == kQMode) out[0] = q;
        if (m == kGainMode || m == kBothMode) out[0] = gain;
        if (m == kFrequencyMode || m == kBothMode) out[1] = freq;
    };
    while (heldButtons() != 0) {
        UPoint now(last);
        pointerInClient(now);
        if (now.x != last.x || now.y != last.y) {
            last = now;
            const int32 buttons = heldButtons();
            const int32 keys = modifierKeys();
            const bool shift = (keys & IMainLoop::kShift) != 0;
            const bool control = (keys & IMainLoop::kControl) != 0;
            const bool alt = (keys & IMainLoop::kAlt) != 0;
            const bool middle = (buttons & kMiddleButton) != 0;
            const bool right = (buttons & kRightButton) != 0;
            const bool inside = area.rect.pointInside(FPoint(now.x, now.y)) || shift || middle;
            DragMode next = kNoMode;
            // The first match wins: Shift with Control gives the Q. A mode whose value is missing
            // is passed over, so the steps below use q, gain or freq unchecked in the single
            // modes. kBothMode needs the left button alone and does not look at its values.
            if ((shift || middle) && q)
                next = kQMode;
            else if ((control || right) && gain)
                next = kGainMode;
            else if (alt && freq)
                next = kFrequencyMode;
            else if (buttons == kLeftButton)
                next = kBothMode;
            // Old and new mode must both be kBothMode, so the step that enters it never switches
            // the band. onEditOpen keeps a single edit open on the switch, however often the
            // pointer crosses the border.
            if (next == kBothMode && mode == kBothMode && inside != (on->getValue() != 0)) {
                if (!onEditOpen) {
                    on->beginEdit();
                    onEditOpen = true;
                }
                on->setValueWith(inside ? 1 : 0, true);
            }
            if (next != mode) {
                UValue* old[2];
                UValue* fresh[2];
                valuesOf(mode, old);
                valuesOf(next, fresh);
                // Old edits close before new ones open. From kBothMode to kGainMode the gain is in
                // both sets, so it gets a fresh edit.
                for (UValue* v : old)
                    if (v && v->isEditing()) v->endEdit(true);
                for (UValue* v : fresh)
                    if (v && !v->isEditing()) v->beginEdit();
                const bool moves = next == kGainMode || next == kFrequencyMode || next == kBothMode;
                const bool fromBoth = mode == kBothMode && (next == kGainMode || next == kFrequencyMode);
                // After kQMode or a single-axis mode the pointer may stand away from the handle,
                // so it is put back there. In kBothMode the handle has followed it, and no move is
                // needed.
                if (moves && !firstStep && !fromBoth) {
                    movePointerTo(handles[size_t(band)]);
                    start = handles[size_t(band)];
                }
                mode = next;
            }
            if (firstStep) {
                if (mode == kQMode) q->setValueWith(q->getValue(), true);
                if ((mode == kGainMode || mode == kBothMode) && gain)
                    gain->setValueWith(gain->getValue(), true);
            }
            switch (mode) {
            case kQMode: {
                // Left and down raise the Q, right and up lower it. The result is worked out from
                // startQ rather than the last step, so steps do not pile up.
                const int32 dx = eqDisplayDeadZone(start.x - now.x);
                const int32 dy = eqDisplayDeadZone(now.y - start.y);
                q->setValueWith(std::clamp(startQ + kQStepsPerPixel * (dx + dy), int32(0), kFullScale), true);
                break;
            }
            case kGainMode:
                gain->setValueWith(gainPositionAt(now.y), true);
                start = now;
                break;
            case kFrequencyMode:
                setFrequencyFromX(freq, now.x);
                start = now;
                break;
            case kBothMode:
                if (gain) gain->setValueWith(gainPositionAt(now.y), true);
                if (freq) setFrequencyFromX(freq, now.x);
                break;
            case kNoMode:
                break;
            }
            firstStep = false;
        }
        // The idle steps that run in here recompute the curve, so the handle follows the pointer
        // while the loop holds the mouse.
        pumpEvents();
    }
    for (UValue* v : {q, gain, freq})
        if (v && v->isEditing()) v->endEdit(true);
    if (onEditOpen && on->isEditing()) on->endEdit(true);
    for (UValue* held : {on, q, gain, freq})
        if (held) held->release();
    // Comes last, as it may delete the view; onMouseDown touches no member after drag returns.
    release();
}

bool PluxEqDisplay::onMouseUp(const UPoint& where) {
    (void)where;
    if (options & kNoHandles) return false;
    // activeBand stays set through the drag to show the selected dot; clearing it and repainting
    // brings back the normal one.
    activeBand = -1;
    invalidate();
    return true;
}
