#include "sequencer/mixer/processors/pluxctrleq.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/values/ufloatvalue.h"

CMOBJECT_REGISTER(PluxCtrlEQ, PluxCtrlProcessor, 0)

namespace {

// The frequency each band starts at: low, low mid, high mid, high.
constexpr float kDefaultFreq[PluxCtrlEQ::kBandCount] = {100.f, 500.f, 2000.f, 8000.f};
constexpr float kDefaultQ = 1.f;

} // namespace

template <int32 B, int32 P> UValue* PluxCtrlEQ::bandValue(PDeviceNode& node) {
    Band& band = static_cast<PluxCtrlEQ&>(node).bands[B];
    if constexpr (P == kBandOn)
        return band.on;
    else if constexpr (P == kBandFreq)
        return band.freq;
    else if constexpr (P == kBandQ)
        return band.q;
    else
        return band.gain;
}

PluxCtrlEQ::PluxCtrlEQ() : PluxCtrlProcessor("EQ", nullptr), on(new UValue), bypass(new UValue) {
    makeBands();
}

PluxCtrlEQ::PluxCtrlEQ(const PluxCtrlEQ& other)
    : PluxCtrlProcessor(other), on(new UValue), bypass(new UValue) {
    makeBands();
    copyParameters(const_cast<PluxCtrlEQ&>(other));
}

void PluxCtrlEQ::makeBands() {
    for (int32 i = 0; i < kBandCount; ++i)
        bands[i] = {new UValue, newFloatValue(20.f, 20000.f, kDefaultFreq[i]),
                    newFloatValue(0.1f, 12.f, kDefaultQ), newFloatValue(-24.f, 24.f, 0.f)};
}

PluxCtrlEQ::~PluxCtrlEQ() {
    releaseParameters();
}

int64 PluxCtrlEQ::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
#define PLUX_EQ_BAND(B, N)                                                                                   \
    {bandTag(B, kBandOn), &bandValue<B, kBandOn>, "band" #N ":on", nullptr, nullptr, true, true},            \
        {bandTag(B, kBandFreq), &bandValue<B, kBandFreq>, "band" #N ":freq", nullptr, nullptr, true, true},  \
        {bandTag(B, kBandQ), &bandValue<B, kBandQ>, "band" #N ":q", nullptr, nullptr, true, true}, {         \
        bandTag(B, kBandGain), &bandValue<B, kBandGain>, "band" #N ":gain", nullptr, nullptr, true, true     \
    }
    static const PParameterEntry entries[] = {
        {kTagOn, &parameterMember<PluxCtrlEQ, &PluxCtrlEQ::on>, "On", nullptr, nullptr, false, true},
        {kTagBypass, &parameterMember<PluxCtrlEQ, &PluxCtrlEQ::bypass>, PDeviceParameterName::kBypass,
         nullptr, nullptr, true, true},
        PLUX_EQ_BAND(0, 1),
        PLUX_EQ_BAND(1, 2),
        PLUX_EQ_BAND(2, 3),
        PLUX_EQ_BAND(3, 4),
    };
#undef PLUX_EQ_BAND
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

void PluxCtrlEQ::reset() {
    bypass->setValue(0);
    for (int32 i = 0; i < kBandCount; ++i) {
        bands[i].on->setValue(0);
        bands[i].freq->setValueFloat(kDefaultFreq[i]);
        bands[i].q->setValueFloat(kDefaultQ);
        bands[i].gain->setValueFloat(0.f);
    }
}
