#include "sequencer/mixer/processors/pluxctrlinputfilter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/values/ufloatvalue.h"

CMOBJECT_REGISTER(PluxCtrlInputFilter, PluxCtrlProcessor, 0)

PluxCtrlInputFilter::PluxCtrlInputFilter()
    : PluxCtrlProcessor("Input Filter", nullptr), inputGain(newFloatValue(kMinGainDb, kMaxGainDb, 0.f)),
      inputPhase(new UValue) {}

PluxCtrlInputFilter::PluxCtrlInputFilter(const PluxCtrlInputFilter& other)
    : PluxCtrlProcessor(other), inputGain(newFloatValue(kMinGainDb, kMaxGainDb, 0.f)),
      inputPhase(new UValue) {
    copyParameters(const_cast<PluxCtrlInputFilter&>(other));
}

PluxCtrlInputFilter::~PluxCtrlInputFilter() {
    releaseParameters();
}

int64 PluxCtrlInputFilter::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagInputGain, &parameterMember<PluxCtrlInputFilter, &PluxCtrlInputFilter::inputGain>,
         kInputGainName, nullptr, nullptr, true, true},
        {kTagInputPhase, &parameterMember<PluxCtrlInputFilter, &PluxCtrlInputFilter::inputPhase>,
         kInputPhaseName, nullptr, nullptr, true, true},
    };
    static const PParameterTable table{entries, 2};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

void PluxCtrlInputFilter::reset() {
    inputGain->setValueFloat(0.f);
    inputPhase->setValue(0);
}
