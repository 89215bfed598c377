/*
 * Computes the response curve of an EQ's bands on a logarithmic frequency grid, for displays that
 * ask through IEqCurve. A request passes through compute, which starts every point at a factor of
 * 1, has addBand multiply in each active band's magnitude and finally turns the products into
 * scaled logarithms. The filter designer and the point buffer are reused between requests. Changes
 * travel the other way: notify only marks the curve dirty, and the next idle message tells the
 * dependents once. An instance without a controller answers the range queries but delivers no
 * curve.
 */
#include "sequencer/mixer/processors/views/eqcurveprovider.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/math/filterdesigner.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// The band frequency bounds of the handles: band b spans bounds b and b + 1.
constexpr float kBandBounds[EqCurveProvider::kBands + 1] = {0.f, 500.f, 5000.f, 10000.f, 20000.f};

// Bands count from 0 in the code and from 1 in the value names. The controller must not be null,
// so callers check it first.
UValue* bandValue(PluxCtrlEQ* controller, const char8* format, int32 band) {
    char8 name[32];
    std::snprintf(name, sizeof(name), format, int(band + 1));
    return controller->findValue(name);
}

// The normalized value of a device value (a plug-in value's own; another's over its range).
double normalizedOf(UValue* value) {
    if (!value) return 0.;
    if (value->isTypeOf("PluxParamValue")) return static_cast<PluxParamValue*>(value)->getNormalizedValue();
    return value->plugGetNormalized();
}

// The class factory makes an unbound provider under either id of the curve interface (no class
// name, no parent); it draws no curve until a display binds one to an EQ through the EQ itself.
FUnknown* newUnboundEqCurve() {
    return static_cast<IEqCurve*>(new EqCurveProvider);
}

const MetaClass eqCurveById(nullptr, &newUnboundEqCurve, &IEqCurve::iid2, nullptr);
const MetaClass eqCurveBySecondId(nullptr, &newUnboundEqCurve, &IEqCurve::iid, nullptr);

} // namespace

EqCurveProvider::EqCurveProvider() : filter(new FilterDesigner(2, 2)) {
    filter->gainMin = kGainMinDb;
    filter->gainMax = kGainMaxDb;
    filter->sampleRate = kDefaultRate;
}

EqCurveProvider::EqCurveProvider(PluxCtrlEQ* owner) : EqCurveProvider() {
    // The controller is kept without a reference, only as something to depend on, so the pointer
    // has to be cleared when the EQ announces its end.
    controller = owner;
    if (!controller) return;
    controller->addDependent(this);
    // Held with a reference of its own: the EQ lets go of it before it announces its end.
    changedValue = controller->findValue(PluxCtrlEQ::kChangedName);
    if (changedValue) {
        changedValue->addRef();
        changedValue->addDependent(this);
    }
    if (IMainLoop* loop = IMainLoop::instance()) {
        loop->addIdleListener(this);
        // Remembered so that the destructor takes back only a registration that was really made.
        idleRegistered = true;
    }
}

EqCurveProvider::~EqCurveProvider() {
    if (idleRegistered)
        if (IMainLoop* loop = IMainLoop::instance()) loop->removeIdleListener(this);
    unbind();
    delete filter;
}

// Runs when the EQ goes and again in the destructor. The cleared pointers make the second call do
// nothing.
void EqCurveProvider::unbind() {
    if (changedValue) {
        changedValue->removeDependent(this);
        changedValue->release();
    }
    if (controller) controller->removeDependent(this);
    changedValue = nullptr;
    controller = nullptr;
}

