/*
 * Connects the program to a script engine found through the component registry. The first request
 * for a context makes the engine and keeps it in a list; FScriptContext then wraps one engine
 * context, receives its errors and writes them to a console. FScript pairs a compiled handle with
 * the context that made it and holds that context, so the handle can still be released there. At
 * shut-down the global script context goes first and the engines after it.
 */
#include "sequencer/ui/script/fscriptcontext.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/cmvariant.h"
#include "sequencer/foundation/console/fconsole.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/script/uiscriptcontext.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One made engine: its interface and its component, one reference each.
struct ScriptEngineHolder {
    IScriptEngine* engine;
    FUnknown* component;
};

// Constructed on first use, so it is ready whatever the order of static initialisation.
std::vector<ScriptEngineHolder>& scriptEngines() {
    static std::vector<ScriptEngineHolder> engines;
    return engines;
}

// Adds to the list only after every step has succeeded; each early return gives back the
// references taken so far. A failure leaves the list empty, so the next request tries again.
void makeScriptEngine() {
    FUnknown* component =
        FComponentRegistry::instance().createInstance(nullptr, IScriptEngine::kComponentCategory, 0);
    if (!component) return;
    IScriptEngine* engine = nullptr;
    if (component->queryInterface(IScriptEngine::iid, reinterpret_cast<void**>(&engine)) != kResultOk ||
        !engine) {
        component->release();
        return;
    }
    if (engine->initialize(nullptr) != 0) {
        engine->release();
        component->release();
        return;
    }
    scriptEngines().push_back({engine, component});
}

} // namespace

IScriptContext* getScriptEngineContext() {
    if (scriptEngines().empty()) makeScriptEngine();
    // Still empty means the attempt just made has failed.
    if (scriptEngines().empty()) return nullptr;
    IScriptContext* context = nullptr;
    if (scriptEngines().front().engine->createContext(&context, 0) != 0) return nullptr;
    return context;
}

void shutDownScripting() {
    UIScriptContext::destroyGlobal();
    for (const ScriptEngineHolder& holder : scriptEngines()) {
        holder.engine->release();
        holder.component->release();
    }
    // Cleared so that a second call releases nothing twice; a later request would make a new
    // engine.
    scriptEngines().clear();
}

FScriptContext::FScriptContext(IScriptContext* engineContext) : engineContext(engineContext) {
    engineContext->setErrorListener(this);
    engineContext->setHostData(this);
}

FScriptContext::~FScriptContext() {
    setConsole(nullptr);
    // The engine context may outlive this object through other references, so its pointers back
    // here are reset before the release.
    engineContext->setErrorListener(nullptr);
    engineContext->setHostData(nullptr);
    engineContext->release();
}

tresult FScriptContext::queryInterface(const TUID& iid, void** obj) {
    if (iid == IScriptErrorListener::iid) {
        // The caller receives its own reference. The cast matters because the interface is a
        // second base at another address than the CmObject part, and a void pointer cannot adjust
        // for that later.
        addRef();
        *obj = static_cast<IScriptErrorListener*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void FScriptContext::setConsole(FConsole* newConsole) {
    // The new console is referenced before the old one is released, so setting the same console
    // again cannot destroy it in between.
    if (newConsole) newConsole->addRef();
    if (console) console->release();
    console = newConsole;
}

void* FScriptContext::compile(const char8* text, int32 length, const char8* sourceName) {
    if (!text || !*text) return nullptr;
    void* handle = nullptr;
    if (engineContext->compile(&handle, text, length, 0, sourceName) != 0) return nullptr;
    return handle;
}

void FScriptContext::onScriptError(int32, const ScriptError* error, int32) {
    if (!console || !error) return;
    // Passing null for %s is undefined, so missing texts become empty ones.
    auto orEmpty = [](const char8* text) { return text ? text : ""; };
    const std::string code = error->errorCode ? std::to_string(error->errorCode) : std::string();
    // The first pass only measures. "main(12): Error 7: 'foo' bad" with its line end gives 29, so
    // the buffer takes 30 to fit the terminator, and the resize cuts that off again.
    const int size = std::snprintf(nullptr, 0, kErrorFormat, orEmpty(error->sourceName), error->line,
                                   code.c_str(), orEmpty(error->text), orEmpty(error->message));
    if (size < 0) return;
    std::string line(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(line.data(), line.size(), kErrorFormat, orEmpty(error->sourceName), error->line,
                  code.c_str(), orEmpty(error->text), orEmpty(error->message));
    line.resize(static_cast<size_t>(size));
    console->write(String(line.c_str()).text16());
}

FScript::FScript(void* handle, FScriptContext* context) : handle(handle), context(context) {
    context->addRef();
}

FScript::~FScript() {
    // The handle belongs to the engine context, so it is released before the reference that keeps
    // the context alive.
    if (handle) context->getEngineContext()->releaseScript(handle);
    context->release();
}

bool FScript::run(CmVariant* result) {
    if (!result) return context->getEngineContext()->run(handle, nullptr) == 0;
    // The engine writes to a temporary, so a failed run leaves the caller's result as it was. On
    // success the value is converted before the temporary is cleared.
    FTaggedValue value;
    if (context->getEngineContext()->run(handle, &value) != 0) return false;
    result->fromTaggedValue(value);
    value.clear();
    return true;
}

tresult FScriptObject::queryInterface(const TUID& iid, void** obj) {
    if (iid == IScriptObject::iid) {
        addRef();
        *obj = static_cast<IScriptObject*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Answers 1, not handled, as do the two below; none of them writes to its output argument.
int32 FScriptObject::setProperty(int8, const FTaggedValue&) {
    return 1;
}

int32 FScriptObject::getProperty(int8, FTaggedValue&) {
    return 1;
}

int32 FScriptObject::invoke(int8, const ScriptArguments&, FTaggedValue&) {
    return 1;
}
