// The boundary to an outside script engine: the interfaces the engine offers (`IScriptEngine`,
// `IScriptContext`), those the program offers it (`IScriptObject`, `IScriptErrorListener`) and the
// records both sides read with their fixed layouts. Every operation that answers int32 answers 0
// for success. No engine ships with the program and the program never asks for one (see
// uiscriptcontext.h); these declarations are the contract an engine would meet. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/ftaggedvalue.h"

#include <cstddef>

class FScriptContext;
class IScriptContext;
class IScriptObject;

struct ScriptArguments {
    int32 count;
    const FTaggedValue* values;
    // The calling engine context; present for creators.
    IScriptContext* context;
};
static_assert(offsetof(ScriptArguments, values) == 8 && offsetof(ScriptArguments, context) == 16);

// Filled by the engine; the program reads these fields.
struct ScriptError {
    uint8 reserved0[12];
    int32 errorCode; // 0 none
    const char8* text;
    const char8* sourceName;
    int32 line;
    uint8 reserved1[12];
    const char8* message;
};
static_assert(offsetof(ScriptError, errorCode) == 12 && offsetof(ScriptError, text) == 16 &&
              offsetof(ScriptError, sourceName) == 24 && offsetof(ScriptError, line) == 32 &&
              offsetof(ScriptError, message) == 48);

struct ScriptMember {
    int32 id; // 0 to 63; 128 marks the placeholder of a class without such members
    const char8* name;
    int32 argumentCount;
    const void* reserved;
};
static_assert(sizeof(ScriptMember) == 32);

using ScriptCreator = IScriptObject* (*)(const ScriptArguments* arguments);
using ScriptFunction = int32 (*)(IScriptContext* context, const ScriptArguments* arguments,
                                 FTaggedValue* result);

struct ScriptClassDescription {
    char8 name[104];
    ScriptCreator creator;
    int32 propertyCount;
    const ScriptMember* properties;
    int32 methodCount;
    const ScriptMember* methods;
};
static_assert(sizeof(ScriptClassDescription) == 144 && offsetof(ScriptClassDescription, creator) == 104 &&
              offsetof(ScriptClassDescription, properties) == 120 &&
              offsetof(ScriptClassDescription, methods) == 136);

class IScriptEngine : public FUnknown {
public:
    // {FA57B748-74B1-4BD8-9E19-D58E8F047380}
    static constexpr TUID iid = makeTUID(0xFA57B748, 0x74B14BD8, 0x9E19D58E, 0x8F047380);
    // The component category an engine is offered under.
    static constexpr const char8* kComponentCategory = "ScriptEngine";

    virtual int32 initialize(FUnknown* hostContext) = 0;
    virtual int32 unused1() = 0;
    // A new execution context with one reference.
    virtual int32 createContext(IScriptContext** context, int32 reserved) = 0;

protected:
    ~IScriptEngine() = default;
};

class IScriptErrorListener : public FUnknown {
public:
    // {C4029A97-654E-4E0D-B653-7D9A659E6253}
    static constexpr TUID iid = makeTUID(0xC4029A97, 0x654E4E0D, 0xB6537D9A, 0x659E6253);
    virtual void onScriptError(int32 reserved, const ScriptError* error, int32 reserved2) = 0;

protected:
    ~IScriptErrorListener() = default;
};

class IScriptContext : public FUnknown {
public:
    virtual void setHostData(FScriptContext* host) = 0;
    virtual FScriptContext* getHostData() = 0;
    virtual void setErrorListener(IScriptErrorListener* listener) = 0;
    virtual void reportError(const char8* text, int32 reserved) = 0;
    virtual void registerClass(const ScriptClassDescription* description) = 0;
    virtual void registerObject(const char8* name, IScriptObject* object) = 0;
    virtual void registerFunction(const char8* name, ScriptFunction function, int32 argumentCount,
                                  int32 reserved) = 0;
    virtual void unused8() = 0;
    virtual void unused9() = 0;
    virtual int32 compile(void** handle, const char8* text, int32 length, int32 reserved,
                          const char8* sourceName) = 0;
    virtual int32 run(void* handle, FTaggedValue* result) = 0;
    virtual void releaseScript(void* handle) = 0;
    virtual int32 call(FUnknown* thisObject, const FTaggedValue& function, const ScriptArguments* arguments,
                       FTaggedValue* result) = 0;

protected:
    ~IScriptContext() = default;
};

class IScriptObject : public FUnknown {
public:
    // {2E7C3C7C-5DFA-4340-BD91-244A51679FE7}
    static constexpr TUID iid = makeTUID(0x2E7C3C7C, 0x5DFA4340, 0xBD91244A, 0x51679FE7);

    virtual const ScriptClassDescription* getClassDescription() = 0;
    // 0 handled, 1 not handled.
    virtual int32 setProperty(int8 id, const FTaggedValue& value) = 0;
    virtual int32 getProperty(int8 id, FTaggedValue& value) = 0;
    virtual int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) = 0;

protected:
    ~IScriptObject() = default;
};
