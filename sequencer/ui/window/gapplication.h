// `GApplication`: the application object of the UI framework, a `UApplication` that keeps the
// action processor its Edit menu works on. The chosen processor is the one last set; the current
// one is the chosen, else the process-wide default processor. "UpdateEditMenus" is taken and,
// until menus exist, changes nothing.
//
// One instance per process, made and released like `UApplication`. Processors are not held: a
// processor that goes away while chosen resets the choice itself. Main thread only.
#pragma once

#include "sequencer/win/uapplication.h"

class GActionProcessorBase;

class GApplication : public UApplication {
public:
    FOBJECT_TYPE(GApplication, UApplication)

    explicit GApplication(int32 applicationMode = 1, const char16* name = nullptr);

    // The application object when it is a `GApplication`, else null.
    static GApplication* instance();

    // The chosen processor, else the default processor; null when there is neither.
    GActionProcessorBase* getActionProcessor() const;
    GActionProcessorBase* getChosenActionProcessor() const { return chosenProcessor; }
    // Null falls back to the default processor; a change of the current one posts
    // "UpdateEditMenus".
    void setActionProcessor(GActionProcessorBase* processor);

    int32 handleMessage(FMessage* message) override;

private:
    GActionProcessorBase* chosenProcessor = nullptr;
};
