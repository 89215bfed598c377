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
    const int64 span = int64(maximum) - int64(minimum);
    // A float position holds v / span only to within one part in 2^24, so the plain product may
    // fall just short of v: the position of 3 in 0 to 37 (0.08108108f) times 37 is 2.9999998.
    // The cut moves up by one when the next offset, and not the cut one, has this very position
    // as normalizedOf makes it; any other fraction is cut (0.5 of 0 to 3 gives 1), and large
    // ranges, where neighbours share a position, stay as cut.
    auto positionOf = [span](int64 offset) { return static_cast<float>(double(offset) / double(span)); };
    int64 offset = int64(std::trunc(double(span) * double(normalized)));
    if (span > 0 && offset < span && positionOf(offset) != normalized && positionOf(offset + 1) == normalized)
        offset++;
    return UValue::cutToInt32(double(minimum) + double(offset));
}
