#include "sequencer/ui/trees/window/gfolderviewer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>

CMOBJECT_REGISTER(GFolderViewer, GTreeViewerBase, 0)

namespace {
// The rows of a folder: its direct sub-entries the informer accepts, folders and leaves alike.
constexpr int32 kFolderRowFlags = GTreeIterator::kAll | GTreeIterator::kFiltered;
} // namespace

// --- construction -----------------------------------------------------------------------------

GFolderViewer::GFolderViewer() {
    savedSelection.setOwnership(CmContainer::kSharing);
}

GFolderViewer::GFolderViewer(const URect& size, GTreeViewer* linkedViewer)
    : GTreeViewerBase(size, linkedViewer ? linkedViewer->getInformer() : nullptr, true),
      linked(linkedViewer) {
    savedSelection.setOwnership(CmContainer::kSharing);
    if (linked) {
        linked->addRef();
        linked->addDependent(this);
    }
    editedColumn = -1;
    options |= kMultiSelect;
    setViewerFlags(getViewerFlags() | kWholeRowHighlight);
}

GFolderViewer::GFolderViewer(const URect& size, GTreeInformer* informer)
    : GTreeViewerBase(size, informer, true) {
    savedSelection.setOwnership(CmContainer::kSharing);
    editedColumn = -1;
    options |= kMultiSelect;
    setViewerFlags(getViewerFlags() | kWholeRowHighlight);
}

GFolderViewer::GFolderViewer(const GFolderViewer& other)
    : GTreeViewerBase(other), linked(other.linked), ownFolder(other.ownFolder) {
    savedSelection.setOwnership(CmContainer::kSharing);
    if (linked) {
        linked->addRef();
        linked->addDependent(this);
    }
}

GFolderViewer::~GFolderViewer() {
    forgetSaved();
    if (linked) {
        linked->removeDependent(this);
        linked->release();
    }
    linked = nullptr;
}

GTreeEntry* GFolderViewer::getShownFolder() const {
    return linked ? linked->getCurrentFolder() : ownFolder;
}

// --- rows -------------------------------------------------------------------------------------

GTreeIterator GFolderViewer::newRowIterator() const {
    return GTreeIterator(getTree(), getTree() ? getShownFolder() : nullptr, kFolderRowFlags);
}

int32 GFolderViewer::getRowCount() {
    int32 count = 0;
    GTreeIterator it = newRowIterator();
    while (!it.done()) {
        it.next();
        count++;
    }
    return count;
}

bool GFolderViewer::getRowRect(GTreeRow& row, URect& rect) {
    if ((!row.entry || row.row < 0) && !locate(row)) return false;
    const int32 top = getRowTop(row.row);
    int32 left = 0;
    int32 right = 0;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    if (hasColumns() && columns->getColumnExtentById(nameColumn, left, right)) {
        rect.rect = FRect(leftMargin + left, top, right, top + rowHeight);
        return true;
    }
    const int32 titleWidth = getTitleWidth(row.entry);
    rect.rect =
        FRect(leftMargin, top, leftMargin + getIconWidth(row.entry) + (titleWidth > 0 ? titleWidth + 4 : 0),
              top + rowHeight);
    return true;
}

void GFolderViewer::computeContentSize(URect& content) {
    content.rect = FRect();
    if (!getTree() || !getShownFolder()) return;
    int32 count = 0;
    int32 widest = 0;
    GTreeIterator it = newRowIterator();
    while (!it.done()) {
        GTreeEntry* entry = it.next();
        count++;
        const int32 titleWidth = getTitleWidth(entry);
        widest = std::max(widest, leftMargin + getIconWidth(entry) + (titleWidth > 0 ? titleWidth + 4 : 0));
    }
    endTitleWidthPass(count);
    const int32 width = hasColumns() ? columns->getTotalWidth() : widest;
    content.rect = FRect(0, 0, width, count * rowHeight + 2 * topMargin);
}

bool GFolderViewer::getRangeRect(GSelection* range, URect& rect) {
    rect.rect = FRect();
    if (!range || range->isEmpty()) return true;
    std::vector<GTreeEntry*> selected;
    collectSelectedEntries(selected);
    bool any = false;
    for (GTreeEntry* entry : selected) {
        const int32 row = getRow(entry);
        if (row < 0) continue;
        const FRect band(0, getRowTop(row), getClientWidth(), getRowTop(row) + rowHeight);
        if (!any)
            rect.rect = band;
        else
            rect.rect.join(band);
        any = true;
    }
    return true;
}

