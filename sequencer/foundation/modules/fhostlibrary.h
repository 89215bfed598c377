// `FHostLibrary`: the host's library object behind `IHostLibrary`. It holds at most one
// `FDynLibrary`, loaded with the same ownership checks as modules; destroying the object frees the
// library. Whoever made it through its class id holds it; one thread uses it at a time.
#pragma once

#include "sequencer/foundation/modules/ihostlibrary.h"

class FDynLibrary;

class FHostLibrary : public FObject, public IHostLibrary {
public:
    FOBJECT_TYPE(FHostLibrary, FObject)

    FHostLibrary() = default;
    FHostLibrary(const FHostLibrary&) = delete;
    FHostLibrary& operator=(const FHostLibrary&) = delete;
    ~FHostLibrary() override;

    // Answers IHostLibrary::iid with the interface; everything else goes to FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult load(IPath* path) override;
    void* getHandle() override;
    void* getProcAddress(const char8* name) override;

private:
    FDynLibrary* library = nullptr;
};
