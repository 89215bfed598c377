// `GExplorerView`: the ready-made two-pane browser over a tree informer. On the left a tree view
// showing folders only (with a one-column header when a column title is given), on the right a
// folder view following the tree view's current folder, optionally under a caption with the
// folder's path, and a thin draggable divider between the panes. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class GFolderTitleView;
class GFolderView;
class GTreeInformer;
class GTreeView;
class USeparatorView;

class GExplorerView : public UView {
public:
    CMOBJECT_CLASS(GExplorerView, UView)

    // The style of the tree view and of a folder view under a caption: both bars, shown while
    // the content does not fit, repainting on scrolling.
    static constexpr uint64 kPaneStyle = 0x18803;
    // A folder view without a caption: a horizontal bar and a two-pixel frame.
    static constexpr uint64 kUncaptionedStyle = 0x11;
    // The caption's height.
    static constexpr int32 kTitleHeight = 20;
    // The width of the tree view's one column.
    static constexpr int32 kTreeColumnWidth = 50;

    GExplorerView() = default;
    // treeWidth <= 0 splits the client area in half. columnTitle (none: no header) names the tree
    // view's one column; showTitle puts the caption over the folder view.
    GExplorerView(const URect& size, GTreeInformer* informer, const char16* columnTitle, bool showTitle,
                  int32 treeWidth, int32 barWidth);
    // A copy of the view without subviews: the panes stay the original's, so the copy names
    // none of them.
    GExplorerView(const GExplorerView& other) : UView(other) {}

    CmObject* clone() const override { return new GExplorerView(*this); }

    GTreeView* getTreeView() const { return treeView; }
    GFolderView* getFolderView() const { return folderView; }
    GFolderTitleView* getTitleView() const { return titleView; }
    USeparatorView* getSeparator() const { return separator; }

private:
    // Subviews of the view; no references of their own.
    GTreeView* treeView = nullptr;
    GFolderView* folderView = nullptr;
    GFolderTitleView* titleView = nullptr;
    USeparatorView* separator = nullptr;
};
