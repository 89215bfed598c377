// The frames around a folder viewer: `GFolderView`, the scroll view whose client is a
// `GFolderViewer` (linked to a tree view's viewer, to a given tree viewer, or showing folders of
// its own), and `GFolderTitleView`, the one-line caption "Viewing: " with the path of the folder
// a folder viewer shows. Main thread only.
#pragma once

#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/views/uview.h"

class GFolderViewer;
class GTreeInformer;
class GTreeView;
class GTreeViewer;

class GFolderView : public GTreeViewBase {
public:
    CMOBJECT_CLASS(GFolderView, GTreeViewBase)

    GFolderView() = default;
    // A folder viewer of the size's width and height following the tree view's viewer; style
    // kHeader gives it a column header.
    GFolderView(const URect& size, GTreeView* treeView, StyleBits style, int32 barWidth);
    // The same following the given tree viewer.
    GFolderView(const URect& size, GTreeViewer* treeViewer, StyleBits style, int32 barWidth);
    // The same with a folder viewer of its own for the informer (no outline).
    GFolderView(const URect& size, GTreeInformer* informer, StyleBits style, int32 barWidth);
    GFolderView(const GFolderView& other) : GTreeViewBase(other) {}

    CmObject* clone() const override { return new GFolderView(*this); }

    GFolderViewer* getFolderViewer() const;

private:
    void build(const URect& size, GFolderViewer* viewer, StyleBits style);
};

class GFolderTitleView : public UView {
public:
    CMOBJECT_CLASS(GFolderTitleView, UView)

    // The path's separator.
    static constexpr char16 kPathSeparator = u'\\';
    // Where the path's text may change: the client area right of this x is repainted.
    static constexpr int32 kPathLeft = 50;

    GFolderTitleView() = default;
    // Follows the viewer (a reference held) and shows its folder's path.
    GFolderTitleView(const URect& size, GFolderViewer* viewer);
    GFolderTitleView(const GFolderTitleView& other);
    ~GFolderTitleView() override;

    CmObject* clone() const override { return new GFolderTitleView(*this); }

    GFolderViewer* getFolderViewer() const { return viewer; }
    // The shown folder's path becomes the view's name (none without a folder).
    virtual void updateTitle();

    void notify(CmObject* sender, int32 message) override;
    bool draw(const URect& update) override;
    bool drawFrame(const URect& update) override;
    // The frame inset by 2 at the left, top and bottom and by 1 at the right.
    void updateClientRect() override;

private:
    GFolderViewer* viewer = nullptr;
};
