// `GActionProcessorController`: the controller of the edit history window ("Edit History -
// <window title>"), which shows the undo history of one action processor. Its table
// (`GActionProcessorDef`, view "matrix") lists the actions of one branch with the execution
// line between the last executed and the first undone one; a click moves that line. With
// branching on, the view "branches" draws the branch diagram of the whole history
// (gactionbranchview.h); the user shows another branch, activates it or removes the inactive
// ones, and switches branching on and off for every processor.
//
// The window comes from the skin template "UndoRedoDialog"; a skin without it gets the built-in
// template text first (kBuiltInTemplate). Values, by tag: 100 "filterList" (only without a fixed
// filter and while filter items are registered), 101 "activateSelected", 102 "removeInactive",
// 103 "branchesEnabled", 104 "performUndo", 105 "performRedo"; a button acts when its value turns
// non-zero. The controller announces to its dependents (the table and the diagram) 1000 when the
// shown or the active branch changed, 1001 when the branch structure changed, 1002 when another
// filter was chosen and 1 for any other change of the processor.
//
// Filter items (`GActionFilterItem`) are registered process-wide with `addActionFilter`; the
// program registers none itself. The list is the one of edithistorytexts.h.
//
// The controller holds a reference on its processor and is its dependent; it owns its fixed
// filter. Reference counted, not copied. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

class FObjectFilter;
class GActionProcessor;
class UWindow;

// One entry of the process-wide filter list: a filter and its title in "filterList".
class GActionFilterItem : public CmObject {
public:
    FOBJECT_TYPE(GActionFilterItem, CmObject)

    GActionFilterItem(FObjectFilter* filter, bool ownsFilter, const char16* title);
    GActionFilterItem(const GActionFilterItem&) = delete;
    GActionFilterItem& operator=(const GActionFilterItem&) = delete;
    // Deletes the filter when it owns it.
    ~GActionFilterItem() override;

    CmObject* clone() const override { return nullptr; }

    FObjectFilter* getFilter() const { return filter; }
    const String& getTitle() const { return title; }

private:
    FObjectFilter* filter;
    bool ownsFilter;
    String title;
};

class GActionProcessorController : public UValueContainer {
public:
    FOBJECT_TYPE(GActionProcessorController, UValueContainer)

    static constexpr const char8* kTemplateName = "UndoRedoDialog";
    // The template text added to a skin that lacks kTemplateName.
    static const char8 kBuiltInTemplate[];
    // The views the controller makes.
    static constexpr const char8* kMatrixView = "matrix";
    static constexpr const char8* kBranchesView = "branches";
    // The conditions it answers.
    static constexpr const char8* kHasFiltersCondition = "hasFilters";
    static constexpr const char8* kShowBranchesCondition = "showBranches";

    enum Tag : int32 {
        kFilterListTag = 100,
        kActivateSelectedTag = 101,
        kRemoveInactiveTag = 102,
        kBranchesEnabledTag = 103,
        kPerformUndoTag = 104,
        kPerformRedoTag = 105,
    };
    static constexpr const char8* kFilterListValue = "filterList";
    static constexpr const char8* kActivateSelectedValue = "activateSelected";
    static constexpr const char8* kRemoveInactiveValue = "removeInactive";
    static constexpr const char8* kBranchesEnabledValue = "branchesEnabled";
    static constexpr const char8* kPerformUndoValue = "performUndo";
    static constexpr const char8* kPerformRedoValue = "performRedo";

    // What the dependents hear.
    enum Change : int32 {
        kChanged = 1,
        kBranchChanged = 1000,
        kStructureChanged = 1001,
        kFilterChanged = 1002,
    };

    // processor may be null (the buttons then do nothing and the table is empty); fixedFilter is
    // owned, may be null.
    GActionProcessorController(GActionProcessor* processor, FObjectFilter* fixedFilter);
    GActionProcessorController(const GActionProcessorController&) = delete;
    GActionProcessorController& operator=(const GActionProcessorController&) = delete;
    ~GActionProcessorController() override;

    // A copy would have to be a second dependent with values of its own.
    CmObject* clone() const override { return nullptr; }

    // "ModelCompare": 1 when its "Model" is this processor; else the base answer.
    int32 handleMessage(FMessage* message) override;
    bool checkCondition(const char8* name) override;
    // "matrix" and "branches" (new views for the caller); null for other names.
    UView* createView(const char8* name, UIViewElement* element) override;
    void notify(CmObject* sender, int32 message) override;

    GActionProcessor* getProcessor() const { return processor; }
    // -1: the processor's active branch.
    int32 getSelectedBranch() const { return selectedBranch; }
    // The active branch is stored as -1; a change updates the values and announces 1000.
    void setSelectedBranch(int32 branch);
    // The branch the table shows: the selected one, else the active one (0 without processor).
    int32 getShownBranch() const;
    bool isShowingActiveBranch() const;
    // The fixed filter, else the item chosen in "filterList", else null.
    FObjectFilter* getCurrentFilter();
    // Whether the action passes the current filter (every action without one).
    static bool passes(FObjectFilter* filter, CmObject* action);
    // Recomputes the enabled buttons and the branching switch.
    void updateValues();

    // Appends a filter item to the process-wide list.
    static void addActionFilter(FObjectFilter* filter, bool ownsFilter, const char16* title);
    static bool hasActionFilters();

    // Brings the open history window of the processor to the front, or opens one owned by owner
    // (null: the desktop); true when a window shows the history afterwards.
    static bool openEditHistory(GActionProcessor* processor, UWindow* owner);

private:
    FObjectFilter* fixedFilter;
    GActionProcessor* processor;
    int32 selectedBranch = -1;
};
