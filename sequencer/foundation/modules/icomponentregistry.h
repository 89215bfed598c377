// `IComponentRegistry`, the component registry as plug-in modules see it through the host's
// service provider, and `IComponentLocationInfo`, which the caller of `registerFactory` hands
// in to say where each class of its module lives. `FComponentRegistry` implements the first.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

// The registry as modules see it (through the host's service provider).
class IComponentRegistry : public FUnknown {
public:
    // {7EA3DDA1-0790-4977-97A4-8588C1B71185}
    static constexpr TUID iid = makeTUID(0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185);

    virtual int32 countComponents(const char8* category) = 0;
    virtual const char8* getComponentName(const char8* category, int32 index) = 0;
    // category "UID": nameOrClassId is a class id in text form. An unwrapped object, handed
    // back through releaseInstance.
    virtual FUnknown* createInstance(const char8* category, const char8* nameOrClassId) = 0;
    // Consumes the caller's reference.
    virtual void releaseInstance(FUnknown* object) = 0;
    virtual tresult registerFactory(IPluginFactory* factory, FUnknown* locationInfo) = 0;

protected:
    ~IComponentRegistry() = default;
};

// Written by the caller of registerFactory: where each class of a module lives.
class IComponentLocationInfo : public FUnknown {
public:
    // {3FCD4DF8-C13C-494C-A237-144D0D2DC67A}
    static constexpr TUID iid = makeTUID(0x3FCD4DF8, 0xC13C494C, 0xA237144D, 0x0D2DC67A);

    virtual tresult reserved1() = 0;
    virtual tresult reserved2() = 0;
    virtual tresult getLocation(const ClassInfoWide* info, char16* text, int32 maxCharacters) = 0;
    virtual tresult getSubFolder(const ClassInfoWide* info, char16* text, int32 maxCharacters) = 0;

protected:
    ~IComponentLocationInfo() = default;
};
