// `GApplication`: the application object of the UI framework, a `UApplication` that keeps the
// action processor its Edit menu works on. The chosen processor is the one last set; the current
// one is the chosen, else the process-wide default processor. "UpdateEditMenus" is taken and,
// until menus exist, changes nothing. The undo preferences of the "edit undo" section ("Maximum
// Undo", "Undo Branches") are applied here to the processors' history limit and branching switch.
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

    static constexpr const char8* kUndoSection = "edit undo";
    static constexpr const char8* kMaximumUndo = "Maximum Undo";
    static constexpr const char8* kUndoBranches = "Undo Branches";
    // The largest "Maximum Undo", which stands for an unlimited history.
    static constexpr int32 kUnlimitedUndo = 100000;

    // "Maximum Undo" (1 to 100000, kept in that range; 100000 makes the history unlimited) or
    // "Undo Branches" (0 off, else on); false for another key.
    static bool setUndoPreference(const char8* key, int64 value);
    // The value the preference has now (the history limit itself when it was set below 1
    // directly); 0 for another key.
    static int64 getUndoPreference(const char8* key);

private:
    GActionProcessorBase* chosenProcessor = nullptr;
};
