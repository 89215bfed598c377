// `UScrollValue`: the position of a scroll bar or a scroll view along one axis, a `UIntValue`
// with the three sizes a scroll bar shows and steps by: the visible size (the thumb's share of
// the range; setting it notifies the dependents), the line step and the page step (both stored
// as at least 1). An optional snap filter (`IScrollSnapFilter`, held without a reference by its
// owner's choice of lifetime) maps positions to snap points: a position set passes through it
// (to the point below), and the line step is then the distance between the snap points around
// the position. A copy carries the sizes and the filter.
//
// Reference counted; main thread only, as every value.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class IScrollSnapFilter {
public:
    enum Mode : int32 { kBelow = 1, kAbove = 2 };
    // The snap point at or below (kBelow) or at or above (kAbove) position.
    virtual int32 snap(int32 position, int32 mode) const = 0;

protected:
    virtual ~IScrollSnapFilter() = default;
};

class UScrollValue : public UIntValue {
public:
    CMOBJECT_CLASS(UScrollValue, UIntValue)

    UScrollValue(int32 min = 0, int32 max = 0);
    UScrollValue(const UScrollValue& other) = default;

    CmObject* clone() const override { return new UScrollValue(*this); }

    int32 getVisibleSize() const { return visibleSize; }
    void setVisibleSize(int32 size);
    // With a snap filter: the distance from the snap point at or below the position to the next
    // one above it (at least 1).
    int32 getLineStep() const;
    // 0 or less is stored as 1.
    void setLineStep(int32 step);
    int32 getPageStep() const { return pageStep; }
    // 0 or less is stored as 1.
    void setPageStep(int32 step);

    // A changed position goes to the snap point at or below it first.
    void setValue(int32 value) override;
    // Not counted; the owner keeps it alive while it is set (null removes it).
    void setSnapFilter(const IScrollSnapFilter* filter) { snapFilter = filter; }
    const IScrollSnapFilter* getSnapFilter() const { return snapFilter; }

private:
    const IScrollSnapFilter* snapFilter = nullptr;
    int32 visibleSize = 1;
    int32 lineStep = 1;
    int32 pageStep = 1;
};
