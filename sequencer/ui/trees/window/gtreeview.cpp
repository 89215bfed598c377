#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"

#include "sequencer/ui/controls/lists/ucolumnview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

CMOBJECT_REGISTER(GTreeViewBase, UScrollView, 0)
CMOBJECT_REGISTER(GTreeView, GTreeViewBase, 0)

namespace {
// The column list a header makes for a viewer without columns: movable and sizable columns.
constexpr int32 kHeaderColumnListFlags = UColumnList::kMoveColumns | UColumnList::kSizeColumns;
} // namespace

GTreeViewBase::GTreeViewBase(const URect& size, StyleBits style, int32 barWidth)
    : UScrollView(size, style | kTreeViewStyle, nullptr, barWidth, barWidth) {}

GTreeViewerBase* GTreeViewBase::getViewer() const {
    UView* client = getClientView();
    return client && client->isTypeOf("GTreeViewerBase") ? static_cast<GTreeViewerBase*>(client) : nullptr;
}

void GTreeViewBase::showHeader(bool show) {
    updateClientRect();
    if (!show) return;
    GTreeViewerBase* viewer = getViewer();
    if (!viewer) return;
    UColumnList* list = viewer->getColumnList();
    if (!list) {
        list = new UColumnList(kHeaderColumnListFlags);
        viewer->setColumnList(list);
        list->release();
    }
    setStyle(kHeaderFollows);
    auto* header = new UColumnView(URect(FRect(0, 0, getClientWidth(), getHeaderHeight())), list, viewer);
    if (!setHeaderView(header)) header->release();
}

void GTreeViewBase::setColumnList(UColumnList* list) {
    if (UView* header = getHeaderView())
        if (header->isTypeOf("UColumnView")) static_cast<UColumnView*>(header)->setColumnList(list);
    if (GTreeViewerBase* viewer = getViewer()) viewer->setColumnList(list);
}

GTreeEntry* GTreeViewBase::getCurrentFolder() const {
    GTreeViewerBase* viewer = getViewer();
    if (!viewer || !viewer->isTypeOf("GTreeViewer")) return nullptr;
    return static_cast<GTreeViewer*>(viewer)->getCurrentFolder();
}

bool GTreeViewBase::toViewer(const UPoint& where, UPoint& out) const {
    GTreeViewerBase* viewer = getViewer();
    if (!viewer || !clientContainsPoint(where)) return false;
    out = where;
    clientToScreen(out);
    viewer->screenToClient(out);
    return true;
}

bool GTreeViewBase::findRowAt(const UPoint& where, GTreeEntry** entry, int32* row) {
    UPoint local;
    if (!toViewer(where, local)) return false;
    return getViewer()->getEntryAtPoint(local, entry, row);
}

bool GTreeViewBase::clickExpander(const UPoint& where) {
    UPoint local;
    if (!toViewer(where, local)) return false;
    GTreeViewerBase* viewer = getViewer();
    GTreeRow row;
    if (!viewer->locateAtPoint(local, row)) return false;
    if (!viewer->isTypeOf("GTreeViewer")) return false;
    return static_cast<GTreeViewer*>(viewer)->clickExpandBox(local, row);
}

bool GTreeViewBase::resized(const URect& oldClient) {
    if (!isWindowOpen()) return UScrollView::resized(oldClient);
    UView::resized(oldClient);
    if (GTreeViewerBase* viewer = getViewer())
        viewer->updateSize(false, oldClient.rect.getHeight() != getClientHeight());
    recalculateRanges();
    return true;
}

// --- GTreeView --------------------------------------------------------------------------------

GTreeView::GTreeView(const URect& size, GTreeInformer* informer, int32 options, StyleBits style,
                     int32 barWidth)
    : GTreeViewBase(size,
                    style | ((options & GTreeViewer::kColumnHeader) ? StyleBits(kHeader) : StyleBits(0)),
                    barWidth) {
    const FRect& frame = size.rect;
    setClientView(
        new GTreeViewer(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), informer, options));
    showHeader((options & GTreeViewer::kColumnHeader) != 0);
    if (options & GTreeViewer::kTransparent) setStyle(kRepaintOnScroll);
}

GTreeViewer* GTreeView::getTreeViewer() const {
    GTreeViewerBase* viewer = getViewer();
    return viewer && viewer->isTypeOf("GTreeViewer") ? static_cast<GTreeViewer*>(viewer) : nullptr;
}