int32 GFolderViewer::editedPosition() const {
    if (!columns) return -1;
    return columns->getVisibleIndexOf(editedColumn);
}

void GFolderViewer::narrowToColumn(URect& rect, int32 column, GTreeEntry* entry) const {
    if (!hasColumns()) return;
    int32 left = 0;
    int32 right = 0;
    if (!columns->getColumnExtentById(column, left, right)) return;
    const int32 nameColumn = informer ? informer->getNameColumn() : 0;
    rect.rect.left = left;
    rect.rect.right = right;
    if (column == nameColumn) {
        rect.rect.left = std::max(int32(rect.rect.left), int32(leftMargin + left));
        const int32 iconWidth = const_cast<GFolderViewer*>(this)->getIconWidth(entry);
        if (iconWidth > 0) rect.rect.left += iconWidth + 3;
    }
}

// --- repainting -------------------------------------------------------------------------------

void GFolderViewer::redrawRow(GTreeRow& row) {
    if (row.row < 0 && !locate(row)) return;
    URect visible;
    if (!getVisibleClientRect(visible)) return;
    UWindow* window = getWindow();
    const bool held = window && window->isCollectingUpdates();
    const int32 top = getRowTop(row.row);
    // A row below the visible area is repainted only while the window collects its updates.
    if (top >= visible.rect.bottom && !held) return;
    invalidateRect(URect(FRect(visible.rect.left, top, visible.rect.right, top + rowHeight)));
    if (window && !held && isWindowOpen()) window->redraw();
}

void GFolderViewer::redrawEntry(GTreeEntry* entry) {
    GTreeRow row;
    row.entry = entry;
    if (entry && locate(row)) redrawRow(row);
}

bool GFolderViewer::resized(const URect& oldClient) {
    if (oldClient.rect.getWidth() != getClientWidth()) invalidate();
    return UView::resized(oldClient);
}

// --- the shown folder -------------------------------------------------------------------------

int32 GFolderViewer::listSortKey() const {
    if (!columns || !(columns->getFlags() & UColumnList::kSortColumns)) return 0;
    int32 key = columns->getSortingColumn() + 1;
    if (columns->getFlags() & UColumnList::kDescending) key = -key;
    return key;
}

void GFolderViewer::setFolder(GTreeEntry* entry) {
    GTree* tree = getTree();
    setEditControl(nullptr);
    if (treeSelection) treeSelection->removeAll();
    ownFolder = entry;
    focusEntry = nullptr;
    editedColumn = 0;
    bool listAnnounced = false;
    if (entry && tree) {
        tree->setOpen(entry, true);
        focusEntry = entry->getFirstSubEntry();
        if (columns && informer) {
            CmObject* subject = entry->getObject() ? entry->getObject() : entry;
            const bool changed = informer->getColumns(subject, *columns, true);
            const int32 key = listSortKey();
            if (key != 0 && key != entry->getSortKey()) {
                entry->setSortKey(int16(key));
                entry->resort(tree);
            }
            if (changed) {
                columns->notifyChanged(UColumnList::kChangedMessage);
                listAnnounced = true;
            }
        }
    }
    if (isWindowOpen()) {
        updateSize(true, true);
        if (!listAnnounced) redraw();
    }
    notifyChanged(kChanged);
}

void GFolderViewer::enterFolder(GTreeEntry* entry) {
    GTree* tree = getTree();
    if (!entry || !tree) return;
    if (!linked) {
        // Without an outline the viewer shows the folder itself.
        setFolder(entry);
        return;
    }
    GTreeEntry* parent = entry->getParentEntry();
    if (parent && !parent->isExpanded() && linked->getRow(parent) >= 0) {
        tree->setExpanded(parent, true);
        linked->updateSize(true, true);
        linked->redraw();
    }
    GTreeRow row;
    row.entry = entry;
    URect rect;
    if (!linked->locateRect(row, rect)) return;
    linked->scrollToRow(row.row);
    // The outline makes the folder its current one; this viewer follows its change.
    linked->selectRow(row, rect, true);
}

bool GFolderViewer::selectParent() {
    if (linked) return linked->selectParent();
    GTreeEntry* folder = ownFolder;
    if (folder && folder->getParentEntry()) setFolder(folder->getParentEntry());
    return true;
}

