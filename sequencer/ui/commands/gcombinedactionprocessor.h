// `GCombinedActionProcessor`: several processors joined so that undo and redo follow the order
// in which their actions happened, which it learns from their change messages (added, undone,
// redone, cleared). New actions go to the target member (or the default processor). The media
// pool joins its own processor with a filtered view of the project's.
//
// It holds a reference on each member and is their dependent; it passes none of their messages
// on. It owns no history, so a clone is an empty processor as the class's creator makes it
// (copying would share the members). Main thread only.
#pragma once

#include "sequencer/ui/commands/gactionprocessor.h"

#include <vector>

class GCombinedActionProcessor : public GActionProcessorBase {
public:
    CMOBJECT_CLASS(GCombinedActionProcessor, GActionProcessorBase)

    GCombinedActionProcessor() = default;
    GCombinedActionProcessor(const GCombinedActionProcessor&) = delete;
    GCombinedActionProcessor& operator=(const GCombinedActionProcessor&) = delete;
    ~GCombinedActionProcessor() override;

    CmObject* clone() const override { return new GCombinedActionProcessor; }

    // Joins the processor with a reference of its own; actions it had before are not offered.
    void addProcessor(GActionProcessorBase* processor);
    // The member that receives new actions, not held (the member list keeps it); null: the
    // default processor.
    void setTargetProcessor(GActionProcessorBase* processor) { targetProcessor = processor; }
    int32 countProcessors() const { return static_cast<int32>(processors.size()); }
    // How often the member stands on either stack.
    int32 countOnUndoStack(const GActionProcessorBase* member) const;
    int32 countOnRedoStack(const GActionProcessorBase* member) const;

    bool addAction(GAction* action) override;
    bool undo() override;
    bool redo() override;
    GAction* getUndoAction() const override;
    GAction* getRedoAction() const override;
    GAction* findAction(FObjectFilter* filter) override;
    // True when a member collected an action.
    bool collectActions(FObjectFilter* filter, CmContainer& list) override;
    bool clear() override;
    bool removeAction(GAction* action) override;
    bool removeActions(FObjectFilter* filter) override;
    void lock(bool on) override;
    bool isLocked() const override;

    // Follows the members' added, undone, redone and cleared steps on the two stacks.
    void notify(CmObject* sender, int32 message) override;

private:
    bool isMember(const CmObject* object) const;

    std::vector<GActionProcessorBase*> processors;
    // Newest on top (the back); a member can stand several times.
    std::vector<GActionProcessorBase*> undoStack;
    std::vector<GActionProcessorBase*> redoStack;
    GActionProcessorBase* targetProcessor = nullptr;
};
