// The calling convention between the program and a plug-in module: the factory interfaces, the
// plug-in base interface and the fixed information records they fill.
//
// A module exports, with C linkage, `InitDll` (bool ()), `GetPluginFactory` (IPluginFactory* ())
// and `ExitDll` (bool ()), each optional. The records are shared byte for byte with modules;
// strings are zero-terminated within their fields. Interfaces follow the FUnknown rules; a
// module's objects may be called from the threads the module documents.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FactoryInfo {
    enum Flags : int32 {
        kClassesDiscardable = 1 << 0,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};
static_assert(sizeof(FactoryInfo) == 452);

struct ClassInfoBasic {
    enum : int32 { kOneInstance = 1, kManyInstances = 0x7FFFFFFF };
    uint8 cid[16];
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};
static_assert(sizeof(ClassInfoBasic) == 116);

struct ClassInfoExtended {
    uint8 cid[16];
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};
static_assert(sizeof(ClassInfoExtended) == 440);

struct ClassInfoWide {
    uint8 cid[16];
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(ClassInfoWide) == 696);

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(FactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, ClassInfoBasic* info) = 0;
    // cid and iid point at 16 raw bytes.
    virtual tresult createInstance(const char8* cid, const char8* iid, void** object) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    // {0007B650-F24B-4C0B-A464-EDB9F00B2ABB}
    static constexpr TUID iid = makeTUID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult getClassInfoExtended(int32 index, ClassInfoExtended* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    // {4555A2AB-C123-4E57-9B12-291036878931}
    static constexpr TUID iid = makeTUID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult getClassInfoWide(int32 index, ClassInfoWide* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

class IPluginBase : public FUnknown {
public:
    // {22888DDB-156E-45AE-8358-B34808190625}
    static constexpr TUID iid = makeTUID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

using InitDllFunction = bool (*)();
using ExitDllFunction = bool (*)();
using GetPluginFactoryFunction = IPluginFactory* (*)();
