// Parameter snapshots of device nodes: what a caller may hand `PDeviceNode::storeSnapshot` to
// choose the nodes and parameters that a snapshot keeps, the parameter state such a filter
// supplies, and the rules by which a snapshot turns values into normalized numbers and back.
//
// A snapshot is an attribute set: "Parameter Tags" and "Parameter Values" (normalized, 0 to 1,
// in parameter order) and "SubSnapshots", one set per child that stored something, each naming
// the child by "SubNodeName", "SubNodeIndex" and "SubNodeClass". Presets and A/B stores keep
// them; storing runs on the main thread, applying may run on another (see applySnapshot).
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmContainer;
class PDeviceNode;
class UValue;

// Chooses what a snapshot keeps. Supplied by the caller of storeSnapshot (presets of a plug-in
// that keep only some parameters, say); the node only calls these three operations.
class PDeviceSnapshotFilter {
public:
    // False: the node stores no parameters (its children are still asked).
    virtual bool includeNode(PDeviceNode* node, int32 flags) = 0;
    // The number of parameter states the filter has for node; 0 lets the node store all its
    // parameters.
    virtual int32 countParameterStates(PDeviceNode* node) = 0;
    // Appends the node's parameter states (`ParameterTagState` objects; others are skipped) to
    // list, which owns what it is given.
    virtual void collectParameterStates(CmContainer& list, PDeviceNode* node) = 0;

protected:
    ~PDeviceSnapshotFilter() = default;
};

// One parameter state of a filter: the tag, and the normalized value to store when hasValue is
// set (else the node's current value is stored).
class ParameterTagState : public CmObject {
public:
    CMOBJECT_CLASS(ParameterTagState, CmObject)

    ParameterTagState() = default;
    ParameterTagState(int32 tag, float value, bool hasValue) : tag(tag), value(value), hasValue(hasValue) {}

    CmObject* clone() const override { return new ParameterTagState(*this); }

    int32 tag = 0;
    float value = 0.f;
    bool hasValue = false;
};

namespace PDeviceSnapshot {

// The value's normalized position, (value - minimum) / (maximum - minimum); 0 for an empty range.
float normalizedOf(UValue& value);
// The integer a normalized position stands for: minimum + the whole part of
// (maximum - minimum) * normalized, taken one higher when only that higher value has exactly this
// position, so that a position made by normalizedOf gives its value back.
int32 denormalize(int32 minimum, int32 maximum, float normalized);

} // namespace PDeviceSnapshot
