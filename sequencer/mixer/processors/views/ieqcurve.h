// `IEqCurve`: the EQ curve interface through which curve views draw the channel equaliser's
// response and place its band handles. The EQ controller hands it out for either of its two ids
// (its `EqCurveProvider`, eqcurveprovider.h, unless the processing component answers itself).
// Curve values are levels in dB divided by 24 (1.0 is +24 dB, -1.0 is -24 dB).
//
// Results: 0 success, 1 not available. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

class IEqCurve : public FUnknown {
public:
    // {569E89F9-BB98-4BFF-B410-9E38EF8A50EC}
    static constexpr TUID iid = makeTUID(0x569E89F9, 0xBB984BFF, 0xB4109E38, 0xEF8A50EC);
    // {A679C030-6141-436F-B07B-6FF09277935A}, the interface's second id.
    static constexpr TUID iid2 = makeTUID(0xA679C030, 0x6141436F, 0xB07B6FF0, 0x9277935A);

    // The point count of the last curve request (256 before the first).
    virtual tresult getPointCount(int32& count) = 0;
    virtual tresult getGainRange(float& min, float& max) = 0;
    virtual tresult getFrequencyRange(float& min, float& max) = 0;
    virtual tresult getQRange(float& min, float& max) = 0;
    // The response of all bands at count points spaced evenly on a logarithmic scale from 20 Hz
    // to 20 kHz (the first at 20 Hz, the last at 20 kHz).
    virtual tresult getCurve(int32 count, float* values) = 0;
    virtual tresult getBandCount(int32& count) = 0;
    // The frequency span of a band's handle.
    virtual tresult getBandFrequencyRange(int32 band, float& low, float& high) = 0;
    // Not supported by the program's provider (1).
    virtual tresult reserved1() = 0;
    // The handle of a band that is on: its frequency in Hz and its gain in dB.
    virtual tresult getBandPosition(int32 band, float& frequency, float& gainDb) = 0;
    virtual tresult adjustPointCount(int32 requested, int32& count) = 0;
    // The response of one band, on the grid of getCurve.
    virtual tresult getBandCurve(int32 band, int32 count, float* values) = 0;
    // Not supported by the program's provider (1).
    virtual tresult reserved2() = 0;

protected:
    ~IEqCurve() = default;
};
