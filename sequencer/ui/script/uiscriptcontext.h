// `UIScriptContext`, the one global context in which skin scripts run, and `UIScript`, a skin
// script compiled on it.
//
// Scripting stays switched off: a skin script may perform any command and draw into any view, so a
// third-party skin's code would run unchecked. The program never calls `initialize`, so there is no
// global context, no engine is looked for, and every script reference of a skin (its "onLoad"
// script, "script" resources, "script:" and "inline:" event handlers) is skipped without a message.
// Main thread only.
#pragma once

#include "sequencer/ui/script/fscriptcontext.h"

class USDrawDevice;
class USView;
class UView;

class UIScriptContext : public FScriptContext {
public:
    FOBJECT_TYPE(UIScriptContext, FScriptContext)

    // Makes the global context on an engine context; false without an engine. Not called by the
    // program.
    static bool initialize();
    // The global context, or null (always null in the program).
    static UIScriptContext* getGlobal();
    static void destroyGlobal();

    explicit UIScriptContext(IScriptContext* engineContext);
    ~UIScriptContext() override;

    // The "port" object draws into view and the "view" object refers to it (null: none) for one
    // run.
    void bindView(UView* view);

private:
    USDrawDevice* portObject = nullptr; // the engine holds it
    USView* viewObject = nullptr;       // the engine holds it
};

class UIScript : public FScript {
public:
    FOBJECT_TYPE(UIScript, FScript)

    // The script of source on the global context (sourceName may be null); null without a global
    // context or when it does not compile. One reference for the caller.
    static UIScript* compile(const char8* source, const char8* sourceName);

    using FScript::FScript;
    // Runs the script for the view, to its end.
    bool runForView(UView* view);
};
