// `EqCurveProvider`: the frequency response of one channel EQ for the curve views, through
// `IEqCurve`. It reads the bands of its `PluxCtrlEQ` by their value names ("band%d:on",
// "band%d:freq" as its text in Hz, "band%d:gain", "band%d:type", "band%d:q"), designs each band
// that is on with a second-order `FilterDesigner` (the filter kind by band and type, the
// frequency at most half the rate, gain (n - 0.5) x 48 dB, Q position (n x 11.7 + 0.3) / 12) at
// the rate the EQ's component runs at, and multiplies the magnitudes, the EQ component's own
// design, so that the drawn curve is what is heard. Values are dB / 24.
//
// A bound provider follows the EQ's "changed" value and tells its own dependents of a change at
// most once per idle step; it lets go of the EQ when the EQ goes. An unbound one (the class
// factory makes one under either id of `IEqCurve`) reports no curve. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/processors/views/ieqcurve.h"

#include <vector>

class FilterDesigner;
class PluxCtrlEQ;
class UValue;
struct ComplexDouble;

class EqCurveProvider : public CmObject, public IEqCurve {
public:
    FOBJECT_TYPE(EqCurveProvider, CmObject)

    static constexpr int32 kDefaultPointCount = 256;
    static constexpr float kGainMinDb = -24.f;
    static constexpr float kGainMaxDb = 24.f;
    static constexpr float kFrequencyMin = 20.f;
    static constexpr float kFrequencyMax = 20000.f;
    static constexpr float kQMin = 0.3f;
    static constexpr float kQMax = 12.f;
    static constexpr int32 kBands = 4;
    // A curve value is log10 of the magnitude times this: the level in dB / 24.
    static constexpr double kCurveScale = 0.8333333;
    // The rate the designer starts at, and the one used while the EQ has no running component.
    static constexpr double kDefaultRate = 44100.;

    // Unbound: no controller, no registrations.
    EqCurveProvider();
    // Bound: a dependent of the EQ and its "changed" value, and an idle listener.
    explicit EqCurveProvider(PluxCtrlEQ* controller);
    EqCurveProvider(const EqCurveProvider&) = delete;
    EqCurveProvider& operator=(const EqCurveProvider&) = delete;
    ~EqCurveProvider() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // The designer's filter kind of a band (0 to 3) and type value; 0 outside the band's types.
    static int32 filterKind(int32 band, int32 typeValue);
    // The frequency of each grid point.
    static double gridFrequency(int32 index, int32 count);
    // A value's text read as a number (a band's frequency in Hz); false without the value or a
    // finite number.
    static bool textNumber(UValue* value, double& out);
    // The rate eq's curve is designed at: the rate its component runs at (the curve is the design
    // that is heard), kDefaultRate while it runs at none.
    static double designRate(PluxCtrlEQ* eq);

    // --- IEqCurve ---
    tresult getPointCount(int32& count) override;
    tresult getGainRange(float& min, float& max) override;
    tresult getFrequencyRange(float& min, float& max) override;
    tresult getQRange(float& min, float& max) override;
    tresult getCurve(int32 count, float* values) override;
    tresult getBandCount(int32& count) override;
    tresult getBandFrequencyRange(int32 band, float& low, float& high) override;
    tresult reserved1() override { return kResultFalse; }
    tresult getBandPosition(int32 band, float& frequency, float& gainDb) override;
    tresult adjustPointCount(int32 requested, int32& count) override;
    tresult getBandCurve(int32 band, int32 count, float* values) override;
    tresult reserved2() override { return kResultFalse; }

    // A change of a band value or of "changed" marks the curve; the EQ's destruction unbinds.
    void notify(CmObject* sender, int32 message) override;
    // "Idle": a marked change is announced (1); 0 for any other message.
    int32 handleMessage(FMessage* message) override;

    PluxCtrlEQ* getController() const { return controller; }
    bool isDirty() const { return dirty != 0; }

private:
    // The values of a request: 1.0 each, then the bands' magnitudes, then the scale; false (1)
    // without a controller or values, or for a count the array cannot take.
    tresult compute(int32 band, int32 count, float* values);
    void addBand(int32 band, double rate, float* values);
    // The frequency text of a band read as a number; false without the value or a number.
    bool bandFrequency(int32 band, double& hz);
    void unbind();

    PluxCtrlEQ* controller = nullptr;
    CmObject* changedValue = nullptr;
    int32 pointCount = 0;
    FilterDesigner* filter;
    std::vector<ComplexDouble> points;
    int32 dirty = 0;
    bool idleRegistered = false;
};
