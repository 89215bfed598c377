#include "sequencer/ui/commands/gfilteredactionprocessor.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(GFilteredActionProcessor, GActionProcessorBase, 0)

GFilteredActionProcessor::GFilteredActionProcessor(GActionProcessor* processor, FObjectFilter* filter)
    : processor(processor), filter(filter) {
    if (processor) {
        processor->addRef();
        processor->addDependent(this);
    }
}

GFilteredActionProcessor::~GFilteredActionProcessor() {
    if (processor) {
        processor->removeDependent(this);
        processor->release();
    }
    delete filter;
}

bool GFilteredActionProcessor::addAction(GAction* action) {
    return processor && processor->addAction(action);
}

GAction* GFilteredActionProcessor::getUndoAction() const {
    if (!processor || !filter) return nullptr;
    return processor->findUndoAction(filter, true);
}

GAction* GFilteredActionProcessor::getRedoAction() const {
    if (!processor || !filter) return nullptr;
    return processor->findRedoAction(filter, true);
}

bool GFilteredActionProcessor::undo() {
    if (!processor || isLocked()) return false;
    GAction* action = getUndoAction();
    return action && processor->undoAction(action);
}

bool GFilteredActionProcessor::redo() {
    if (!processor || isLocked()) return false;
    GAction* action = getRedoAction();
    return action && processor->redoAction(action);
}

GAction* GFilteredActionProcessor::findAction(FObjectFilter* query) {
    return processor ? processor->findAction(query) : nullptr;
}

bool GFilteredActionProcessor::collectActions(FObjectFilter* query, CmContainer& list) {
    return processor && processor->collectActions(query, list);
}

bool GFilteredActionProcessor::clear() {
    if (!processor || !processor->clear()) return false;
    notifyChanged(kHistoryCleared);
    return true;
}

bool GFilteredActionProcessor::removeAction(GAction* action) {
    return processor && processor->removeAction(action);
}

bool GFilteredActionProcessor::removeActions(FObjectFilter* query) {
    return processor && processor->removeActions(query);
}

void GFilteredActionProcessor::lock(bool on) {
    if (processor) processor->lock(on);
}

bool GFilteredActionProcessor::isLocked() const {
    return !processor || processor->isLocked();
}

void GFilteredActionProcessor::notify(CmObject* sender, int32 message) {
    if (processor && sender == processor) notifyChanged(message);
}
