/*
 * Keeps one global script context and runs compiled skin scripts on it. initialize creates the
 * context, has the script globals registered and remembers the port and view objects, which
 * runForView points at a view for the length of one run.
 */
#include "sequencer/ui/script/uiscriptcontext.h"

#include "sequencer/ui/script/uiscriptobjects.h"

namespace {

UIScriptContext* globalScriptContext = nullptr;

} // namespace

bool UIScriptContext::initialize() {
    if (globalScriptContext) return true;
    IScriptContext* engineContext = getScriptEngineContext();
    if (!engineContext) return false;
    // The constructor itself sets the global pointer, so the reference from new belongs to it
    // until destroyGlobal releases it.
    auto* context = new UIScriptContext(engineContext);
    const ScriptViewObjects objects = registerScriptGlobals(*context);
    context->portObject = objects.port;
    context->viewObject = objects.view;
    return true;
}

UIScriptContext* UIScriptContext::getGlobal() {
    return globalScriptContext;
}

void UIScriptContext::destroyGlobal() {
    // Scripts still alive keep the context; it is no longer the global one.
    UIScriptContext* context = globalScriptContext;
    globalScriptContext = nullptr;
    if (context) context->release();
}

UIScriptContext::UIScriptContext(IScriptContext* engineContext) : FScriptContext(engineContext) {
    if (!globalScriptContext) globalScriptContext = this;
}

UIScriptContext::~UIScriptContext() {
    if (globalScriptContext == this) globalScriptContext = nullptr;
}

UIScript* UIScript::compile(const char8* source, const char8* sourceName) {
    UIScriptContext* context = UIScriptContext::getGlobal();
    if (!context) return nullptr;
    void* handle = context->compile(source, -1, sourceName);
    return handle ? new UIScript(handle, context) : nullptr;
}

void UIScriptContext::bindView(UView* view) {
    if (portObject) portObject->bind(view);
    if (viewObject) viewObject->bind(view);
}

bool UIScript::runForView(UView* view) {
    // The cast needs a script made on a UIScriptContext, as compile does.
    auto* context = static_cast<UIScriptContext*>(getContext());
    if (!view) return run(nullptr);
    context->bindView(view);
    const bool ran = run(nullptr);
    // Unbinds even after a failed run, so code called later cannot draw through the port into this
    // view.
    context->bindView(nullptr);
    return ran;
}
