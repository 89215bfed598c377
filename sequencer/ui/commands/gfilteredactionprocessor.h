// `GFilteredActionProcessor`: another processor's history seen through a filter. Undo undoes the
// latest action the filter concerns, also when other actions were done after it (out of order);
// a branch point between the current entry and that action hides it. New actions go into the
// underlying history. An edit controller installs one over its project's processor with a filter
// that accepts the objects its window shows.
//
// It holds a reference on the processor it shows, is its dependent and passes its change messages
// on, and owns its filter. It owns no history, so a clone is an empty processor as the class's
// creator makes it (copying would share the filter). Main thread only.
#pragma once

#include "sequencer/ui/commands/gactionprocessor.h"

class GFilteredActionProcessor : public GActionProcessorBase {
public:
    CMOBJECT_CLASS(GFilteredActionProcessor, GActionProcessorBase)

    // Takes a reference on processor, becomes its dependent and owns filter; either may be null.
    GFilteredActionProcessor(GActionProcessor* processor = nullptr, FObjectFilter* filter = nullptr);
    GFilteredActionProcessor(const GFilteredActionProcessor&) = delete;
    GFilteredActionProcessor& operator=(const GFilteredActionProcessor&) = delete;
    ~GFilteredActionProcessor() override;

    CmObject* clone() const override { return new GFilteredActionProcessor; }

    GActionProcessor* getProcessor() const { return processor; }
    FObjectFilter* getFilter() const { return filter; }

    bool addAction(GAction* action) override;
    bool undo() override;
    bool redo() override;
    GAction* getUndoAction() const override;
    GAction* getRedoAction() const override;
    GAction* findAction(FObjectFilter* query) override;
    bool collectActions(FObjectFilter* query, CmContainer& list) override;
    // Clears the whole underlying history.
    bool clear() override;
    bool removeAction(GAction* action) override;
    bool removeActions(FObjectFilter* query) override;
    void lock(bool on) override;
    // True without a processor.
    bool isLocked() const override;

    // Passes every change of the processor on to its own dependents.
    void notify(CmObject* sender, int32 message) override;

private:
    GActionProcessor* processor = nullptr;
    FObjectFilter* filter = nullptr;
};
