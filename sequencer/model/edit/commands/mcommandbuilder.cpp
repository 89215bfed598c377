#include "sequencer/model/edit/commands/mcommandbuilder.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"

// ---- MCommandBuilder ----

MCommandBuilder::MCommandBuilder(MRoot* document, MMacroCommand* macro, bool shuffle)
    : document(document), macro(macro), shuffle(shuffle) {
    if (macro) macro->addRef();
}

MCommandBuilder::~MCommandBuilder() {
    if (macro && pending && !pending->isEmpty()) {
        macro->add(pending);
        pending = nullptr;
    }
    if (macro) macro->release();
    if (pending) pending->release();
    if (extraObjects) extraObjects->release();
}

bool MCommandBuilder::add(MCommand* command) {
    if (!command) return false;
    return getMacro()->add(command);
}

bool MCommandBuilder::addPending(MCommand* command) {
    if (!command) return false;
    return getPending(true)->add(command);
}

MMacroCommand* MCommandBuilder::getMacro() {
    if (!macro) macro = new MMacroCommand;
    return macro;
}

MMacroCommand* MCommandBuilder::getPending(bool create) {
    if (!pending && create) pending = new MMacroCommand;
    return pending;
}

bool MCommandBuilder::isEmpty() const {
    return !macro || macro->isEmpty();
}

void MCommandBuilder::flushPending() {
    if (!pending) return;
    MMacroCommand* last = pending;
    pending = nullptr;
    if (last->isEmpty()) {
        last->release();
        return;
    }
    getMacro()->add(last);
}

namespace {
// Hands the builder's macro on when it holds commands, then drops it.
template <typename Hand> bool finish(MMacroCommand*& macro, Hand hand) {
    bool handed = false;
    if (macro && !macro->isEmpty()) {
        hand(macro);
        handed = true;
    }
    if (macro) macro->release();
    macro = nullptr;
    return handed;
}
} // namespace

bool MCommandBuilder::commit(const char16* title) {
    flushPending();
    return finish(macro, [&](MMacroCommand* m) { MCommand::perform(m, title, document); });
}

bool MCommandBuilder::commitAction(GAction* action, const char16* title) {
    flushPending();
    if (!action) {
        finish(macro, [](MMacroCommand*) {});
        return false;
    }
    return finish(macro, [&](MMacroCommand* m) { performCommandAction(m, action, title, document); });
}

bool MCommandBuilder::prepareAction(GAction* action, const char16* title) {
    flushPending();
    if (!action) {
        finish(macro, [](MMacroCommand*) {});
        return false;
    }
    return finish(macro, [&](MMacroCommand* m) { prepareCommandAction(m, action, title); });
}

bool MCommandBuilder::execute() {
    flushPending();
    if (macro && !macro->isEmpty()) MCommand::execute(macro);
    return true;
}

bool MCommandBuilder::addExtraObject(CmObject* object) {
    if (!object) return false;
    if (!extraObjects) extraObjects = new CmArray(0, 10);
    return extraObjects->add(object);
}

int32 MCommandBuilder::countExtraObjects() const {
    return extraObjects ? extraObjects->count() : 0;
}

CmObject* MCommandBuilder::getExtraObject(int32 index) const {
    return extraObjects ? extraObjects->at(index) : nullptr;
}

// ---- MCommandTarget ----

MCommandTarget::~MCommandTarget() {
    if (macro) macro->release();
}

void MCommandTarget::startMacro() {
    macro = mode == kExecuteAndCollect ? new MMacroCommand(kActionDone) : new MMacroCommand;
    macroMode = mode;
}

MMacroCommand* MCommandTarget::getMacro(bool create) {
    if (!macro && create) startMacro();
    return macro;
}

void MCommandTarget::submit(MCommand* command) {
    if (!command) return;
    switch (mode) {
    case kCollect:
        getMacro(true)->add(command);
        return;
    case kExecuteAndCollect:
        // Only what ran belongs in the macro: its later undo and redo treat every sub-command
        // as done, and a command that failed changed nothing to take back.
        if (MCommand::execute(command)) {
            getMacro(true)->add(command);
            return;
        }
        break;
    case kExecuteOnly:
        MCommand::execute(command);
        break;
    default:
        break;
    }
    command->release();
}

int32 MCommandTarget::setMode(int32 newMode) {
    if (newMode == mode) return kResultOk;
    if (macro && newMode != kExecuteOnly && newMode != macroMode) return kInvalidArgument;
    mode = newMode;
    return kResultOk;
}

void MCommandTarget::commit(FUnknown* document, const char16* title) {
    if (!macro) return;
    MMacroCommand* collected = macro;
    macro = nullptr;
    MRoot* root = castToMRoot(document);
    // The macro's own mode says whether its commands ran already; the mode may have been
    // switched to executing-only since.
    if (!collected->isEmpty()) {
        if (macroMode == kCollect)
            MCommand::perform(collected, title, root);
        else if (macroMode == kExecuteAndCollect)
            MCommand::performAsDone(collected, title, root);
    }
    collected->release();
}
