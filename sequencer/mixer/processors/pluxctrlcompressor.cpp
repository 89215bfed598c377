#include "sequencer/mixer/processors/pluxctrlcompressor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PluxCtrlCompressor, PluxCtrlProcessor, 0)

PluxCtrlCompressor::PluxCtrlCompressor() : PluxCtrlProcessor("Compressor", nullptr), bypass(new UValue) {}

PluxCtrlCompressor::PluxCtrlCompressor(const PluxCtrlCompressor& other)
    : PluxCtrlProcessor(other), bypass(new UValue) {
    copyParameters(const_cast<PluxCtrlCompressor&>(other));
}

PluxCtrlCompressor::~PluxCtrlCompressor() {
    releaseParameters();
}

int64 PluxCtrlCompressor::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagBypass, &parameterMember<PluxCtrlCompressor, &PluxCtrlCompressor::bypass>,
         PDeviceParameterName::kBypass, nullptr, nullptr, true, true},
    };
    static const PParameterTable table{entries, 1};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}
