// The parameter state of snapshot filters and the normalizing rules of snapshots.
#include "sequencer/mixer/devices/pdevicesnapshot.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>

CMOBJECT_REGISTER(ParameterTagState, CmObject, 0)

float PDeviceSnapshot::normalizedOf(UValue& value) {
    const int64 minimum = value.getMin();
    const int64 span = int64(value.getMax()) - minimum;
    if (span == 0) return 0.f;
    return static_cast<float>(double(int64(value.getValue()) - minimum) / double(span));
}

int32 PDeviceSnapshot::denormalize(int32 minimum, int32 maximum, float normalized) {
    const double span = double(int64(maximum) - int64(minimum));
    // A float position holds v / span only to within one part in 2^24, so the plain product may
    // fall just short of v: the position of 3 in 0 to 37 (0.08108108f) times 37 is 2.9999998.
    // The margin of eight such parts takes those back to v; a position further below v is a
    // true fraction and is cut, so that 0.5 of 0 to 3 gives 1.
    const double product = span * double(normalized);
    const double whole = std::trunc(product + std::fabs(product) * 0x1p-21);
    return UValue::cutToInt32(double(minimum) + whole);
}
