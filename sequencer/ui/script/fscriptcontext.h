// The host side of the outside script engine: the engine list that makes the engine of category
// "ScriptEngine" on the first request for a context, `FScriptContext` (one engine execution
// context; writes the engine's error reports to its console), `FScript` (a compiled script) and
// `FScriptObject`, the base of the objects through which scripts see the program.
//
// Nothing here runs by itself: the engine is looked for only when `getScriptEngineContext` is
// called, which only `UIScriptContext::initialize` does, which the program never calls. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/script/iscriptengine.h"

class CmVariant;
class FConsole;

// A new engine execution context (one reference for the caller), making the engine on the first
// call; null when there is no engine, it lacks `IScriptEngine` or fails to initialise.
IScriptContext* getScriptEngineContext();
// Destroys the global UI script context, then releases the engines.
void shutDownScripting();

class FScriptContext : public CmObject, public IScriptErrorListener {
public:
    FOBJECT_TYPE(FScriptContext, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    // The error report "<source>(<line>): Error <code>: '<text>' <message>" and a line end; the
    // code is empty when it is 0.
    static constexpr const char8* kErrorFormat = "%s(%d): Error %s: '%s' %s\n";

    // Takes over the reference on engineContext (not null); becomes its error listener and host.
    explicit FScriptContext(IScriptContext* engineContext);
    ~FScriptContext() override;
    FScriptContext(const FScriptContext&) = delete;
    FScriptContext& operator=(const FScriptContext&) = delete;

    IScriptContext* getEngineContext() const { return engineContext; }
    void setConsole(FConsole* console);
    FConsole* getConsole() const { return console; }
    // The engine's handle of the compiled text (length -1: up to its end), or null for a null or
    // empty text and a failed compile.
    void* compile(const char8* text, int32 length, const char8* sourceName);

    void onScriptError(int32 reserved, const ScriptError* error, int32 reserved2) override;

private:
    IScriptContext* engineContext;
    FConsole* console = nullptr;
};

class FScript : public CmObject {
public:
    FOBJECT_TYPE(FScript, CmObject)

    // Holds a reference on context.
    FScript(void* handle, FScriptContext* context);
    ~FScript() override;
    FScript(const FScript&) = delete;
    FScript& operator=(const FScript&) = delete;

    // Runs the script; with result, what it answers goes there (left alone on failure).
    bool run(CmVariant* result);
    FScriptContext* getContext() const { return context; }

private:
    void* handle;
    FScriptContext* context;
};

// The base of script objects: properties and methods are not handled (1) unless a subclass does.
class FScriptObject : public CmObject, public IScriptObject {
public:
    FOBJECT_TYPE(FScriptObject, CmObject)
    FOBJECT_DECLARE_UNKNOWN

    int32 setProperty(int8 id, const FTaggedValue& value) override;
    int32 getProperty(int8 id, FTaggedValue& value) override;
    int32 invoke(int8 id, const ScriptArguments& arguments, FTaggedValue& result) override;
};