GTreeEntry* GFolderViewer::getDropTarget() {
    GTree* tree = getTree();
    GTreeEntry* target = informer ? informer->getDropTarget() : nullptr;
    if (target && (!tree || target != tree->getRoot())) return target;
    return getShownFolder();
}

bool GFolderViewer::scrollRowVisible(int32 row) {
    UView* scroller = getParent();
    int32 level = 1;
    while (scroller && !scroller->isTypeOf("UScrollView")) {
        scroller = scroller->getParent();
        level++;
    }
    if (!scroller) return false;
    // The scroll view's positions are current once its pending changes are delivered.
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(scroller);
    URect visible;
    if (!getVisibleClientRect(visible)) return false;
    const int32 top = getRowTop(row);
    const FRect band(visible.rect.left, top, visible.rect.right, top + rowHeight);
    if (level <= 2) {
        if (band.top >= visible.rect.top && band.bottom <= visible.rect.bottom) return false;
        auto* view = static_cast<UScrollView*>(scroller);
        const int32 unit = view->getVerticalUnit();
        const int32 offset = visible.rect.top;
        int32 wanted = offset;
        if (band.top < visible.rect.top || band.getHeight() > visible.rect.getHeight())
            wanted = band.bottom - visible.rect.getHeight();
        else
            wanted = band.top;
        const int32 position = unit > 0 ? wanted / unit : wanted;
        if (position == view->getVScrollPos()) return false;
        view->setVScrollPos(std::max(0, position));
        if (UWindow* window = getWindow())
            if (isWindowOpen()) window->redraw();
        return true;
    }
    UPoint origin(0, 0);
    clientToParent(origin);
    const FRect inParent(band.left + origin.x, band.top + origin.y, band.right + origin.x,
                         band.bottom + origin.y);
    return getParent()->makeRectVisible(URect(inParent), 0);
}

// --- selection --------------------------------------------------------------------------------

void GFolderViewer::selectRow(GTreeRow& row, const URect&, bool exclusive) {
    GTreeEntry* entry = row.entry;
    if (!entry || !treeSelection) return;
    const bool open = isWindowOpen();
    if (exclusive) {
        if (focusEntry && focusEntry != entry && !isSelected(focusEntry)) {
            GTreeEntry* old = focusEntry;
            focusEntry = nullptr;
            if (open) redrawEntry(old);
        }
        if (treeSelection->count() == 1 && isSelected(entry)) {
            focusEntry = entry;
            if (open) redrawRow(row);
            return;
        }
        focusEntry = nullptr;
        treeSelection->removeAll();
        focusEntry = entry;
        redraw();
    }
    if (!treeSelection->add(entry)) return;
    if (open) redrawRow(row);
}

void GFolderViewer::deselectRow(GTreeRow& row, const URect&) {
    GTreeEntry* entry = row.entry;
    if (!entry || !treeSelection) return;
    const bool was = isSelected(entry);
    treeSelection->remove(entry);
    if (entry->getObject()) treeSelection->remove(entry->getObject());
    if (was && isWindowOpen()) redrawRow(row);
}

// --- following changes ------------------------------------------------------------------------

void GFolderViewer::notify(CmObject* sender, int32 message) {
    if (!sender) return;
    if (linked && sender == linked) {
        if (linked->getCurrentFolder() != ownFolder) {
            setFolder(linked->getCurrentFolder());
            return;
        }
    }
    GTree* tree = getTree();
    if (tree && sender == tree) {
        // Only the address is compared: a folder that left the tree may be gone already.
        if (linked) {
            if (linked->getCurrentFolder() != ownFolder) setFolder(linked->getCurrentFolder());
        } else if (ownFolder && tree->getIndexOfEntry(ownFolder, GTreeIterator::kAllRecursive) < 0) {
            ownFolder = nullptr;
            setFolder(nullptr);
        }
        if (savedFolder && savedFolder != getShownFolder()) forgetSaved();
    }
    GTreeViewerBase::notify(sender, message);
}

void GFolderViewer::selectionChanged(CmObject* sender, int32 message) {
    // Unlike the outline, the list announces nothing itself.
    if (informer) informer->selectionChanged(this, message, sender);
}

