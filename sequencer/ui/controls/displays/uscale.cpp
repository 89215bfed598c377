#include "sequencer/ui/controls/displays/uscale.h"

#include "sequencer/base/objects/metaclass.h"

#include <limits>

CMOBJECT_REGISTER(UScale, CmObject, 0)

UScale::UScale(double, double, double) {}

UScale::UScale(const UScale& other) : CmObject(other), defaultSize(other.defaultSize) {}

UScale::~UScale() = default;

bool UScale::isEqual(const CmObject* other) const {
    const auto* scale = dynamic_cast<const UScale*>(other);
    return scale && scale->defaultSize == defaultSize;
}

void UScale::setDefaultSize(int32 size) {
    if (size < 1) size = 1;
    if (size == defaultSize) return;
    defaultSize = size;
    notifyChanged(kChangedMessage);
}

bool UScale::getItemStart(int32 n, int32& start) const {
    const int64 position = int64(n) * defaultSize;
    constexpr int64 low = std::numeric_limits<int32>::min();
    constexpr int64 high = std::numeric_limits<int32>::max();
    start = static_cast<int32>(position < low ? low : position > high ? high : position);
    return true;
}

bool UScale::getItemAt(int32 position, int32& index) const {
    // Rounded down, so that a position just above the first item is no part of it.
    index = position >= 0 ? position / defaultSize
                          : static_cast<int32>(-((-int64(position) + defaultSize - 1) / defaultSize));
    return false;
}
