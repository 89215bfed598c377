// Two collectors that turn a sequence of commands into one undoable step.
//
// `MCommandBuilder` is a short-lived edit transaction, usually a local object of the code that
// carries out one user edit: it collects commands into a macro and finishes once, performing the
// macro as one action with a title, recording it, executing it without history, or putting it
// into an action the caller sends. Commands added with `addPending` run after all the others.
// A builder destroyed unfinished performs nothing.
//
// `MCommandTarget` receives commands from code that does not know whether its changes should be
// undoable. Its mode decides: 0 collect, 1 execute at once and collect what ran, 2 execute at
// once and drop. `commit` hands the collected macro to the project's history.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmArray;
class GAction;
class MCommand;
class MMacroCommand;
class MRoot;

class MCommandBuilder {
public:
    // Adds a reference to a given macro.
    explicit MCommandBuilder(MRoot* document, MMacroCommand* macro = nullptr, bool shuffle = false);
    // Appends commands still pending to the macro, then releases the macro (unperformed), the
    // pending macro and the extra-object list.
    virtual ~MCommandBuilder();
    MCommandBuilder(const MCommandBuilder&) = delete;
    MCommandBuilder& operator=(const MCommandBuilder&) = delete;

    MRoot* getDocument() const { return document; }
    bool isShuffling() const { return shuffle; }
    void setShuffling(bool on) { shuffle = on; }

    // Take over the caller's reference; false for null.
    bool add(MCommand* command);
    bool addPending(MCommand* command);
    // The macro, made empty when there is none; no reference added.
    MMacroCommand* getMacro();
    // The pending macro, made only when asked; no reference added.
    MMacroCommand* getPending(bool create);
    bool isEmpty() const;

    // Perform the macro as one action (through `MCommand::perform`, a given action, or only put
    // into the action); true when a macro with commands was handed on, whatever the processor
    // answered. The builder then holds no macro.
    bool commit(const char16* title = nullptr);
    bool commitAction(GAction* action, const char16* title);
    bool prepareAction(GAction* action, const char16* title);
    // Runs the macro directly, without history; the builder keeps it. Always true.
    bool execute();

    // Objects callers attach to the transaction (not held).
    bool addExtraObject(CmObject* object);
    int32 countExtraObjects() const;
    CmObject* getExtraObject(int32 index) const;

protected:
    // Appends a pending macro with commands to the macro and drops the pending one.
    void flushPending();

    MRoot* document = nullptr;
    MMacroCommand* macro = nullptr;
    MMacroCommand* pending = nullptr;
    CmArray* extraObjects = nullptr;
    bool shuffle = false;
};

class MCommandTarget : public CmObject {
public:
    enum Mode : int32 { kCollect = 0, kExecuteAndCollect = 1, kExecuteOnly = 2 };

    MCommandTarget() = default;
    MCommandTarget(const MCommandTarget&) = delete;
    MCommandTarget& operator=(const MCommandTarget&) = delete;
    ~MCommandTarget() override;

    CmObject* clone() const override { return nullptr; }

    // Takes over the caller's reference. Mode 0 collects; mode 1 executes and collects the
    // command when it ran (a failed one is released: it changed nothing and must not be undone
    // later); mode 2 executes and releases. In any other mode the command is released unrun.
    void submit(MCommand* command);
    // The macro, started as submit does when asked; no reference added.
    MMacroCommand* getMacro(bool create);

    int32 getMode() const { return mode; }
    int32 getMacroMode() const { return macroMode; }
    // While a macro is open only mode 2 or the macro's mode are taken; another answers
    // 0x80070057 and changes nothing. 0 on success.
    int32 setMode(int32 newMode);

    // Nothing without a macro. Mode 0 performs the macro with the title, mode 1 records it as
    // done, mode 2 neither; then the macro is released. document: an interface of the root or null.
    void commit(FUnknown* document, const char16* title);

private:
    void startMacro();

    int32 mode = kCollect;
    int32 macroMode = kCollect;
    MMacroCommand* macro = nullptr;
};
