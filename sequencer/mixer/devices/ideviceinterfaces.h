// The interfaces through which clients outside a device node reach it, and the one through which a
// node reaches what lies above it:
//
// - `IDeviceNode`, the browsing interface the studio hands devices out as: class name, title,
//   parameters, values, children and the node's path;
// - `IDeviceAutomation`, the node's automation object (it belongs to the project's automation,
//   which attaches it with `PDeviceNode::setAutomation`);
// - `IGroupEditTimeSource`, the object whose time stamps a group edit when the caller has none
//   (the transport device registers itself).
//
// The texts `IDeviceNode` answers live in buffers shared by all nodes and are overwritten by the
// next such call: main thread only, as the nodes themselves.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IValuePlug;
class PDeviceNode;
class UValue;

class IDeviceNode : public FUnknown {
public:
    // {AA9BD1AE-0EF9-4229-B79F-96F0A9BB031D}
    static constexpr TUID iid = makeTUID(0xAA9BD1AE, 0x0EF94229, 0xB79F96F0, 0xA9BB031D);
    // {6A55D22C-AF99-4846-A505-514828B17F11}, answered by the same part.
    static constexpr TUID iid2 = makeTUID(0x6A55D22C, 0xAF994846, 0xA5055148, 0x28B17F11);

    virtual const char8* getClassName() = 0;
    virtual const char16* getTitle() = 0;
    virtual int32 countParameters() = 0;
    // -1 when index is out of range.
    virtual int32 getParameterTag(int32 index) = 0;
    // Shared buffer; the empty text when the parameter has no title.
    virtual const char16* getParameterTitle(int32 tag) = 0;
    // The value's plug interface with a reference added, or null.
    virtual IValuePlug* findValue(const char8* name) = 0;
    virtual IValuePlug* getValue(int32 tag) = 0;
    virtual int32 countChildren() = 0;
    // The child's interface (no reference added) when it is a device node, else null.
    virtual IDeviceNode* getChild(int32 index) = 0;
    // The node path (names joined by "\") in a shared buffer.
    virtual const char8* getPath() = 0;
    // Shared buffer; the empty text when the parameter has no label.
    virtual const char16* getParameterLabel(int32 tag) = 0;

protected:
    ~IDeviceNode() = default;
};

class IDeviceAutomation : public FUnknown {
public:
    // {3F0C7E52-9B1D-4E47-A4C2-6D2B8E31F5A9}
    static constexpr TUID iid = makeTUID(0x3F0C7E52, 0x9B1D4E47, 0xA4C26D2B, 0x8E31F5A9);

    virtual void nodeAdded(PDeviceNode* node) = 0;
    virtual void nodeRemoved(PDeviceNode* node) = 0;
    virtual void writeEnabledChanged(bool on) = 0;
    virtual void readEnabledChanged(bool on) = 0;
    virtual bool isReading() = 0;
    virtual bool isWriting() = 0;
    virtual bool isDisabled() = 0;
    virtual void setDisabled(bool disabled) = 0;
    // Records the value's current state at time (seconds) for node.
    virtual bool recordValue(double time, PDeviceNode* node, UValue* value) = 0;

protected:
    ~IDeviceAutomation() = default;
};

class IGroupEditTimeSource {
public:
    // The time in seconds a group edit takes when begun without one.
    virtual double getGroupEditTime() = 0;

protected:
    ~IGroupEditTimeSource() = default;
};
