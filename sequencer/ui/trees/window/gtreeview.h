// The tree views: the scrolling frames around a tree viewer. `GTreeViewBase` is a scroll view
// whose scrolled client is a tree viewer and which may carry a column header over the viewer's
// columns; `GTreeView` builds a `GTreeViewer` for an informer and shows it. Owners (browsers,
// dialogs, the menu trees) create a `GTreeView` for their informer and reach everything else
// (selection, expansion, renaming) through the viewer inside. Main thread only.
#pragma once

#include "sequencer/ui/window/scroll/uscrollview.h"

class GTreeEntry;
class GTreeInformer;
class GTreeViewer;
class GTreeViewerBase;
class UColumnList;

class GTreeViewBase : public UScrollView {
public:
    CMOBJECT_CLASS(GTreeViewBase, UScrollView)

    // The style every tree view adds to the one it is given.
    static constexpr StyleBits kTreeViewStyle = kNoClipBackground;

    GTreeViewBase() = default;
    // style | kTreeViewStyle, no client view yet; barWidth is also the column header's height.
    GTreeViewBase(const URect& size, StyleBits style, int32 barWidth);
    GTreeViewBase(const GTreeViewBase& other) : UScrollView(other) {}
    GTreeViewBase& operator=(const GTreeViewBase&) = delete;

    CmObject* clone() const override { return new GTreeViewBase(*this); }

    // The viewer the view scrolls, or none.
    GTreeViewerBase* getViewer() const;
    // With show: a column header over the viewer's columns (an empty list given to the viewer
    // when it has none); the view needs kHeader for it. Without show nothing happens.
    void showHeader(bool show);
    // The header (when there is one) follows first, then the viewer takes the list.
    void setColumnList(UColumnList* list);
    // The viewer's current folder (a GTreeViewer's), or none.
    GTreeEntry* getCurrentFolder() const;
    // The row under where (the view's coordinates): false, the outputs untouched, when where is
    // outside the client area or below the last row.
    bool findRowAt(const UPoint& where, GTreeEntry** entry, int32* row);
    // The viewer's expand-box click at where; false when no row is there.
    bool clickExpander(const UPoint& where);

    // In an open window the viewer's size follows the plain view resize; otherwise the scroll
    // view resizes on its own.
    bool resized(const URect& oldClient) override;

private:
    // where converted into the viewer's coordinates; false outside the client area.
    bool toViewer(const UPoint& where, UPoint& out) const;
};

class GTreeView : public GTreeViewBase {
public:
    CMOBJECT_CLASS(GTreeView, GTreeViewBase)

    GTreeView() = default;
    // A viewer of the size's width and height for the informer with the options (those of
    // GTreeViewer; kColumnHeader adds the header, kTransparent repaints the whole client on
    // scrolling).
    GTreeView(const URect& size, GTreeInformer* informer, int32 options, StyleBits style, int32 barWidth);
    GTreeView(const GTreeView& other) : GTreeViewBase(other) {}

    CmObject* clone() const override { return new GTreeView(*this); }

    GTreeViewer* getTreeViewer() const;
};
