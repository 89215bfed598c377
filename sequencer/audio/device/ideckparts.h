// Parts of the multitrack audio device that other areas obtain from the class factory by class id
// (registered without a class name): the record-folder policy holder and the driver selection.
// Creating either id hands out that part of the existing device with one reference added (the
// reference is the device's), or null while no device exists; nothing new is made. The device, and
// each of its parts, also answers the parts' interface ids (`iid`).
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IRecordFolderPolicyHolder : public FUnknown {
public:
    static constexpr TUID kClassId = makeTUID(0x9A0C6FE3, 0x59214710, 0x90E0018A, 0x85A93508);
    static constexpr TUID iid = makeTUID(0x8C14C9E9, 0x75044D1A, 0xB9FE1338, 0x91E1B1A3);

    // Hands over an outside policy object, which the device only keeps (a reference is added).
    // kInvalidArgument when one is set already and policy is not null; null clears it.
    virtual tresult setRecordFolderPolicy(FUnknown* policy) = 0;

protected:
    ~IRecordFolderPolicyHolder() = default;
};

class IDeckDriverSelection : public FUnknown {
public:
    static constexpr TUID kClassId = makeTUID(0x0AE75BF7, 0x768C45A0, 0x8635AF19, 0x8C4E4693);
    static constexpr TUID iid = makeTUID(0xC1057110, 0x2F894871, 0xA64192FA, 0xE38C6B81);

    // 0 when the driver of that name runs afterwards, 1 when it could not be selected.
    virtual int32 selectDriverByName(const char8* name, bool showError) = 0;
    // The name of the active device, null without one.
    virtual const char8* getActiveDeviceName() = 0;
    virtual int32 countDrivers() = 0;
    // Null out of range.
    virtual const char8* getDriverName(int32 index) = 0;

protected:
    ~IDeckDriverSelection() = default;
};
