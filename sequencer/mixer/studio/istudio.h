// The interfaces through which outside clients reach the studio's device list.
//
// `IStudioDeviceList` counts, finds, creates and removes the studio's devices; `IStudioListeners`
// registers `IDeviceListener`s, which hear of device-node changes (message 2: the node goes away).
// The studio publishes both through the class factory under ids without class names: creating
// one of those ids answers the interface of the existing studio with a reference added, null
// while there is no studio; the interface ids equal the class ids. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"

class IDeviceNode;

// Told of changes of the studio's device nodes.
class IDeviceListener : public FUnknown {
public:
    // {FE721605-5DAE-405A-88E9-E55AE4AD70EE}
    static constexpr TUID iid = makeTUID(0xFE721605, 0x5DAE405A, 0x88E9E55A, 0xE4AD70EE);

    // node is the changed node's device-node interface, borrowed for the call.
    virtual void deviceNodeChanged(IDeviceNode* node, int32 message) = 0;

protected:
    ~IDeviceListener() = default;
};

// The studio's device list. Devices are answered as their device-node interface, borrowed: the
// studio keeps them until they are removed.
class IStudioDeviceList : public FUnknown {
public:
    // {A2370BD2-DF0D-4030-90A6-5AA57A3F3172}
    static constexpr TUID iid = makeTUID(0xA2370BD2, 0xDF0D4030, 0x90A65AA5, 0x7A3F3172);
    // {7F60CB8A-B778-4BB5-9465-FBB7F9CCC827}: the same interface under its second id.
    static constexpr TUID kSecondIid = makeTUID(0x7F60CB8A, 0xB7784BB5, 0x9465FBB7, 0xF9CCC827);

    virtual int32 countDevices() = 0;
    virtual IDeviceNode* getDevice(int32 index) = 0;
    // Devices whose construction name (the name they were made with) equals name.
    virtual int32 countDevicesNamed(const char8* name) = 0;
    virtual IDeviceNode* getDeviceNamed(const char8* name, int32 index) = 0;
    // Creates a device through the component registry and adds it as transient (flag 0x400, plus
    // 0x002 when not listed). An index above 0 appends " <index + 1>" to its name and title.
    // Null when the component is missing, is not a device or cannot be added.
    virtual IDeviceNode* createDevice(const TUID& classId, int32 index, bool listed) = 0;
    virtual IDeviceNode* createDevice(const char8* category, const char8* className, int32 index,
                                      bool listed) = 0;
    // 0 when removed; 1 when the studio refused (the device is not in the studio); E_INVALIDARG
    // for an object that is no device or a fixed device.
    virtual tresult removeDevice(FUnknown* object) = 0;

protected:
    ~IStudioDeviceList() = default;
};

// Registration of device listeners; neither operation holds a reference to the listener.
class IStudioListeners : public FUnknown {
public:
    // {9AF3E969-2575-4C92-BA9F-1BC56F2712C5}
    static constexpr TUID iid = makeTUID(0x9AF3E969, 0x25754C92, 0xBA9F1BC5, 0x6F2712C5);

    // 1 when the listener is registered already, else 0.
    virtual int32 addListener(IDeviceListener* listener) = 0;
    // 0 when removed, 1 when it was not registered.
    virtual int32 removeListener(IDeviceListener* listener) = 0;

protected:
    ~IStudioListeners() = default;
};
