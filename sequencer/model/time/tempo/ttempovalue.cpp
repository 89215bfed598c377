/*
 * Registers the tempo value class and builds it with its limits, default and stepping.
 */
#include "sequencer/model/time/tempo/ttempovalue.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(TTempoValue, UFloatValue, 0)

TTempoValue::TTempoValue() : UFloatValue(kMinTempo, kMaxTempo) {
    value = kDefaultTempo;
    precision = 3;
    step = 1.f;
    setFlag(kStepwise, true);
}
