// Presets of device nodes: the preset bank a node may have, its presets, and the preset choice
// value through which a node selects and applies them.
//
// The banks themselves (and the presets they keep, which store and apply the node's snapshot)
// belong to the mixer model and plug-in hosting above this layer; here they are only the
// operations a node relies on. `PDeviceNode::getPresetBank` answers null until a class replaces
// it. The area that owns the banks may also install a maker so that nodes get its own kind of
// choice value (with a menu of the bank's presets, say); without one the plain value below is
// made.
//
// A choice value holds a reference on its bank and none on its node (the node owns the value
// and is its controller). Main thread only, as the nodes.
#pragma once

#include "sequencer/ui/values/uvalue.h"

class PDeviceNode;

// One preset of a bank: it applies itself to a node (normally by applying the snapshot it keeps).
class PPreset : public CmObject {
public:
    FOBJECT_TYPE(PPreset, CmObject)

    // False when the preset could not be applied, or applied only in part.
    virtual bool applyTo(PDeviceNode* node) = 0;
};

// The preset bank of a node class (a channel's, a plug-in's or a plug-in unit's).
class PPresetBank : public CmObject {
public:
    FOBJECT_TYPE(PPresetBank, CmObject)

    virtual int32 countPresets() = 0;
    // The preset at index, without a reference added; null out of range.
    virtual PPreset* getPreset(int32 index) = 0;
    // The index of the preset the node currently shows (-1 when none).
    virtual int32 getCurrentIndex(PDeviceNode* node) = 0;
};

// The preset choice value of a node: an index into the node's bank. Its controller is the node,
// which applies the chosen preset when the value is edited.
class PPresetChoiceValue : public UValue {
public:
    CMOBJECT_CLASS(PPresetChoiceValue, UValue)

    // Holds a reference on bank (which may be null); the index is kept as given.
    PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index);
    PPresetChoiceValue();
    PPresetChoiceValue(const PPresetChoiceValue& other);
    ~PPresetChoiceValue() override;

    CmObject* clone() const override { return new PPresetChoiceValue(*this); }

    // Limited to the bank's presets (0 without presets); dependents hear 1 when it changes.
    void setValue(int32 value) override;
    int32 getValue() const override { return index; }
    int32 getMin() const override { return 0; }
    // The last preset's index; 0 without a bank or presets.
    int32 getMax() const override;
    // The title is the node's business; the value shows its index.
    void toString(String& out) override;

    PDeviceNode* getNode() const { return node; }
    PPresetBank* getBank() const { return bank; }
    // The preset at the current index, or null.
    PPreset* getSelectedPreset() const;

    // The object when its type test accepts "PPresetChoiceValue", else null.
    static PPresetChoiceValue* cast(CmObject* object);

    // Makes the choice value of node for bank at index, the node as its controller: through the
    // installed maker, else a plain `PPresetChoiceValue`. One reference for the caller.
    static PPresetChoiceValue* make(PDeviceNode* node, PPresetBank* bank, int32 index);
    // Installed by the area that owns the banks; null restores the plain value. The maker
    // answers a new value with one reference (make sets the controller).
    using Maker = PPresetChoiceValue* (*)(PDeviceNode* node, PPresetBank* bank, int32 index);
    static void setMaker(Maker maker);

protected:
    PDeviceNode* node = nullptr;
    PPresetBank* bank = nullptr;
    int32 index = 0;
};
