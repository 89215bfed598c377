#include "sequencer/ui/trees/window/gexplorerview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/trees/window/gfolderview.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/views/useparatorview.h"

CMOBJECT_REGISTER(GExplorerView, UView, 0)

namespace {
// The tree view's one column list: movable and sizable columns.
constexpr int32 kExplorerColumnListFlags = UColumnList::kMoveColumns | UColumnList::kSizeColumns;
} // namespace

GExplorerView::GExplorerView(const URect& size, GTreeInformer* informer, const char16* columnTitle,
                             bool showTitle, int32 treeWidth, int32 barWidth)
    : UView(size, nullptr) {
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();
    const int32 leftWidth = treeWidth > 0 ? treeWidth : width / 2;
    const int32 rightWidth = treeWidth > 0 ? width - treeWidth : width / 2;
    const bool header = columnTitle != nullptr;

    const int32 treeOptions = GTreeViewer::kHideLeaves | (header ? GTreeViewer::kColumnHeader : 0);
    treeView =
        new GTreeView(URect(FRect(0, 0, leftWidth, height)), informer, treeOptions, kPaneStyle, barWidth);
    if (header) {
        auto* list = new UColumnList(kExplorerColumnListFlags);
        list->addColumn(kTreeColumnWidth, columnTitle, -1, 0, nullptr);
        treeView->setColumnList(list);
        list->release();
    }
    addSubView(treeView);

    const uint64 folderStyle =
        (showTitle ? kPaneStyle : kUncaptionedStyle) | (header ? uint64(UScrollView::kHeader) : 0);
    folderView = new GFolderView(URect(FRect(0, showTitle ? kTitleHeight : 0, rightWidth, height)), treeView,
                                 folderStyle, barWidth);
    folderView->setAttach(kAttachAll);
    if (showTitle) {
        titleView =
            new GFolderTitleView(URect(FRect(0, 0, rightWidth, kTitleHeight)), folderView->getFolderViewer());
        titleView->setAttach(kAttachLeft | kAttachTop | kAttachRight);
    }
    auto* container = new UView(URect(FRect(leftWidth, 0, width, height)), nullptr);
    container->setAttach(kAttachAll);
    container->addSubView(folderView);
    if (titleView) container->addSubView(titleView);
    addSubView(container);

    separator = new USeparatorView(treeView, container, USeparatorView::kThin, nullptr, 0);
    addSubView(separator);
}