tresult EqCurveProvider::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    // Both ids lead to the same interface pointer, handed out with a reference for the caller.
    if (FUID(iid) == FUID(IEqCurve::iid) || FUID(iid) == FUID(IEqCurve::iid2)) {
        addRef();
        *obj = static_cast<IEqCurve*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32 EqCurveProvider::filterKind(int32 band, int32 typeValue) {
    return ProcessorComponents::eqFilterKind(band, typeValue);
}

double EqCurveProvider::gridFrequency(int32 index, int32 count) {
    if (count < 2) return kFrequencyMin;
    // Equal steps of the logarithm, so neighbouring points have a constant ratio: bounds of 20 and
    // 20000 with four points would give 20, 200, 2000 and 20000. The first and last index fall on
    // the bounds.
    return std::exp(std::log(double(kFrequencyMin)) +
                    index * std::log(double(kFrequencyMax / kFrequencyMin)) / (count - 1));
}

tresult EqCurveProvider::getPointCount(int32& count) {
    // Zero means that no curve has been computed yet, or that the last one was empty or failed.
    count = pointCount != 0 ? pointCount : kDefaultPointCount;
    return kResultOk;
}

tresult EqCurveProvider::getGainRange(float& min, float& max) {
    min = kGainMinDb;
    max = kGainMaxDb;
    return kResultOk;
}

tresult EqCurveProvider::getFrequencyRange(float& min, float& max) {
    min = kFrequencyMin;
    max = kFrequencyMax;
    return kResultOk;
}

tresult EqCurveProvider::getQRange(float& min, float& max) {
    min = kQMin;
    max = kQMax;
    return kResultOk;
}

tresult EqCurveProvider::getBandCount(int32& count) {
    count = kBands;
    return kResultOk;
}

tresult EqCurveProvider::getBandFrequencyRange(int32 band, float& low, float& high) {
    // Both outputs stay untouched for a band out of range; band 1 gives 500 to 5000.
    if (band < 0 || band >= kBands) return kResultFalse;
    low = kBandBounds[band];
    high = kBandBounds[band + 1];
    return kResultOk;
}

tresult EqCurveProvider::adjustPointCount(int32 requested, int32& count) {
    count = requested;
    return kResultOk;
}

bool EqCurveProvider::bandFrequency(int32 band, double& hz) {
    // The frequency is taken from the value's displayed text rather than from its normalized
    // position, so no mapping has to be repeated here.
    return textNumber(bandValue(controller, PluxCtrlEQ::kBandFreqFormat, band), hz);
}

bool EqCurveProvider::textNumber(UValue* value, double& out) {
    if (!value) return false;
    String text;
    value->toString(text);
    String narrow(text);
    const char8* chars = narrow.text8();
    if (!chars) return false;
    char* end = nullptr;
    const double read = std::strtod(chars, &end);
    // Fails when no number starts the text or when it is infinite or not a number, leaving out as
    // it was. "500 Hz" gives 500.
    if (end == chars || !std::isfinite(read)) return false;
    out = read;
    return true;
}

double EqCurveProvider::designRate(PluxCtrlEQ* eq) {
    // The qualified call takes the base class's method even if the EQ overrides it. A missing
    // operator or a rate that is not positive falls through to the default.
    if (eq)
        if (PluxOpEffect* effect = eq->PluxCtrlInternalEffect::getEngineOperator())
            if (effect->getSampleRate() > 0.) return effect->getSampleRate();
    return kDefaultRate;
}

tresult EqCurveProvider::getBandPosition(int32 band, float& frequency, float& gainDb) {
    if (!controller || band < 0 || band >= kBands) return kResultFalse;
    UValue* on = bandValue(controller, PluxCtrlEQ::kBandOnFormat, band);
    if (!on || on->getValue() == 0) return kResultFalse;
    double hz = 0.;
    if (!bandFrequency(band, hz)) return kResultFalse;
    frequency = float(hz);
    // The middle of the range is 0 dB: normalized 0.75 gives +12, and the ends give -24 and +24.
    gainDb = float((normalizedOf(bandValue(controller, PluxCtrlEQ::kBandGainFormat, band)) - 0.5) * 48.);
    return kResultOk;
}

// Multiplies one band into values, which must already hold linear factors, not logarithms. A band
// that is off or has no readable frequency leaves them unchanged.
void EqCurveProvider::addBand(int32 band, double rate, float* values) {
    UValue* on = bandValue(controller, PluxCtrlEQ::kBandOnFormat, band);
    if (!on || on->getValue() == 0) return;
    double hz = 0.;
    if (!bandFrequency(band, hz)) return;
    // Nothing above half the sample rate can be designed: at a rate of 32000 a band at 20000 Hz is
    // computed at 16000.
    if (hz > rate * 0.5) hz = rate * 0.5;
    const double gain =
        ProcessorComponents::eqGainDb(normalizedOf(bandValue(controller, PluxCtrlEQ::kBandGainFormat, band)));
    UValue* type = bandValue(controller, PluxCtrlEQ::kBandTypeFormat, band);
    const int32 kind = type ? filterKind(band, type->getValue()) : 0;
    const float q =
        ProcessorComponents::eqQPosition(normalizedOf(bandValue(controller, PluxCtrlEQ::kBandQFormat, band)));
    filter->setParameters(kind, float(hz), float(gain), q);
    // The grid's points (two at least: the designer's response needs a span).
    const int32 count = pointCount < 2 ? 2 : pointCount;
    double low = 0., high = 0.;
    // For a single point both ends of the span are the lowest frequency, as in gridFrequency. The
    // second point computed then only fills the buffer and is not read below.
    filter->computeResponse(points.data(), kFrequencyMin, pointCount < 2 ? kFrequencyMin : kFrequencyMax,
                            count, low, high);
    for (int32 i = 0; i < pointCount; i++) values[i] *= float(points[size_t(i)].magnitude());
}

// A negative band means all of them. The buffer is sized before any band is added, because addBand
// relies on points and pointCount agreeing.
tresult EqCurveProvider::compute(int32 band, int32 count, float* values) {
    if (!values || !controller) return kResultFalse;
    if (count != pointCount) {
        try {
            points.assign(size_t(count > 0 ? (count < 2 ? 2 : count) : 0), ComplexDouble());
            points.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            // Buffer and count are emptied together, so a later request with the same count
            // differs from pointCount and tries the allocation again.
            points.clear();
            pointCount = 0;
            return kResultFalse;
        }
        pointCount = count > 0 ? count : 0;
    }
    // Bands act one after another, so their magnitudes multiply and 1 is the neutral start. A
    // point no band changes ends as log10(1) = 0, a flat line.
    for (int32 i = 0; i < count; i++) values[i] = 1.f;
    const double rate = designRate(controller);
    if (filter->sampleRate != rate) {
        filter->sampleRate = rate;
        filter->setType(-1);
    }
    if (count >= 1)
        for (int32 b = 0; b < kBands; b++)
            if (band < 0 || band == b) addBand(b, rate, values);
    for (int32 i = 0; i < count; i++) values[i] = float(std::log10(double(values[i])) * kCurveScale);
    return kResultOk;
}

tresult EqCurveProvider::getCurve(int32 count, float* values) {
    return compute(-1, count, values);
}

tresult EqCurveProvider::getBandCurve(int32 band, int32 count, float* values) {
    // Checked here because compute would take a negative band as a request for the whole curve.
    if (band < 0 || band >= kBands) return kResultFalse;
    return compute(band, count, values);
}

void EqCurveProvider::notify(CmObject* sender, int32 message) {
    // The pointer is dropped while the EQ is still announcing its end; later requests then fail
    // instead of reaching a dead object.
    if (message == UValue::kDestroyed && controller && sender == static_cast<CmObject*>(controller)) {
        unbind();
        return;
    }
    // The EQ's own change messages are ignored; those of the other senders, such as the changed
    // value, mark the curve.
    if (message == UValue::kChanged && sender != static_cast<CmObject*>(controller)) dirty = 1;
}

int32 EqCurveProvider::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(IMainLoop::kIdleMessage)) return 0;
    if (dirty) {
        // Cleared before the dependents are told, so a change they cause in turn is kept for the
        // next idle message. However many changes came in between, one notification goes out.
        dirty = 0;
        notifyChanged(UValue::kChanged);
    }
    return 1;
}
