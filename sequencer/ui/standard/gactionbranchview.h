// `GActionBranchView`: the branch diagram of the edit history window
// (gactionprocessorcontroller.h). Every branch of the processor's history tree has a row; an
// action is a blob in the cell of (row, step) with its step number on it, joined to the one
// before it by a line, and a fork leads down to the row of each further branch. Actions the
// current filter leaves out are drawn as one small blob on the line. The shown branch's band is
// highlighted, the active one's too when they differ.
//
// A click shows the branch of the row (a double click also activates it); Up and Down Arrow step
// through the rows; Return or Enter activates the shown branch.
//
// Geometry: the cell of (row r, step d) is 33 x 20 pixels at (33 d, 40 r).
//
// The view answers the class name of `UView` (it has none of its own). It holds a reference on
// the controller and is its dependent; it owns its layout. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <memory>
#include <vector>

class FObjectFilter;
class GAction;
class GActionNode;
class GActionProcessorController;
class UDrawDevice;

class GActionBranchView : public UView {
public:
    static constexpr int32 kCellWidth = 33;
    static constexpr int32 kCellHeight = 20;
    static constexpr int32 kRowPitch = 40;
    // The branch of a row past the end of the rows.
    static constexpr int32 kNoBranch = -11;
    static constexpr int32 kBlobWidth = 22;
    static constexpr int32 kLineOffset = 10;

    // The scheme's colours and bitmaps of the diagram.
    static constexpr const char8* kActiveBranchColor = "activeBranchBackgroundColor";
    static constexpr const char8* kSelectedBranchColor = "selectedBranchBackgroundColor";
    static constexpr const char8* kUndoneTextColor = "undoneActionsTextColor";
    static constexpr const char8* kExecutedTextColor = "executedActionsTextColor";
    static constexpr const char8* kConnectionLineColor = "connectionLineColor";
    static constexpr const char8* kExecutedBlob = "bmExecutedActionBlob";
    static constexpr const char8* kUndoneBlob = "bmUndoneActionBlob";
    static constexpr const char8* kExecutedSkippedBlob = "bmExecutedSkippedActionBlob";
    static constexpr const char8* kUndoneSkippedBlob = "bmUndoneSkippedActionBlob";

    // One node of the layout: the root (no action, step -1) or an action at (row, step).
    struct Node {
        GAction* action = nullptr; // a reference is held
        int32 row = 0;
        int32 depth = -1;
        bool skipped = false; // actions between this node and its parent were filtered out
        std::vector<std::unique_ptr<Node>> children;
        Node() = default;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        ~Node();
    };

    GActionBranchView(const URect& frame, GActionProcessorController* controller);
    GActionBranchView(const GActionBranchView&) = delete;
    GActionBranchView& operator=(const GActionBranchView&) = delete;
    ~GActionBranchView() override;

    CmObject* clone() const override { return nullptr; }

    // 1001 rebuilds the layout; other changes but 1000 bring the current action into view.
    void notify(CmObject* sender, int32 message) override;
    bool draw(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    // Keeps the view at least as large as its parent's client area.
    bool resized(const URect& oldClient) override;
    void attached(UView* parent) override;

    // Walks the processor's history tree into the layout and sizes the view for it.
    void rebuildLayout();
    const Node* getLayoutRoot() const { return layoutRoot.get(); }
    // The branch of a diagram row; kNoBranch past the rows.
    int32 getRowBranch(int32 row) const;
    int32 countRows() const { return int32(rowBranches.size()); }
    // The diagram row of a branch, -1 when none shows it.
    int32 findRowOfBranch(int32 branch) const;
    // Cell and band rectangles of the geometry.
    static URect cellRect(int32 row, int32 depth);
    URect bandRect(int32 row) const;
    // A press at the point: shows the row's branch; with doubleClick also activates it. False
    // when the row has no branch.
    bool selectAt(const UPoint& where, bool doubleClick);

private:
    void layoutChildren(GActionNode* entry, Node* parent, int32 depth, FObjectFilter* filter);
    void scrollToCurrent();
    void drawNode(UDrawDevice& port, const Node& node, const URect& update);

    GActionProcessorController* controller;
    std::unique_ptr<Node> layoutRoot;
    std::vector<int32> rowBranches;
    Node* currentNode = nullptr;
    // Walk state of rebuildLayout.
    int32 branchCounter = 0;
    int32 rowCounter = 0;
    int32 maxDepth = 0;
    bool skipping = false;
};