void GFolderViewer::forgetSaved() {
    savedFolder = nullptr;
    if (savedKey) savedKey->release();
    savedKey = nullptr;
    savedRow = -1;
    savedSelection.removeAll();
}

void GFolderViewer::saveForRebuild(GTreeEntry* rebuilt) {
    forgetSaved();
    if (treeSelection && !treeSelection->isEmpty()) {
        if (informer) informer->saveSelection(treeSelection, savedSelection);
        treeSelection->removeAll();
    }
    setEditControl(nullptr);
    savedFolder = getShownFolder();
    if (focusEntry) {
        // The informer keeps what it answers; the viewer holds it while it is saved.
        savedKey = informer ? informer->getEntryKey(focusEntry) : nullptr;
        if (savedKey)
            savedKey->addRef();
        else
            savedRow = getRow(focusEntry);
        if (rebuilt != focusEntry && rebuilt->isAncestorOf(focusEntry, true)) focusEntry = nullptr;
    }
}

void GFolderViewer::restoreAfterRebuild(int32 changeFlags) {
    GTreeEntry* folder = savedFolder;
    if (folder != getShownFolder()) {
        if (linked) linked->notifyChangedLater(kChanged);
        forgetSaved();
        return;
    }
    treeSelection->removeAll();
    updateSize(true, true);
    focusEntry = nullptr;
    if (savedKey) {
        focusEntry = informer ? informer->findEntryByKey(folder, savedKey) : nullptr;
    } else if (savedRow >= 0) {
        GTreeRow row;
        row.row = savedRow;
        if (locate(row)) focusEntry = row.entry;
    }
    if (!savedSelection.isEmpty() && informer)
        informer->restoreSelection(folder, treeSelection, savedSelection);
    if (focusEntry) {
        if (treeSelection->isEmpty()) treeSelection->add(focusEntry);
        scrollToRow(getRow(focusEntry));
    }
    forgetSaved();
    if (changeFlags & GTreeInformer::kViewBatch) redraw();
}

void GFolderViewer::entryChanged(GTreeEntry* entry, int32 changeFlags) {
    GTree* tree = getTree();
    if (!tree || !entry) return;
    if (entry->hasFlag(GTreeEntry::kRebuilding)) {
        saveForRebuild(entry);
        return;
    }
    if (savedFolder) {
        restoreAfterRebuild(changeFlags);
        return;
    }
    GTreeEntry* folder = getShownFolder();
    if (!folder) return;
    const bool batch = (changeFlags & GTreeInformer::kViewBatch) != 0;
    const bool rebuilt = (changeFlags & GTreeInformer::kViewRebuild) != 0;
    if (entry == folder) {
        if (rebuilt) {
            treeSelection->removeAll();
            focusEntry = nullptr;
        }
        updateSize(true, true);
        if (batch) redraw();
        return;
    }
    GTreeRow row;
    row.entry = entry;
    if (!locate(row)) return;
    const bool fetchedAgain = entry->hasFlag(GTreeEntry::kContentsFetched) && rebuilt;
    if (fetchedAgain) updateSize(true, true);
    if (!batch) return;
    if (fetchedAgain || entry->hasFlag(GTreeEntry::kMoved))
        redraw();
    else
        redrawRow(row);
}

void GFolderViewer::columnsChanged() {
    const int32 flags = columns->getFlags();
    if (!(flags & UColumnList::kSortChanged)) {
        GTreeViewerBase::columnsChanged();
        return;
    }
    GTree* tree = getTree();
    GTreeEntry* folder = getShownFolder();
    if (folder && tree) {
        if (flags & UColumnList::kDirectionChanged) {
            folder->reverseOrder();
        } else {
            int32 key = columns->getSortingColumn() + 1;
            if (flags & UColumnList::kDescending) key = -key;
            folder->setSortKey(int16(key));
            folder->resort(tree);
        }
    }
    redraw();
    if (linked) linked->redraw();
}

// --- commands ---------------------------------------------------------------------------------

int32 GFolderViewer::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (interpret || message->isMessage(GAction::kCanInterpretMessage)) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) return 0;
        auto* action = static_cast<GAction*>(object);
        if (action->getCategory() == ConstString(kEditCategory) &&
            action->getName() == ConstString(kSelectAllCommand)) {
            if (!interpret) return 0;
            selectAll(true);
            return 1;
        }
    }
    return GTreeViewerBase::handleMessage(message);
}
