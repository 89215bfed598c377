// Narrower views of a routing value (`PLUXBusValue`) that skins bind controls to.
//
// `PLUXBusFilteredValue`, a category value: a pop-up menu that offers one category of the routing
// value's choices (only the group busses, only the input busses, ...) but reads and writes the
// routing value's selection itself, so it always shows the real choice, also one of another
// category. It reports edits to the routing value's controller under the routing value's tag.
//
// `PLUXBusProxyValue`, a flat value: all choices of an input routing value as one index range
// 0..n-1, for stepping controls. While it is dragged it shows the candidate bus, otherwise the
// routing value's choice. The bus ids are collected once, when the value is made.
//
// Both observe their routing value (the target, not counted) and forget it when it goes; then
// every read answers 0 (or an unchanged text) and every write does nothing. Main thread only.
#pragma once

#include "sequencer/ui/values/menus/umenuvalue.h"

#include <vector>

class PLUXBusValue;

class PLUXBusFilteredValue : public UMenuValue {
public:
    CMOBJECT_CLASS(PLUXBusFilteredValue, UMenuValue)

    // Observes target (may be null) and takes over its controller and tag.
    explicit PLUXBusFilteredValue(PLUXBusValue* target = nullptr, int32 category = 0);
    PLUXBusFilteredValue(const PLUXBusFilteredValue&) = delete;
    PLUXBusFilteredValue& operator=(const PLUXBusFilteredValue&) = delete;
    ~PLUXBusFilteredValue() override;

    // A category value on the same target with the same category.
    CmObject* clone() const override { return new PLUXBusFilteredValue(target, category); }

    // The target's selection (0 without one).
    int32 getValue() const override;
    // The id goes to the target (nothing without one).
    void setValue(int32 id) override;
    void plugSetValueEdited(int32 id) override;
    void valueEdited() override;
    // The target's text ("No Bus" without one).
    void toString(String& out) override;
    // The minimum stays 0.
    void setMin(int32 minimum) override;
    // Fills the menu with the category's choices; afterPopup empties it again.
    void beforePopup() override;
    void afterPopup() override;
    // The target's changes become this value's; its destruction is forgotten.
    void notify(CmObject* sender, int32 message) override;

    PLUXBusValue* getTarget() const { return target; }
    // Stops observing the current target and observes the new one (null: none).
    void setTarget(PLUXBusValue* newTarget);
    int32 getCategory() const { return category; }

private:
    PLUXBusValue* target = nullptr;
    int32 category = 0;
};

class PLUXBusProxyValue : public UIntValue {
public:
    CMOBJECT_CLASS(PLUXBusProxyValue, UIntValue)

    // The registry's creator: range 0..1, no target.
    PLUXBusProxyValue();
    // Collects the ids of every choice of target in menu order and follows its selection.
    explicit PLUXBusProxyValue(PLUXBusValue* target);
    // Index, range, target and ids; observes the same target.
    PLUXBusProxyValue(const PLUXBusProxyValue& other);
    PLUXBusProxyValue& operator=(const PLUXBusProxyValue&) = delete;
    ~PLUXBusProxyValue() override;

    CmObject* clone() const override { return new PLUXBusProxyValue(*this); }

    // Sets the index within the range, then the target to the id at that index (also when the
    // index did not change); without ids the target stays.
    void setValue(int32 index) override;
    // The index, then the target's set-as-edit with its id: one edit report.
    void plugSetValueEdited(int32 index) override;
    void valueEdited() override;
    // "[Disabled]" for a refused choice; the target's text; during a drag the candidate bus.
    void toString(String& out) override;
    void notify(CmObject* sender, int32 message) override;

    virtual PLUXBusValue* getTarget() const { return target; }
    const std::vector<int32>& getBusIds() const { return busIds; }

private:
    // The first index whose id is the target's selection becomes the index (nothing for a
    // refused choice or an id that is not listed).
    void followTarget();
    void forgetTarget();

    PLUXBusValue* target = nullptr;
    std::vector<int32> busIds;
};
