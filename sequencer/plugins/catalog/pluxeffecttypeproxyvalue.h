// `PluxEffectTypeProxyValue`: the choice of a `PluxEffectTypeValue` as a dense index over the
// selectable entries of its menu (0 the "none" entry), for controls that step through plug-ins.
// It observes its target as a dependent and follows its changes; it forgets the target when that
// goes. Main thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

#include <vector>

class PluxEffectTypeValue;

class PluxEffectTypeProxyValue : public UIntValue {
public:
    CMOBJECT_CLASS(PluxEffectTypeProxyValue, UIntValue)

    // Without a target a plain value of range 0..1.
    explicit PluxEffectTypeProxyValue(PluxEffectTypeValue* target = nullptr);
    // The same target (observed as well) with a copy of the entry table.
    PluxEffectTypeProxyValue(const PluxEffectTypeProxyValue& other);
    PluxEffectTypeProxyValue& operator=(const PluxEffectTypeProxyValue&) = delete;
    ~PluxEffectTypeProxyValue() override;
    CmObject* clone() const override { return new PluxEffectTypeProxyValue(*this); }

    // Index i sets the target to the entry's value (0 for index 0 or one beyond the table).
    void setValue(int32 value) override;
    void update(FUnknown* changed, int32 message) override;
    // The class name of the current entry ("No Effect" or "No PLUX Instrument" for 0).
    void toString(String& out) override;

    // The entry values in menu order, made from the target's menu.
    void rebuildTable();
    const std::vector<int32>& getTable() const { return table; }
    PluxEffectTypeValue* getTarget() const { return target; }

private:
    // The index of the target's value (first match), 0 when none.
    int32 indexOfTarget() const;

    PluxEffectTypeValue* target;
    std::vector<int32> table;
    bool following = false;
};
