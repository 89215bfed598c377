// The external sync clock of an audio interface: a sync client that an outside module may
// register under `kHalyxSyncClientClassId`, and the sync point a device handle may offer
// (`IHalyxDevice::getSyncPoint`), to which the client is attached.
//
// The program registers no sync client of its own, so the client exists only where a module
// supplies one; `PHalyxDevice::attachSyncClient` creates, positions, enables and attaches it.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

// The class id under which a sync client is created: {48539042-75A3-40B0-BF5A-C0F62BF4F637}.
inline constexpr TUID kHalyxSyncClientClassId = makeTUID(0x48539042, 0x75A340B0, 0xBF5AC0F6, 0x2BF4F637);

class IHalyxSyncClient : public FUnknown {
public:
    // {9359BB26-705F-45CE-9D67-94453B6312CB}
    static constexpr TUID iid = makeTUID(0x9359BB26, 0x705F45CE, 0x9D679445, 0x3B6312CB);

    // The position from which the client follows the device's clock (the client's own unit).
    virtual void setPosition(int32 position) = 0;
    virtual void setEnabled(bool on) = 0;

protected:
    ~IHalyxSyncClient() = default;
};

class IHalyxSyncPoint : public FUnknown {
public:
    // {F8B192A4-0802-4D0E-8726-85C1B3725A18}
    static constexpr TUID iid = makeTUID(0xF8B192A4, 0x08024D0E, 0x872685C1, 0xB3725A18);

    // Null detaches the client that is attached.
    virtual void setClient(FUnknown* client) = 0;

protected:
    ~IHalyxSyncPoint() = default;
};
