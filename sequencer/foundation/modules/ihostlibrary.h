// `IHostLibrary`: the interface through which a module has the host load a further shared
// library for it. Made by class id (the interface id, through the class factory or the host's
// service provider), one library per object; the object frees its library when it goes.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPath;

class IHostLibrary : public FUnknown {
public:
    // Also the class id of the host's library object.
    // {77A13DE6-5D2A-4653-9C0E-58C1E1102A6A}
    static constexpr TUID iid = makeTUID(0x77A13DE6, 0x5D2A4653, 0x9C0E58C1, 0xE1102A6A);

    // kResultFailed when a library is already held; otherwise loads the library at the path's
    // text: kResultOk when it loaded, else kResultFalse.
    virtual tresult load(IPath* path) = 0;
    // The handle of the held library, null when none.
    virtual void* getHandle() = 0;
    // The address of an exported name in the held library, null when none is held.
    virtual void* getProcAddress(const char8* name) = 0;

protected:
    ~IHostLibrary() = default;
};
