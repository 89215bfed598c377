// `UScrollValue`: the position of a scroll bar or a scroll view along one axis, a `UIntValue`
// with the three sizes a scroll bar shows and steps by: the visible size (the thumb's share of
// the range; setting it notifies the dependents), the line step and the page step (both stored
// as at least 1). A copy carries the sizes.
//
// Reference counted; main thread only, as every value.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class UScrollValue : public UIntValue {
public:
    CMOBJECT_CLASS(UScrollValue, UIntValue)

    UScrollValue(int32 min = 0, int32 max = 0);
    UScrollValue(const UScrollValue& other) = default;

    CmObject* clone() const override { return new UScrollValue(*this); }

    int32 getVisibleSize() const { return visibleSize; }
    void setVisibleSize(int32 size);
    int32 getLineStep() const { return lineStep; }
    // 0 or less is stored as 1.
    void setLineStep(int32 step);
    int32 getPageStep() const { return pageStep; }
    // 0 or less is stored as 1.
    void setPageStep(int32 step);

private:
    int32 visibleSize = 1;
    int32 lineStep = 1;
    int32 pageStep = 1;
};
